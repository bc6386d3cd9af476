#pragma once
// Arithmetic plans: a script that is one operator or relational command whose two operands are
// literal words, plain "$name" variables or bracketed commands of the same kind, such as
// `% [+ $sum [* $i 7]] 1000003`, computed without building words or running handlers. A bracket
// of any other command (`+ [fib [- $n 1]] [fib [- $n 2]]`) is evaluated where it stands and its
// value taken as the operand, as long as no variable is read after it. A plan runs only while
// every name in it still runs the built-in command and nothing watches commands run (a trace,
// the stack trace, the step hook, profiling); it gives exactly what the commands would, counts
// them as run, and otherwise declines, leaving the script to run as usual. Once one of its
// brackets has run it no longer declines: a command that changed, or an operand the command
// would fault on, is run as a command.

#include <cstdint>
#include <memory>
#include <string_view>

namespace kesta {

struct Interp;
struct ParsedScript;
class ArithPlan;

// The plan for `script` (compiled from `text`), or null when it is no such command.
std::shared_ptr<const ArithPlan> make_arith_plan(std::string_view text, const ParsedScript& script);

// Runs the plan: the code of the command (the interpreter result set to its value), or kPlanDeclined
// when it declines (a command changed or is watched, an operand the commands would fault on or
// that is no plain value) having changed nothing. `inside`: the caller is already the
// evaluation of the plan's script (one nesting level in).
inline constexpr int kPlanDeclined = -1;
int run_arith_plan(Interp* interp, const ArithPlan& plan, bool inside = false);

} // namespace kesta

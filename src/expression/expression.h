#pragma once
// The expression engine: infix text rewritten into the interpreter's prefix commands.
// The parenthesiser gives the operators their precedence by inserting parentheses; the
// evaluator then works strictly left to right, running each operator as the prefix command of
// the same name (so 1 + 2 runs `+ 1 2`). The decomposer turns parenthesised text into nested
// prefix command text ([+ 1 [* 2 3]]) for `calc`, `explain` and the preprocessor.

#include "core/kesta.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kesta {

// Deepest parenthesis nesting the engine follows; deeper text is refused, not recursed into.
inline constexpr int kMaxExpressionDepth = 500;

// ---------------------------------------------------------------------------------------------
// Scanning

// The operator at the start of `text` (after spaces and tabs): its text in `op` and the number
// of characters consumed, blanks included. False when there is none.
bool read_operator(std::string_view text, std::string& op, size_t& length);
// 0 (no operator), 1, 2 or 3. Leading blanks are skipped.
int operator_arity(std::string_view op);
// The function library's names: the check ignores case, the arity lookup is exact (-1 if absent).
bool is_function_name(std::string_view word);
int function_arity(std::string_view name);
size_t function_count();
const char* function_name(size_t index); // table order; nullptr past the end
// True when a comma lies outside every parenthesis (and bracket, brace or quoted group).
bool has_top_level_comma(std::string_view text);
// The pieces between top-level separators, empty pieces dropped.
std::vector<std::string> split_top_level(std::string_view text, char separator);
// Position of the character closing the group opened at `open` ('(', '[' or '{'), counting
// only that pair; npos when the group is not closed.
size_t find_group_end(std::string_view text, size_t open);

// ---------------------------------------------------------------------------------------------
// Conversion

// Inserts the parentheses that give `**`, `*` and `/` precedence over the other binary
// operators and make `&&` and `||` bind loosest. Never fails; a pure function of the text.
std::string parenthesise(std::string_view text);
// The same through a small cache keyed by the exact text (the converted form is immutable).
std::shared_ptr<const std::string> parenthesise_cached(std::string_view text);

// Parenthesised infix text to prefix command text. Returns 0, or 1 on failure (reported);
// `out` is untouched on failure. Constant results are folded to their value while
// process().constant_folding is on.
int decompose_expression(Interp* interp, std::string_view text, std::string& out);

// Caches of converted forms (on by default; the environment variable KESTA_NO_CACHE turns
// them off at start-up). Results are never cached, only conversions of a text.
void set_expression_cache(bool enabled);
bool expression_cache_enabled();
void clear_expression_cache();

// ---------------------------------------------------------------------------------------------
// Evaluation

// Evaluates prepared (parenthesised) infix text left to right. Returns true with the value, or
// false when no value was produced; `error_code` is 0 on success, else the code that stopped
// it (Error, Exit, Stop from an operator's command, 3 for an operator of unknown arity, 4 for a
// missing operand).
bool evaluate_infix(Interp* interp, std::string_view text, std::string& value, int& error_code);

// Plans of prepared texts (expression/plan.cpp): the evaluator's steps over a text written down
// once and replayed on values. expression_plan is null when the text has none (its steps depend
// on values, or the caches are off); a replay gives true with the value exactly as evaluate_infix
// would give it without error, or false having changed nothing.
class ExpressionPlan;
const ExpressionPlan* expression_plan(std::string_view text);
// `slots` are the operands of a plan recorded by record_slot_plan, each a NUL-terminated text;
// `readings`, when given, holds for each the float literal's value when its text is known to
// be one with that value (else null). `answer`, when given, is told the value's reading when
// it is a float literal whose value is known.
struct PlanAnswer {
    bool has_reading = false;
    double reading = 0.0;
};
bool run_expression_plan(Interp* interp, const ExpressionPlan& plan, std::string& value,
    std::span<const std::string_view> slots = {}, std::span<const double* const> readings = {},
    PlanAnswer* answer = nullptr);
// The plan of a prepared text in which each of `slots` is a plain number written once, standing
// for an operand given to each run; null when the text has no plan or a slot is not found once.
std::shared_ptr<const ExpressionPlan> record_slot_plan(std::string_view text, std::span<const std::string> slots);
void clear_expression_plans(bool enabled);

// Calls function `name` of the library; `position` indexes `text` just after the name (blanks
// and the argument list follow) and is moved past the closing parenthesis. False: no value.
bool call_function(
    Interp* interp, std::string_view name, std::string_view text, size_t& position, std::string& value);

// The expression entry: substitutes bracketed commands, checks the parentheses and evaluates.
// `out` must be empty on entry. Returns a code (0 ok, 1 when the expression failed, or a
// sub-expression's code) and leaves the interpreter result alone apart from what substituted
// commands do; interp->expression_error tells the same as the code.
int expression_evaluate(Interp* interp, std::string_view text, std::string& out);

} // namespace kesta

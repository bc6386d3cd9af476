// Control flow: what each loop does with every code its body returns, the truth tests in
// expression mode, and the process-wide effects of exit, stop, halt, resume and vwait.

#include "test_interp.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using kesta::testing::TestInterp;
using namespace kesta;

namespace {

// Replaces the first "BODY" in the loop text with the body, giving one script per pair of loop and
// body.
std::string with_body(std::string_view loop, std::string_view body)
{
    std::string script(loop);
    script.replace(script.find("BODY"), 4, body);
    return script;
}

// Each loop emits "x" on every pass before the body's own command runs.
const char* const kLoops[] = {
    "while 1 {emit x; BODY}",
    "for {} 1 {} {emit x; BODY}",
    "do {emit x; BODY} 1",
    "loop i 0 3 {emit x; BODY}",
    "floop f 0 3 {emit x; BODY}",
    "foreach a {1 2 3} {emit x; BODY}",
    "set arr(1) a; array_foreach arr v {emit x; BODY}",
};

// Every loop ends with Ok on break but passes error, exit, stop and goto up unchanged, except that
// `do` ends with Ok on goto; every case stops during its first pass, so "x" is emitted once.
TEST(Control, LoopsPassOnEveryCodeButBreakAndContinue)
{
    struct Case {
        const char* body;
        int code;
        int do_code; // `do` ends with ok on goto
    };
    const Case cases[] = {
        { "break", Ok, Ok },
        { "error e", Error, Error },
        { "exit 2", Exit, Exit },
        { "stop", Stop, Stop },
        { "goto somewhere", Goto, Ok },
    };
    for (const char* loop : kLoops) {
        for (const auto& c : cases) {
            TestInterp t;
            std::string script = with_body(loop, c.body);
            // Only the `do` loop text starts with "do", which picks the other expected code.
            bool is_do = std::string_view(loop).starts_with("do");
            EXPECT_EQ(t.eval(script), is_do ? c.do_code : c.code) << script;
            EXPECT_EQ(t.joined(), "x") << script; // one pass only
        }
    }
}

TEST(Control, ReturnInALoopLeavesTheProcedure)
{
    for (const char* loop : kLoops) {
        TestInterp t;
        // return leaves both the loop and the procedure, so "emit after" never runs and the
        // procedure's result is "r".
        std::string script = "proc p {} {" + with_body(loop, "return r") + "; emit after}; p";
        EXPECT_EQ(t.eval(script), Ok) << script;
        EXPECT_EQ(t.result(), "r") << script;
        EXPECT_EQ(t.joined(), "x") << script;
    }
}

TEST(Control, ContinueGoesOnWithTheNextPass)
{
    const char* const scripts[] = {
        "set n 0; while {< $n 3} {incr n; emit x; continue; emit never}",
        "for {set n 0} {< $n 3} {incr n} {emit x; continue; emit never}",
        "set n 0; do {incr n; emit x; if {< $n 3} continue; emit end} {< $n 3}",
        "loop i 0 3 {emit x; continue; emit never}",
        "floop f 0 3 {emit x; continue; emit never}",
        "foreach a {1 2 3} {emit x; continue; emit never}",
        "set arr(1) a; set arr(2) b; set arr(3) c; array_foreach arr v {emit x; continue; emit never}",
    };
    // Trace for `do`: in the first two passes n is 1 and 2, both below 3, so continue skips "emit
    // end"; in the third pass n is 3, so "end" is emitted, and then the condition fails.
    const char* const expected[] = { "x|x|x", "x|x|x", "x|x|x|end", "x|x|x", "x|x|x", "x|x|x", "x|x|x" };
    for (size_t i = 0; i < std::size(scripts); ++i) {
        TestInterp t;
        EXPECT_EQ(t.eval(scripts[i]), Ok) << scripts[i];
        EXPECT_EQ(t.joined(), expected[i]) << scripts[i];
    }
}

TEST(Control, ExpressionModeTruthTests)
{
    // `if` and `?` read the value as a float; `while`, `for` and `do` as a 32-bit integer.
    struct Case {
        const char* script;
        const char* emitted;
    };
    // 1 / 2 gives 0 here, so `if` takes the else branch, while 0.5 read as a float is true;
    // `while` reads 0.5 as 0, so it never runs, and reads 3 / 2 as 1, so it does.
    const Case cases[] = {
        { "if {0.5} {emit T} else {emit F}", "T" },
        { "if {1 / 2} {emit T} else {emit F}", "F" },
        { "if {2 - 2} {emit T} elseif {0.5} {emit E} else {emit F}", "E" },
        { "? {0.5} {emit T} {emit F}", "T" },
        { "while {0.5} {emit T; break}; emit end", "end" },
        { "while {3 / 2} {emit T; break}", "T" },
        { "for {set i 0} {0.5} {} {emit pass}", "pass" },
        { "set n 0; do {incr n; emit $n} {$n < 3}", "1|2|3" },
        { "set n 0; do {incr n; emit $n} until {$n == 2}", "1|2" },
        { "set i 2; if {$i == 2} {emit two}", "two" },
    };
    for (const auto& c : cases) {
        TestInterp t;
        options().flow_eval = 0;
        EXPECT_EQ(t.eval(c.script), Ok) << c.script;
        EXPECT_EQ(t.joined(), c.emitted) << c.script;
    }
}

TEST(Control, ExitSetsTheProcessStatus)
{
    TestInterp t;
    // exit leaves foreach before "emit never" runs, sets the process status and gives the status
    // as the result.
    EXPECT_EQ(t.eval("foreach a {1 2} {exit 7}; emit never"), Exit);
    EXPECT_EQ(process().exit_status, 7);
    EXPECT_EQ(t.result(), "7");
    // exit with no argument sets the status back to 0.
    EXPECT_EQ(t.eval("exit"), Exit);
    EXPECT_EQ(process().exit_status, 0);
    EXPECT_TRUE(t.emitted.empty());
}

TEST(Control, StopEndsASourcedFileAsExit)
{
    TestInterp t;
    EXPECT_EQ(t.eval("stop"), Stop);
    // While a file is being sourced, stop ends the evaluation as Exit; the flag is then cleared
    // because the process state is shared.
    process().source_flag = 1;
    EXPECT_EQ(t.eval("stop"), Exit);
    process().source_flag = 0;
}

TEST(Control, HaltOnlyWhileBreakpointsAreOn)
{
    TestInterp t;
    process().step_mode = 0;
    EXPECT_EQ(t.eval("halt"), Ok);
    EXPECT_EQ(process().step_mode, 0);
    // halt changes step_mode only once breakpoints are on.
    options().breakpoints = 1;
    EXPECT_EQ(t.eval("halt"), Ok);
    EXPECT_EQ(process().step_mode, 1);
    // Without the step hook, resume clears step_mode without prompting; the hook is put back
    // afterwards.
    auto prompt = std::exchange(process().step_hook, nullptr); // no prompt: the evaluator runs on
    EXPECT_EQ(t.eval("resume"), Ok);
    process().step_hook = prompt;
    EXPECT_EQ(process().step_mode, 0);
}

TEST(Control, VwaitWatchesTheAssignedMark)
{
    TestInterp t;
    EXPECT_EQ(t.eval("set v 1"), Ok);
    Var* v = kestaGetVar(&t.interp, "v");
    ASSERT_NE(v, nullptr);
    // Clearing the mark makes the variable look unassigned since the last check, so vwait has to
    // wait for its timeout.
    v->changed = 0;
    std::uint64_t start = platform::monotonic_ms();
    EXPECT_EQ(t.eval("vwait v 40"), Ok);
    // The bound is 35 rather than 40 to allow for timer granularity; the result is the variable's
    // current value.
    EXPECT_GE(platform::monotonic_ms() - start, 35u); // the mark is clear: the timeout ends it
    EXPECT_EQ(t.result(), "1");
    // Setting v marks it as changed again, so the next vwait returns well before its 5000 ms
    // timeout.
    EXPECT_EQ(t.eval("set v 2"), Ok);
    start = platform::monotonic_ms();
    EXPECT_EQ(t.eval("vwait v 5000"), Ok);
    EXPECT_LT(platform::monotonic_ms() - start, 1000u);
}

} // namespace

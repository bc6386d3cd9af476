// catch, try, error, die, assert, on, subst, option and interp, driven through scripts.
#include "test_interp.h"

#include <gtest/gtest.h>

using kesta::testing::TestInterp;
using namespace kesta;

namespace {

// The result is compared only when the expected code is Ok, Exit or Return.
struct Case {
    const char* script;
    int code;
    const char* result;
};

// catch returns the code as a number: 0 for ok, 1 for error, 2 for return, and 6 for a bare `set`.
// error's third argument becomes the code, so the script ends with 7. `on` picks a script by its
// index, -default covers an index with no script, and $this holds the index. assert binds the
// value to $_, and fails if `_` already exists.
const Case kCases[] = {
    // catch: the code as result; the variable gets the message or the value
    { "catch {error boom} m", Ok, "1" },
    { "catch {error boom} m; set m", Ok, "boom" },
    { "catch {error boom} m; set ::errorMsg", Ok, "boom" },
    { "catch {set x 1} m; set m", Ok, "1" },
    { "catch {set x 1} m", Ok, "0" },
    { "catch {return 5}", Ok, "2" },
    { "catch {return 5} m; set m", Ok, "5" },
    { "catch {set nosuch} m; set m", Ok, "set: Variable 'nosuch' not found" },
    { "catch {set} m", Ok, "6" },
    { "catch {error x} m -quiet", Ok, "1" },
    { "error x {} 7; set y 1", 7, "" },
    { "catch {error x info 7 12}; list $::errorCode $::errorInfo $::errorLine", Ok, "7 info 12" },
    // try
    { "try {error bad} catch {set r $::errorMsg}", Ok, "bad" },
    { "try {set a 1} catch {set r caught}", Ok, "1" },
    { "try {set} catch {set r stopped}", Ok, "stopped" },
    { "try {set a 1} other {set r 2}", Error, "" },
    // die ends the script
    { "die -code 3; set a 1", Exit, "3" },
    // on: index picks the script; -default; `this`
    { "on 2 {set r a} {set r b} {set r c}", Ok, "b" },
    { "on 0 {set r a} {set r b}", Ok, "a" },
    { "on 9 {set r a} -default {set r d}", Ok, "d" },
    { "on 3 {set r a} {set r $this}", Error, "" },
    { "on 2 {set r a} {set r $this}", Ok, "2" },
    // assert
    { "assert 1 {== $_ 1}", Ok, "1" },
    { "assert 0 {== $_ 1}", Error, "" },
    { "set _ 1; assert 1 {== $_ 1}", Error, "" },
    // subst and its options
    { "set a 1; subst {x$a[set b 2]\\n}", Ok, "x12\\n" },
    { "set a 1; subst {x$a[set b 2]} -nocommands", Ok, "x1[set b 2]" },
    { "set a 1; subst {x$a[set b 2]} -novariables", Ok, "x$a2" },
    { "set a(k) v; subst {<$a(k)>}", Ok, "<v>" },
    { "set {a b} v; subst {<${a b}>}", Ok, "<v>" },
    { "set a {p\\tq}; string_length_free [subst -nobackslashes {$a}]", Error, "" },
    { "subst {$nosuch here}", Ok, "" },
    // eval, expand, escape, unescape
    { "eval set a 5", Ok, "5" },
    { "eval {set a 6}", Ok, "6" },
    { "eval", Ok, "" },
    { "escape {a$b[c]{d}\\e}", Ok, "a\\$b\\[c\\]\\{d\\}\\\\e" },
    { "unescape {a\\tb\\qc}", Ok, "a\tbqc" },
    // option
    { "option breakpoint on; option stacktrace", Ok, "ON" },
    { "option escape on; option autoexec", Ok, "OFF" },
    { "option Echo", Ok, "OFF" },
    { "option foo", Error, "" },
    { "option escape push; option escape off; option escape pop; option escape", Ok, "ON" },
    { "option expression on; option expression", Ok, "ON" },
    // core variables
    { "set argc", Ok, "0" },
    { "set pi 3", Error, "" },
    { "set tcl_version", Ok, "1.26" },
    // interp: the child sees only what -var passes
    { "set a 1; set b 2; interp {return [set a]} -var a", Ok, "1" },
    { "set a 1; set b 2; catch {interp {return [set b]} -var a}", Ok, "1" },
    { "interp {error inner}", Error, "" },
    { "interp {return 4}", Ok, "4" }, // the return code comes back and ends this top level
};

// autoexec is turned off before each run so that an unknown command is reported as an error. Each
// case builds its own interpreter.
TEST(ErrorsAndInterp, ScriptTable)
{
    for (const auto& c : kCases) {
        TestInterp t;
        options().autoexec = 0;
        int code = t.eval(c.script);
        EXPECT_EQ(code, c.code) << c.script;
        if (c.code == Ok || c.code == Exit || c.code == Return) {
            EXPECT_EQ(t.result(), c.result) << c.script;
        }
    }
}

// With verbose on, -quiet still keeps the message off stdout, and the variable m still receives
// it.
TEST(ErrorsAndInterp, QuietCatchStillRecords)
{
    TestInterp t;
    options().verbose = 1;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(t.eval("catch {set nosuch} m -quiet"), Ok);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(t.var("m"), "set: Variable 'nosuch' not found");
}

// The bare `option` command lists each option as its name padded to a column, its state, and a
// description.
TEST(ErrorsAndInterp, OptionListing)
{
    TestInterp t;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(t.eval("option"), Ok);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("autoexec       on: Autoexec unknown"), std::string::npos) << out;
    EXPECT_NE(out.find("escape         on: C-like escapes"), std::string::npos) << out;
    EXPECT_NE(out.find("expression    off: Flow control uses [eval]"), std::string::npos) << out;
    EXPECT_NE(out.find("breakpoint    off: Debugging Breakpoints"), std::string::npos) << out;
}

// die writes its message to stderr with backslash escapes applied and a newline added, and sets
// the exit status to 1 unless -code gives another. exit rejects a code that is not an integer.
TEST(ErrorsAndInterp, DiePrintsAndEnds)
{
    TestInterp t;
    ::testing::internal::CaptureStderr(); // a dying script's message is a diagnostic
    EXPECT_EQ(t.eval("die {bye\\tnow}; set a 1"), Exit);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "bye\tnow\n");
    EXPECT_EQ(process().exit_status, 1);
    EXPECT_EQ(t.eval("die -code 4"), Exit);
    EXPECT_EQ(process().exit_status, 4);
    EXPECT_EQ(t.eval("catch {exit 2x} m; set m"), Ok);
    EXPECT_EQ(t.result(), "exit: Exit code '2x' is not an integer");
}

} // namespace

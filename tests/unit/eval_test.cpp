/*
 * Scripts run through TestInterp test the evaluator: word substitution, binding of proc arguments,
 * links between scopes, return codes and recorded error messages, and the recursion limit. Other
 * tests cover typed-variable read hooks, time limits that guard against copying on append and on
 * long values, command-table order, and C++ exceptions. The emit command collects words into
 * t.emitted. joined shows the words of one call separated by commas, and successive calls
 * separated by '|'. Some tests reuse one interpreter across several eval calls, so the state left
 * by an earlier call matters there.
 */
#include "test_interp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iterator>

using kesta::testing::TestInterp;
using namespace kesta;

namespace {

struct EvalCase {
    const char* script;
    int code;
    const char* result;
};

// Each script runs in a fresh interpreter; the code and result of the whole evaluation are checked.
const EvalCase kCases[] = {
    { "", Ok, "" },
    { "42", Ok, "42" },
    { "-1.5", Ok, "-1.5" },
    { "set a [12 x]", Ok, "12 x" },
    { "set a [return 5]", Ok, "5" },
    { "return 7; set x 1", Ok, "7" },
    { "set a 1; set b $a$a", Ok, "11" },
    { "set a x; set b ${a}y", Ok, "xy" },
    { "set {a b} 3; set c ${a b}", Ok, "3" },
    { "set p q; set q 9; set r $$p", Ok, "9" },
    { "set a(\"k\",1) v; set i k; set b $a($i,1)", Ok, "v" },
    { "set l {a b}; set x \"[set l] c\"", Ok, "a b c" },
    { "proc f {a {b 2}} {return $a$b}; f 1", Ok, "12" },
    { "proc f {a {b 2}} {return $a$b}; f 1 3", Ok, "13" },
    { "proc f {a {b 2}} {return $a$b}; f", Ok, "2" },
    { "proc f {a {b 2}} {return $a$b}; f 1 2 3", Ok, "12" },
    { "proc g {a args} {return $args}; g 1", Ok, "" },
    { "proc g {a args} {return $args}; g 1 x", Ok, "x" },
    { "proc g {a args} {return $args}; g 1 x {y z}", Ok, "x {y z}" },
    { "proc s {} {::set x 1; set x 2}; s; set x", Ok, "1" },
    { "proc s {} {set ::g 5}; s; set g", Ok, "5" },
    { "proc h {} {uplevel {set x 1}}; h; set x", Ok, "1" },
    { "proc inner {} {return in}; proc outer {} {inner; return out}; outer", Ok, "out" },
    { "proc f {} {return x}; proc g {} {f}; g", Ok, "x" },
    { "1e5", Error, "" },
    { "set", Stop, "" },
    { "const c 5; set c 6", Error, "" },
    { "set a() 1", Error, "" },
    { "set x $nosuch", Error, "" },
};

TEST(Eval, ScriptTable)
{
    for (const auto& c : kCases) {
        TestInterp t;
        int code = t.eval(c.script);
        EXPECT_EQ(code, c.code) << c.script;
        if (c.code == Ok) {
            EXPECT_EQ(t.result(), c.result) << c.script;
        }
    }
}

// The parse error in the third command stops evaluation there, after the first two emits have run,
// and sets errorCode to 1.
TEST(Eval, ParseErrorStopsAtThatCommand)
{
    TestInterp t;
    EXPECT_EQ(t.eval("emit 1; emit 2; emit $(x); emit 4"), Error);
    EXPECT_EQ(t.joined(), "1|2");
    EXPECT_EQ(t.var("errorCode"), "1");
}

// {*} splits a list into separate words. An empty element stays "{}", and a braced "$x" is not
// substituted. A quoted "a b" expands to one word.
TEST(Eval, ExpansionSplitsListWords)
{
    TestInterp t;
    EXPECT_EQ(t.eval("set l {a {} $x}; emit {*}$l; emit {*}\"a b\"; emit {*}abc; emit {*}{p q}"), Ok);
    EXPECT_EQ(t.joined(), "a,{},{$x}|a b|abc|p,q");
}

TEST(Eval, ErrorMessagesAreRecorded)
{
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        { "nosuchcommand 1", "eval: Command or proc 'nosuchcommand' was not found (autoexec is OFF)" },
        { "const c 5; set c 6", "set: Variable type const object 'c' not handled" },
        { "set a() 1", "set: Syntax error 'a()'" },
        { "set q", "set: Variable 'q' not found" },
        { "set x $nosuch", "(15128) eval: No variable 'nosuch' at level 0 near term:\n'" },
        { "set a(1) 2; set x $a(2)", "(15015) eval: No variable reference to 'a' at level 0" },
        { "set x [set y $$nope]", "(14834) eval: No variable reference to '$nope' at level 0" },
        { "proc f {} {f}; f", "Stack overflow in proc 'f' at level 5000" },
        { "proc f {} {}; proc f {} {}", "proc: 'f' is already defined" },
        { "set x 1; set {} 2", "set: Variable name is empty" },
    };
    for (const auto& c : cases) {
        TestInterp t;
        options().autoexec = 0;
        EXPECT_EQ(t.eval(c.script), Error) << c.script;
        EXPECT_EQ(t.error_message(), c.message) << c.script;
    }
}

// The limit is 5000 levels. Every level up to it emits before the overflow error, and the
// interpreter is left at level 0.
TEST(Eval, RecursionToTheLimitSurvives)
{
    TestInterp t;
    EXPECT_EQ(t.eval("proc down {} {emit [level]; down}; down"), Error);
    EXPECT_EQ(t.emitted.size(), 5000u);
    EXPECT_EQ(t.emitted.back(), "5000");
    EXPECT_EQ(t.error_message(), "Stack overflow in proc 'down' at level 5000");
    EXPECT_EQ(t.eval("level"), Ok); // back at the top, frames dropped in pairs
    EXPECT_EQ(t.result(), "0");
}

TEST(Eval, TopLevelReturnEndsTheScript)
{
    TestInterp t;
    EXPECT_EQ(t.eval("emit a; return 7; emit b"), Ok);
    EXPECT_EQ(t.joined(), "a");
    EXPECT_EQ(t.result(), "7");
}

// `upvar` with no level links to the caller's frame. It can also link a local name to an array
// element.
TEST(Eval, GlobalsAndLinks)
{
    TestInterp t;
    EXPECT_EQ(t.eval("set g 1; proc f {} {global g; set g 2; upvar 1 h hh; set hh 3}; f; emit $g $h"), Ok);
    EXPECT_EQ(t.joined(), "2,3");
    t.emitted.clear();
    EXPECT_EQ(t.eval("proc a {} {set v 1; b; return $v}; proc b {} {upvar v w; set w 9}; a"), Ok);
    EXPECT_EQ(t.result(), "9");
    EXPECT_EQ(t.eval("proc c {} {upvar arr(k) e; set e z}; c; set arr(k)"), Ok);
    EXPECT_EQ(t.result(), "z");
}

// A typed variable reads through its type's hooks wherever a plain read happens: a word, `set`,
// an arithmetic operand; a plain variable reads its own value.
TEST(Eval, TypedVariablesReadThroughTheirHooks)
{
    using namespace kesta;
    // The read hook replaces the stored value with the variable's name in angle brackets.
    VarTypeHooks hooks;
    hooks.read = [](Interp*, Var* var, std::string& out) {
        out = "<" + var->name + ">";
        return static_cast<int>(Ok);
    };
    set_var_type_hooks(VarStack, hooks);
    TestInterp t;
    EXPECT_EQ(t.eval("set s 5; set p 6"), Ok);
    // The type is changed after `set` has created the variable, so creating it uses the plain
    // path. Only s is typed, so p still reads 6.
    kestaGetVar(&t.interp, "s")->type = VarStack;
    EXPECT_EQ(t.eval("emit $s [set s] \"x$s\" $p"), Ok);
    EXPECT_EQ(t.joined(), "<s>,<s>,x<s>,6");
    // The hooks are registered per type, not per interpreter, so they are cleared here. Without
    // that, later tests would read through this hook, and the next read of s returns the stored 5.
    set_var_type_hooks(VarStack, VarTypeHooks {});
    t.emitted.clear();
    EXPECT_EQ(t.eval("emit $s"), Ok);
    EXPECT_EQ(t.joined(), "5");
}

// An append loop stays linear in every shape: the variable's value is changed in place, so
// a list of a hundred thousand elements takes a moment, not minutes.
TEST(Eval, AppendsChangeTheirValueInPlace)
{
    // Each shape reaches the append by a different route: inside an `if` body, through `upvar`,
    // inside `catch`, and inside `switch`. Any of these routes could copy the value on each pass
    // and make the loop quadratic. The string shape appends two characters per pass, which gives
    // 200000.
    TestInterp t;
    const char* shapes[] = {
        "set l {}; for {set i 0} {< $i 100000} {incr i} { if {1} { lappend l $i } }; llength $l",
        "proc add {n v} { upvar $n x; lappend x $v }; set m {}; for {set i 0} {< $i 100000} {incr i} { add m $i }; llength $m",
        "set c {}; for {set i 0} {< $i 100000} {incr i} { catch { lappend c $i } }; llength $c",
        "set s {}; for {set i 0} {< $i 100000} {incr i} { switch a { a { append s xy } } }; string length $s",
    };
    const char* lengths[] = { "100000", "100000", "100000", "200000" };
    for (size_t i = 0; i < std::size(shapes); ++i) {
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(t.eval(shapes[i]), Ok) << shapes[i];
        EXPECT_EQ(t.result(), lengths[i]) << shapes[i];
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << shapes[i];
    }
}

// A long value reaches a procedure's argument, `string length` and `string index` without
// being copied or scanned: 20,000 uses of an 8 MB text would move 160 GB if any of them did
// (13 s of processor time before they shared it; milliseconds now).
TEST(Eval, LongValuesAreSharedNotCopied)
{
    // The string is 8,000,000 characters. Twenty thousand proc calls and index reads must finish
    // within five seconds.
    TestInterp t;
    ASSERT_EQ(t.eval("set big [string repeat x 8000000]; proc measure {s} { string length $s }"), Ok);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(t.eval("for {set i 0} {< $i 20000} {incr i} { set n [measure $big]; set c [string index $big 5] }; "
                     "set r $n$c"),
              Ok);
    EXPECT_EQ(t.result(), "8000000x");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// Registering an existing name returns Defined. `procs` lists names in byte order, with capitals
// first, each followed by a space.
TEST(Eval, CommandTableOrder)
{
    TestInterp t;
    EXPECT_EQ(register_command(&t.interp, "set", TestInterp::emit_handler, &t), Defined);
    EXPECT_EQ(t.eval("proc b {} {}; proc B {} {}; proc a {} {}; proc A {} {}; procs"), Ok);
    EXPECT_EQ(t.result(), "A B a b ");
}

} // namespace

namespace {

// The handler throws std::bad_alloc, which stands for an allocation failure inside a command.
int throwing_handler(Interp*, int, char**, void*) { throw std::bad_alloc(); }

// The exception crosses three proc frames but is reported only once on stderr, at the start of the
// output, and then rethrown to the caller.
TEST(Eval, ExceptionsAreReportedOnceAndPassedOn)
{
    TestInterp t;
    register_command(&t.interp, "boom", throwing_handler);
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(hadroEval(&t.interp, "proc f {} {boom}; proc g {} {f}; g"), std::bad_alloc);
    std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(out.find("Exception in hadroEval after line"), 0u) << out;
    EXPECT_EQ(out.find("Exception", 1), std::string::npos) << out;
    // The interpreter is usable again at the top level.
    EXPECT_EQ(t.eval("level"), Ok);
    EXPECT_EQ(t.result(), "0");
}

} // namespace

// The parse cache and the lookups kept in cached scripts: a script gives the same output,
// result and errors on its first, second and later runs as with the cache off, and a changed
// text, command table or variable table is never answered from an old entry.
#include "core/script_cache.h"
#include "test_interp.h"

#include <gtest/gtest.h>

#include <string>

using kesta::testing::TestInterp;
using namespace kesta;

namespace {

struct Outcome {
    int code;
    std::string result;
    std::string emitted;
    std::string message;
    bool operator==(const Outcome&) const = default;
};

// Runs the script three times in one interpreter (so the second and third runs use the cache).
std::vector<Outcome> run_thrice(const char* script)
{
    std::vector<Outcome> outcomes;
    TestInterp t;
    options().autoexec = 0;
    for (int i = 0; i < 3; ++i) {
        t.emitted.clear();
        int code = t.eval(script);
        outcomes.push_back({ code, t.result(), t.joined(), t.error_message() });
    }
    return outcomes;
}

TEST(ScriptCache, SameOutcomeWithAndWithoutTheCache)
{
    const char* const scripts[] = {
        "emit a b; emit [set x 1]$x; set y {a b}",
        "emit 1; emit 2; emit $(x); emit 4", // a parse error after two commands
        "emit \"a [emit inner] $nosuch\"", // a substitution failure inside quotes
        "set l {a {} $x}; emit {*}$l; emit {*}\"a b\"; emit x{*}y; emit {*}{p q} r",
        "emit [12 x] [3]; set z [0x1]",
        "set a(k,1) v; set i k; emit $a($i,1) $a(k,[+ 0 1])",
        "set p q; set q 9; emit $$p ${q} $::q",
        "proc f {n} {if {< $n 2} {return $n}; return [+ [f [- $n 1]] [f [- $n 2]]]}; emit [f 10]; rename f "
        "{}",
        "set i 0; while {< $i 3} {emit $i; incr i}; for {set j 0} {< $j 2} {incr j} {emit j$j}",
        "nosuch 1 2",
        "emit a;;; \n\n # comment\n emit b",
        "set",
        // Words kept ready in a script: as variable names after the variable is gone and back,
        // through links and "::", and as bodies that change the variables they read.
        "proc p {} {set x 1; incr x; unset x; set x 5; incr x; emit $x; upvar g y; set y 3; incr y; incr ::g; emit $y}; "
        "set g 0; p; p; emit $g",
        "proc q {} {set n 0; foreach k {1 2 3} {if {< $n 2} {incr n} else {unset n; set n 10}}; emit $n}; q; q",
        "set s 2; switch $s 1 {emit one} 2 {emit two; set s 1} default {emit other}; emit $this",
    };
    for (const char* script : scripts) {
        ::testing::internal::CaptureStdout(); // the arity report prints its table
        set_script_cache(true);
        std::vector<Outcome> cached = run_thrice(script);
        set_script_cache(false);
        std::vector<Outcome> plain = run_thrice(script);
        set_script_cache(true);
        ::testing::internal::GetCapturedStdout();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(cached[i].code, plain[i].code) << script << " run " << i;
            EXPECT_EQ(cached[i].result, plain[i].result) << script << " run " << i;
            EXPECT_EQ(cached[i].emitted, plain[i].emitted) << script << " run " << i;
            EXPECT_EQ(cached[i].message, plain[i].message) << script << " run " << i;
        }
    }
}

TEST(ScriptCache, ChangedTextIsNeverServedAnOldParse)
{
    set_script_cache(true);
    TestInterp t;
    // One buffer, rewritten in place: the same address and length, another text that parses
    // into other tokens.
    ASSERT_EQ(t.eval("set ab v; proc q {} {return p}"), Ok);
    std::string text = "emit {a}";
    for (const char* next : { "emit {a}", "emit {a}", "emit $ab", "emit $ab", "emit [q]", "emit {a}" }) {
        text.replace(0, text.size(), next);
        EXPECT_EQ(t.eval(text), Ok);
    }
    EXPECT_EQ(t.joined(), "a|a|v|v|p|a");
    t.emitted.clear();
    EXPECT_EQ(t.eval("foreach s {{emit x} {emit y} {emit x} {emit z}} {eval $s; eval $s}"), Ok);
    EXPECT_EQ(t.joined(), "x|x|y|y|x|x|z|z");
    t.emitted.clear();
    EXPECT_EQ(
        t.eval("set b {emit 1}; proc p {} $b; p; p; rename p {}; set b {emit 2}; proc p {} $b; p; p"), Ok);
    EXPECT_EQ(t.joined(), "1|1|2|2");
}

TEST(ScriptCache, CommandLookupsFollowTheTable)
{
    set_script_cache(true);
    TestInterp t;
    options().autoexec = 0;
    EXPECT_EQ(
        t.eval("proc f {} {emit one}; proc go {} {f}; go; go; rename f old; proc f {} {emit two}; go"),
        Ok);
    EXPECT_EQ(t.joined(), "one|one|two");
    t.emitted.clear();
    // Missing on the first passes, defined on the last.
    EXPECT_EQ(
        t.eval("set n 0; while {< $n 3} {if {== $n 2} {proc late {} {emit late}}; catch {late}; incr n}"),
        Ok);
    EXPECT_EQ(t.joined(), "late");

    // Two interpreters run the same cached text against their own tables.
    TestInterp a, b;
    ASSERT_EQ(a.eval("proc who {} {emit a}"), Ok);
    ASSERT_EQ(b.eval("proc who {} {emit b}"), Ok);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a.eval("who"), Ok);
        EXPECT_EQ(b.eval("who"), Ok);
    }
    EXPECT_EQ(a.joined(), "a|a|a");
    EXPECT_EQ(b.joined(), "b|b|b");
}

TEST(ScriptCache, VariableLookupsFollowTheFrame)
{
    set_script_cache(true);
    TestInterp t;
    options().autoexec = 0;
    // Recursion runs one body in many frames; unset and upvar replace the record a name finds.
    EXPECT_EQ(t.eval("proc r {n} {if {> $n 0} {emit $n; r [- $n 1]; emit $n}}; r 3"), Ok);
    EXPECT_EQ(t.joined(), "3|2|1|1|2|3");
    t.emitted.clear();
    EXPECT_EQ(
        t.eval("set i 0; while {< $i 3} {set v $i; emit $v; unset v; set v x$i; emit $v; unset v; incr i}"),
        Ok);
    EXPECT_EQ(t.joined(), "0|x0|1|x1|2|x2");
    t.emitted.clear();
    EXPECT_EQ(
        t.eval("set g1 a; set g2 b; proc show {name} {upvar 1 $name v; emit $v}; show g1; show g2; show g1"),
        Ok);
    EXPECT_EQ(t.joined(), "a|b|a");
    t.emitted.clear();
    EXPECT_EQ(t.eval("set k 0; while {< $k 3} {emit $gone; incr k}"), Error);
    EXPECT_EQ(t.error_message(), "(15128) eval: No variable 'gone' at level 0 near term:\n'");
}

TEST(ScriptCache, StaysWithinItsBounds)
{
    set_script_cache(true);
    clear_script_cache();
    TestInterp t;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < 3000; ++i)
            ASSERT_EQ(t.eval("set x " + std::to_string(i)), Ok);
    ScriptCacheStats stats = script_cache_stats();
    EXPECT_GT(stats.scripts, 0u);
    EXPECT_LE(stats.scripts, 2048u);
    EXPECT_LE(stats.bytes, 4u << 20);
}

// A script running from the cache whose own commands make the cache let it go (cleared, or
// evicted by many new texts) finishes as it began: the cache keeps it until it is done.
TEST(ScriptCache, ScriptLetGoWhileItRunsFinishes)
{
    set_script_cache(true);
    TestInterp t;
    register_command(&t.interp, "flush", [](Interp*, int, char**, void*) {
        clear_script_cache();
        return static_cast<int>(Ok);
    });
    register_command(&t.interp, "crowd", [](Interp* interp, int, char**, void*) {
        for (int pass = 0; pass < 2; ++pass) // each text twice, so that it is taken in
            for (int i = 0; i < 2500; ++i)
                hadroEval(interp, "set crowded " + std::to_string(i));
        return static_cast<int>(Ok);
    });
    const std::string script = "emit a [set v 1]; flush; emit b $v [+ $v 1]; crowd; emit c [+ $v 2]";
    for (int run = 0; run < 3; ++run) {
        t.emitted.clear();
        ASSERT_EQ(t.eval(script), Ok) << run;
        EXPECT_EQ(t.joined(), "a,1|b,1,2|c,3") << run;
    }
    EXPECT_LE(script_cache_stats().scripts, 2048u);
}

// Every word of a command comes with its value (whole words only, and only to the command they
// were given to); a variable or a bracket that makes a whole word gives its value itself,
// unless it is short, when a copy costs less than sharing.
TEST(ScriptCache, WordsCarryTheirValues)
{
    set_script_cache(true);
    TestInterp t;
    register_command(&t.interp, "probe", [](Interp* interp, int argc, char** argv, void* data) {
        std::string marks;
        Var* v = kestaGetVar(interp, "v");
        for (int i = 1; i < argc; ++i) {
            const Value* word = current_word(interp, argv[i]);
            marks += !word ? '-' : (v && word->same(v->value)) ? 'S' : 'W';
            if (argv[i][0] && current_word(interp, argv[i] + 1))
                marks += '!'; // the middle of a word must never pass
        }
        static_cast<TestInterp*>(data)->emitted.push_back(marks);
        return static_cast<int>(Ok);
    }, &t);
    const std::string script
        = "set v [string repeat x 80]; set s 1; probe abc {x y} $v [set v] \"q\" a$v {} $s; emit [probe abc]";
    std::vector<std::string> runs;
    for (int run = 0; run < 3; ++run) {
        t.emitted.clear();
        ASSERT_EQ(t.eval(script), Ok);
        runs.push_back(t.joined());
    }
    EXPECT_EQ(runs[0], "WWSSWWWW|W|");
    EXPECT_EQ(runs[2], "WWSSWWWW|W|");
}

TEST(ScriptCache, OffMeansNothingIsKept)
{
    set_script_cache(false);
    TestInterp t;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(t.eval("set y 5"), Ok);
    EXPECT_EQ(script_cache_stats().scripts, 0u);
    EXPECT_EQ(script_cache_stats().hits, 0u);
    set_script_cache(true);
}

} // namespace

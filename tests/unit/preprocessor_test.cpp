// The macro preprocessor as text in, text out and code, with the diagnostics it prints; the
// number-literal pass; and how `kesta FILE` prepares a script.
#include "console_fixture.h"
#include "test_interp.h"

#include "core/kesta.h"
#include "mpp/mpp.h"

#include <gtest/gtest.h>

using namespace kesta;

namespace {

// check() swaps this for the byte length of the expected output, since a successful run returns
// the length of its result; for example the row ending in "puts 7" expects a code of 6.
constexpr int kLength = 1000; // stands for "the length of the output" in the tables below

struct Case {
    const char* name;
    const char* in;
    const char* out; // the text afterwards (the input itself when the run fails)
    // Either one of the Preprocess error codes, 0 for an empty input, or kLength for any
    // successful run.
    int code;
    // Console text the run must print, compared after console_flush; it defaults to empty so that
    // rows which print nothing need not say so.
    const char* printed = "";
};

// Every test starts and ends with default Options and ndebug at 0, because several cases change
// options() or define ndebug, and a change left behind would alter the next test.
class Preprocessor : public kesta::testing::ConsoleFixture {
protected:
    void SetUp() override
    {
        attach(80, 24, false);
        options() = Options {};
        process().ndebug = 0;
    }
    void TearDown() override
    {
        options() = Options {};
        process().ndebug = 0;
        // The base TearDown runs last, after this fixture's own state has been reset.
        kesta::testing::ConsoleFixture::TearDown();
    }

    // The input is copied, because preprocess rewrites its string in place; evaluate and context
    // are passed through unchanged, and most callers leave them at their defaults.
    void check(const Case& c, int evaluate = 1, const PreprocessContext& context = {})
    {
        // Clearing output first means each row in a loop is compared only against its own
        // diagnostics.
        output.clear();
        std::string text = c.in;
        int code = preprocess(text, evaluate, context);
        // Diagnostics may be buffered, so they are flushed before output is compared.
        console_flush();
        EXPECT_EQ(text, c.out) << c.name;
        EXPECT_EQ(code, c.code == kLength ? static_cast<int>(std::string_view(c.out).size()) : c.code)
            << c.name;
        EXPECT_EQ(output, c.printed) << c.name;
    }
};

// These rows show that a value is expanded when it is defined (undefining B afterwards still
// leaves A as 7), that outer quotes of a value are dropped, that only whole words outside quotes
// are replaced, that self-reference and two-name loops stop instead of repeating, and that True
// and False take effect only once some #define has run.
const Case kMacros[] = {
    { "define", "#define PI 3.14159\nputs PI", "puts 3.14159", kLength },
    { "chain", "#define A B\n#define B 7\nputs A", "puts 7", kLength },
    { "resolved at define", "#define B 7\n#define A B\n#undef B\nputs A B", "puts 7 B", kLength },
    { "quoted value", "#define MSG \"hello world\"\nputs MSG", "puts hello world", kLength },
    { "quoted value keeps \\\"", "#define Q \"a \\\"b\\\" c\"\nputs Q", "puts a \\\"b\\\" c", kLength },
    { "continued value", "#define L \"one \\\ntwo\"\nputs L #__LINE__", "puts one two 3", kLength },
    { "comment after value", "#define N 5 # five\nputs N", "puts 5", kLength },
    { "empty value is 1", "#define FLAG\nputs FLAG", "puts 1", kLength },
    { "words of a value", "#define X 2\n#define Y {X X}\nputs Y", "puts {2 2}", kLength },
    { "inside a bracket", "#define N 5\nputs [incr N]", "puts [incr 5]", kLength },
    { "not inside quotes", "#define N 5\nputs \"N\"", "puts \"N\"", kLength },
    { "part of a longer word", "#define N 5\nputs N;NN xN", "puts N;NN xN", kLength },
    { "expands to itself", "#define A A\nputs A", "puts A", kLength },
    { "two names loop", "#define A B\n#define B A\nputs A", "puts B", kLength },
    { "built-ins wait for a define", "puts True", "puts True", kLength },
    { "built-ins", "#define X 1\nputs True False", "puts 1 0", kLength },
    { "__LINE__ word", "#define X 1\n\nputs __LINE__", "puts 3", kLength },
    { "undef", "#define N 5\n#undef N\nputs N", "puts N", kLength },
};

TEST_F(Preprocessor, Macros)
{
    // Each expectation carries the row's name, so a failing row is named and the loop carries on
    // with the rest.
    for (const Case& c : kMacros)
        check(c);
}

const Case kConditionals[] = {
    { "ifdef false", "#ifdef X\na\n#else\nb\n#endif", "b", kLength },
    { "ifdef true", "#define X\n#ifdef X\na\n#else\nb\n#endif", "a", kLength },
    { "ifndef", "#ifndef X\na\n#endif\nc", "a\nc", kLength },
    { "names ignore case", "#IfDef X\na\n#ELSE\nb\n#EndIf", "b", kLength },
    { "if true", "#if 1\na\n#else\nb\n#endif", "a", kLength },
    { "if false", "#if {0.0}\na\n#else\nb\n#endif", "b", kLength },
    { "if runs a script", "#if [string length abc]\na\n#endif", "a", kLength },
    { "if sees macros", "#define DEBUG 0\n#if DEBUG\na\n#endif\nz", "z", kLength },
    { "if comment dropped", "#if 0 # off\na\n#endif\nz", "z", kLength },
    { "if /* */ dropped", "#if /* note */ 1\na\n#endif", "a", kLength },
    { "skipped quotes ignored", "#ifdef X\nputs \"a\n#endif\nb", "b", kLength },
    { "exec", "#exec set q 1\nputs a", "puts a", kLength },
};

TEST_F(Preprocessor, Conditionals)
{
    for (const Case& c : kConditionals)
        check(c);
}

TEST_F(Preprocessor, ConditionsNotEvaluatedKeepTheIfBlock)
{
    // With evaluate at 0 the #if condition is not run, so the first branch is kept whatever its
    // condition says.
    check({ "if kept", "#if 0\na\n#else\nb\n#endif", "a", kLength }, 0);
    // With evaluate at 0, #exec is not run either, so an unknown command in it raises no error.
    check({ "exec not run", "#exec nosuch\nz", "z", kLength }, 0);
}

// Whole-line # comments, ;# tails and unknown directives (a #! line included) are dropped; runs of
// blank lines collapse to nothing, except inside quotes; a block comment leaves nothing behind but
// still counts its lines, so #__LINE__ after a two-line comment reads 3; a backslash-newline join
// keeps the blanks that follow it.
const Case kText[] = {
    { "comment lines", "# comment\n## another\n#\ttab\nputs 1 ;# note", "puts 1 ;", kLength },
    { "unknown directive", "#!/usr/bin/kesta\n#puts \"Line: \"#__LINE__\nputs 1", "puts 1", kLength },
    { "indented comment", "if 1 {\n    # note\n    puts 1\n}", "if 1 {\n    puts 1\n}", kLength },
    { "blank lines", "a\n\n\nb\n", "a\nb", kLength },
    { "blank CRLF lines", "a\r\n\r\n\r\nb\r\n", "a\r\nb", kLength },
    { "blank lines inside quotes stay", "puts \"a\n\nb\"", "puts \"a\n\nb\"", kLength },
    { "block comment", "a /* one\ntwo */ b\n#__LINE__", "a  b\n3", kLength },
    { "comment marks inside quotes", "puts \"/* # */\"", "puts \"/* # */\"", kLength },
    { "line join", "puts a\\\n  b", "puts a  b", kLength },
    { "line join in quotes", "puts \"a\\\r\nb\"", "puts \"ab\"", kLength },
    { "__LINE__", "a\nb\n#__LINE__", "a\nb\n3", kLength },
    { "built-in keeps its blanks", "puts   #__LINE__", "puts   1", kLength },
    { "__FILE__ unknown", "puts #__FILE__", "puts <unknown>", kLength },
    { "hash after hash", "puts \\##", "puts \\##", kLength },
    { "leading and trailing space trimmed", "  \n  puts 1  \n\n", "puts 1", kLength },
};

TEST_F(Preprocessor, TextRules)
{
    for (const Case& c : kText)
        check(c);
}

// Hex and octal escapes become their characters, except a zero byte and a double quote, which are
// left as written; \0 comes out as "?"; \t and \n become control characters, while \\, \", \d and
// \$ stay as pairs; an escaped brace does not count toward brace matching.
const Case kEscapes[] = {
    { "hex", "puts \\x41", "puts A", kLength },
    { "hex zero stays", "puts \\x00", "puts \\x00", kLength },
    { "hex quote stays", "puts \"\\x22\"", "puts \"\\x22\"", kLength },
    { "octal", "puts \\101\\0", "puts A?", kLength },
    { "letters", "puts \"\\t\\n\"", "puts \"\t\n\"", kLength },
    { "kept pairs", "puts \"\\\\ \\\" \\d \\$\"", "puts \"\\\\ \\\" \\d \\$\"", kLength },
    { "escaped brace not counted", "puts \\{", "puts \\{", kLength },
    { "final backslash", "puts \\", "puts \\", kLength },
};

TEST_F(Preprocessor, Escapes)
{
    for (const Case& c : kEscapes)
        check(c);
}

TEST_F(Preprocessor, EscapesOffCopiesPairs)
{
    // With escape off, even the malformed \xZZ passes through without a bad-escape error.
    options().escape = 0;
    check({ "escape off", "puts \\x41 \\t \\xZZ", "puts \\x41 \\t \\xZZ", kLength });
}

// When expr is the first word of a bracket or brace command, its operators are grouped with
// parentheses by precedence, so 2*3+1 becomes (2*3)+1; calc is rewritten into prefix commands, and
// constants fold into a bare number; the word must match exactly, in lower case.
const Case kOptimiser[] = {
    { "expr", "puts [expr 2*3+1]", "puts [expr (2*3)+1]", kLength },
    { "expr keeps braces", "puts [expr {$a*2+1}]", "puts [expr {($a*2)+1}]", kLength },
    { "expr empty", "puts [expr {}]", "puts [expr {}]", kLength },
    { "expr in braces", "while {expr 1+2*3} {}", "while {expr 1+(2*3)} {}", kLength },
    { "calc folds", "puts [calc 2*3]", "puts [6]", kLength },
    { "calc prefix", "puts [calc $a*2]", "puts [* $a 2]", kLength },
    { "calc nested", "puts [calc $a*2+1]", "puts [+ [* $a 2] 1]", kLength },
    { "calc inside expr", "puts [expr [calc 1+1]*3]", "puts [expr ([2]*3)]", kLength },
    { "calc empty string", "puts [calc \"\"]", "puts [expr {}]", kLength },
    { "not a first word", "puts [list expr 1+2*3]", "puts [list expr 1+2*3]", kLength },
    { "exact case", "puts [Expr 1+2*3]", "puts [Expr 1+2*3]", kLength },
};

TEST_F(Preprocessor, Optimiser)
{
    for (const Case& c : kOptimiser)
        check(c);
}

// Each problem is reported once, by the first check that applies; a failed run leaves the
// text as it was.
const Case kChecks[] = {
    { "empty", "", "", 0 },
    { "only comments", "# one\n# two", "# one\n# two", PreprocessEmpty },
    { "unclosed brace", "a\nb\nif 1 {\nputs 1", "a\nb\nif 1 {\nputs 1", PreprocessBraceMismatch,
        "Error: 1 too many { braces\nError: Open brace started at line 3, last closing brace at 0\n" },
    { "extra close brace", "{a}\n}", "{a}\n}", PreprocessBraceMismatch,
        "Error: 1 too many } braces\nError: Open brace started at line 1, last closing brace at 2\n" },
    { "extra bracket", "puts 1\nputs [a]]", "puts 1\nputs [a]]", PreprocessBracketMismatch,
        "Error: 1 too many ']' brackets. Missing '[' bracket(s) near line 2\n" },
    { "open bracket", "puts [a\nb", "puts [a\nb", PreprocessBracketMismatch,
        "Error: 1 too many '[' brackets. Missing ']' bracket(s) near line 1\n" },
    { "parenthesis", "puts {(}", "puts {(}", PreprocessParenthesisMismatch,
        "Error: 1 too many ( brackets\n" },
    { "quote", "puts \"a\nb", "puts \"a\nb", PreprocessQuoteMismatch,
        "Error: Mismatched double quotes (1)\n" },
    { "quote before brace", "puts \"a {", "puts \"a {", PreprocessQuoteMismatch,
        "Error: Mismatched double quotes (1)\n" },
    { "quotes span lines", "puts \"a\nb\"", "puts \"a\nb\"", kLength },
    { "ifdef without endif", "#ifdef X\na", "#ifdef X\na", PreprocessOpenConditional,
        "Error: #if(def) without matching #endif, or nested #if(def) near line: 1\n"
        "       Did you intend a macro '#if' or the comment '# if' ?\n" },
    { "nested ifdef", "#define A\n#ifdef A\n#ifdef B\nb\n#endif\n#endif",
        "#define A\n#ifdef A\n#ifdef B\nb\n#endif\n#endif", PreprocessOpenConditional,
        "Preprocessor error near line 5\n"
        "Error: #if(def) without matching #endif, or nested #if(def) near line: 5\n"
        "       Did you intend a macro '#if' or the comment '# if' ?\n" },
    { "stray endif", "a\n#endif\nb", "a\n#endif\nb", PreprocessUnexpectedEndif,
        "Preprocessor error near line 2\nError: Unexpected #endif near line: 2\n" },
    { "stray else", "a\n#else\nb", "a\n#else\nb", PreprocessUnhandled,
        "Preprocessor error near line 2\nUnhandled error near line 2\n" },
    { "bad hex escape", "a\nputs \\x4g", "a\nputs \\x4g", PreprocessBadEscape,
        "Error: Invalid Hex or Octal escape sequence near line 2\n" },
    { "hex escape at the end", "puts \\x", "puts \\x", PreprocessBadEscape,
        "Error: Invalid Hex or Octal escape sequence near line 1\n" },
    { "unclosed block comment", "a\n/* b\nc", "a\n/* b\nc", PreprocessUnhandled,
        "Error: Mismatched /* ... */ comment\nPreprocessor error near line 2\nUnhandled error near line "
        "2\n" },
    { "if fails", "#if [nosuch]\na\n#endif", "#if [nosuch]\na\n#endif", PreprocessOpenConditional,
        "eval: Command or proc 'nosuch' was not found (autoexec is OFF)\r\n"
        "Error: Error in #if or #exec macro expression 'nosuch'\n"
        "Preprocessor error near line 1\n"
        "Error: #if(def) without matching #endif, or nested #if(def) near line: 1\n"
        "       Did you intend a macro '#if' or the comment '# if' ?\n" },
    { "if comment unclosed", "a\n#exec set a 1 /* x\nb", "a\n#exec set a 1 /* x\nb", PreprocessUnhandled,
        "Error: Mismatched /* ... */ comment found\nPreprocessor error near line 2\nUnhandled error near "
        "line 2\n" },
    { "error before any text", "#exec set a 1 /* x\nb", "#exec set a 1 /* x\nb", PreprocessEmpty,
        "Error: Mismatched /* ... */ comment found\nPreprocessor error near line 1\n" },
    { "unterminated define value", "#define A \"abc\nputs A", "#define A \"abc\nputs A", PreprocessEmpty,
        "Error: Quote mismatch near line 1 (Count:1)\n"
        "       Check \\path escapes, \" combinations and mismatched \"quotes\n" },
    { "bad calc", "puts [calc 1+]\n", "puts [calc 1+]\n", PreprocessEmpty,
        "decompose_expression: Not enough args\r\n"
        "Bad preprocessor expression at line 1, near '[calc 1+]'\r\n" },
};

TEST_F(Preprocessor, Checks)
{
    // A failed run must leave the text unchanged and print exactly the expected diagnostics, with
    // each problem reported once.
    for (const Case& c : kChecks)
        check(c);
}

TEST_F(Preprocessor, DiagnosticsOfIfNeedVerbose)
{
    // With verbose at 0, the messages from evaluating the failed #exec are not printed; only the
    // generic error lines appear.
    options().verbose = 0;
    check({ "quiet if", "z\n#exec nosuch\nz", "z\n#exec nosuch\nz", PreprocessUnhandled,
        "Preprocessor error near line 2\nUnhandled error near line 2\n" });
}

TEST_F(Preprocessor, ExitEndsTheRun)
{
    // An #exit with a value drops the rest of the text and returns PreprocessEarlyExit, not a
    // length.
    check({ "exit with value", "a\n#exit 3\nb", "a", PreprocessEarlyExit });
    // A bare #exit counts as success, and its code is the length of the text kept before it.
    check({ "exit alone", "a\n#exit\nb", "a", kLength });
    // #exit inside an open #ifdef/#else still ends cleanly, without the open-conditional error.
    check({ "exit closes blocks", "#ifdef X\n#else\na\n#exit\n#endif", "a", kLength });
}

TEST_F(Preprocessor, EchoAndDeflistPrint)
{
    // #echo expands macros and escapes in its text, drops the trailing # comment, prints the line
    // followed by a newline, and adds no line to the output.
    check({ "echo", "#define W world\n#echo \"hello\\tW\" # note\na", "a", kLength, "hello\tworld\n" });
    check({ "echo empty", "#echo\na", "a", kLength, "\n" });
    // An unclosed block comment on an #echo line fails the whole run, so the text comes back
    // unchanged.
    check({ "echo unclosed comment", "z\n#echo a /* b\nz", "z\n#echo a /* b\nz", PreprocessUnhandled,
        "Error: Mismatched /* ... */ comment\nPreprocessor error near line 2\nUnhandled error near line "
        "2\n" });
    // #deflist prints each macro name padded to a fixed width, then a tab and its value, built-ins
    // first, ending with a blank line; __LINE__ is listed with the value 0.
    std::string listing = "True                          \t1\n"
                          "False                         \t0\n"
                          "__LINE__                      \t0\n"
                          "N                             \t5\n\n";
    check({ "deflist", "#define N 5\n#deflist\na", "a", kLength, listing.c_str() });
}

TEST_F(Preprocessor, BuiltinsFromTheContext)
{
    PreprocessContext context;
    // The context supplies the values of #__FILE__ and #__HOST__; without a context, #__FILE__
    // reads <unknown>.
    context.file_name = "demo.tcl";
    context.host_name = "box";
    check({ "file and host", "puts #__FILE__ #__HOST__", "puts demo.tcl box", kLength }, 1, context);
    std::string text = "#__DATE__ #__TIME__";
    ASSERT_GT(preprocess(text, 1), 0);
    // The pair "yyyymmdd hh:mm:ss" is 8 + 1 + 8 = 17 characters, and index 11 falls after the
    // date, the space and the two hour digits, so it must hold the first colon.
    EXPECT_EQ(text.size(), 17u) << text; // yyyymmdd hh:mm:ss
    EXPECT_EQ(text[11], ':') << text;
}

TEST_F(Preprocessor, NdebugFlagFollowsDefineAndUndef)
{
    // Defining the macro named ndebug sets process().ndebug to 1, and undefining it sets it back
    // to 0.
    std::string text = "#define ndebug\na";
    preprocess(text, 1);
    EXPECT_EQ(process().ndebug, 1);
    text = "#undef ndebug\na";
    preprocess(text, 1);
    EXPECT_EQ(process().ndebug, 0);
}

TEST_F(Preprocessor, ExpansionMarkerLineIsRecorded)
{
    std::string text = "a\nputs {*}$list";
    preprocess(text, 1);
    // The {*} expansion marker sits on the second input line, and the preprocessor records that
    // line number.
    EXPECT_EQ(preprocessor_expand_line(), 2);
}

TEST_F(Preprocessor, RunLeavesTheProcessAsItWas)
{
    // outer stands for the interpreter already current before the run; afterwards process().interp
    // must point back at it.
    kesta::testing::TestInterp outer;
    options().autoexec = 1;
    std::string text = "#exec set seen 1\n#if [set seen]\na\n#endif";
    // #if sees the variable set by #exec, so both run in the same scratch interpreter; the code 1
    // is the length of the kept text "a".
    EXPECT_EQ(preprocess(text, 1), 1);
    EXPECT_EQ(text, "a");
    EXPECT_EQ(process().interp, &outer.interp);
    EXPECT_EQ(options().autoexec, 1);
    EXPECT_EQ(outer.var("seen"), "<unset>"); // #exec ran in a scratch interpreter
}

TEST(PreprocessorText, ErrorTexts)
{
    // Code 0 has its own text; codes with no entry, such as -10 and -40, map to "Unknown error".
    EXPECT_STREQ(preprocess_error_text(0), "Premature EOF");
    EXPECT_STREQ(preprocess_error_text(PreprocessBraceMismatch), "{} brace mismatch");
    EXPECT_STREQ(preprocess_error_text(PreprocessEmpty), "Empty return string");
    EXPECT_STREQ(preprocess_error_text(-10), "Unknown error");
    EXPECT_STREQ(preprocess_error_text(-40), "Unknown error");
}

struct LiteralCase {
    const char* in;
    const char* out;
};

// Hex (0x, 0X, &h, &H), binary (0b, &b) and octal (0o) literals become decimal, up to the full
// unsigned 64-bit range; quoted text, including text after an escaped quote, is left alone; a
// prefix counts only at the start of a word and only when followed by valid digits, so &x, 0h, a
// bare 0x and file0b1 stay as written.
const LiteralCase kLiterals[] = {
    { "set x 0x1F", "set x 31" },
    { "set x 0X1f &h10 &H10", "set x 31 16 16" },
    { "set x 0b101 &b11 0o17", "set x 5 3 15" },
    { "set x 0xFFFFFFFFFFFFFFFF", "set x 18446744073709551615" },
    { "puts \"0x1F\" 0x1F", "puts \"0x1F\" 31" },
    { "puts \"a\\\"0x1F\" 0x1F", "puts \"a\\\"0x1F\" 31" },
    { "expr 0x10&0x20", "expr 16&32" },
    { "[+ 0x10 1]", "[+ 16 1]" },
    { "set file0b1 0x", "set file0b1 0x" },
    { "0xg 0b2 0o 0h1 &x1", "0xg 0b2 0o 0h1 &x1" },
};

TEST(NumberLiteralPass, Literals)
{
    for (const LiteralCase& c : kLiterals) {
        std::string text = c.in;
        // The pass returns 1 for every row, including rows where nothing changes.
        EXPECT_EQ(number_literal_pass(text), 1);
        EXPECT_EQ(text, c.out) << c.in;
    }
}

TEST_F(Preprocessor, PrepareScriptFollowsTheOption)
{
    std::string text = "#define N 0x10\nputs N";
    // With the preprocessor option on, both the macro pass and the number-literal pass run, so N,
    // defined as 0x10, ends up as 16.
    EXPECT_GT(prepare_script(text, "x.tcl"), 0);
    EXPECT_EQ(text, "puts 16");
    options().preprocessor = 0;
    text = "#define N 0x10\nputs N";
    // With the option off, the code is 0 and neither pass touches the text.
    EXPECT_EQ(prepare_script(text, "x.tcl"), 0);
    EXPECT_EQ(text, "#define N 0x10\nputs N");
}

} // namespace

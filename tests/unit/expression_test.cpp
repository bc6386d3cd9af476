// The expression engine's scanning and conversion: the operator reader, the arity rule, the
// parenthesiser and the decomposer, and the evaluator's order of application (on recording
// operator commands, so that no arithmetic is involved).

#include "expression/expression.h"
#include "platform/system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kesta;

namespace {

struct OperatorCase {
    const char* text;
    bool found;
    const char* op;
    size_t length;
};

const OperatorCase kOperators[] = {
    { "+-5", true, "-", 2 },
    { "-+5", true, "-", 2 },
    { "++", true, "+", 1 },
    { "+5", true, "+", 1 },
    { "**2", true, "**", 2 },
    { "*=2", true, "*=", 2 },
    { "*-3", true, "*", 1 },
    { "/ 2", true, "/", 1 },
    { "%=", true, "%=", 2 },
    { "&&", true, "&&", 2 },
    { "||", true, "||", 2 },
    { "<<", true, "<<", 2 },
    { ">=", true, ">=", 2 },
    { "!=", true, "!=", 2 },
    { "==", true, "==", 2 },
    { "+=", true, "+=", 2 },
    { "<-1", true, "<", 1 },
    { "--1", true, "-", 1 },
    { "!x", true, "!", 1 },
    { "~5", true, "~", 1 },
    { "?", true, "?", 1 },
    { ", 2", true, ",", 1 },
    { " \t+ 1", true, "+", 3 },
    { "eq x", true, "eq", 2 },
    { "  LE\tx", true, "le", 4 },
    { "ne", false, "", 0 },
    { "equal", false, "", 0 },
    { "abc", false, "", 0 },
    { "5", false, "", 0 },
    { "", false, "", 0 },
    { "   ", false, "", 0 },
};

// The length is preset to 99 so that each row also proves the reader writes it; every failing row
// expects the operator cleared to "" and the length reset to 0, not left as they were.
TEST(ExpressionScanner, OperatorReader)
{
    // Each row's text is appended to a failing expectation, so a report names the row that broke.
    for (const auto& c : kOperators) {
        std::string op;
        size_t length = 99;
        EXPECT_EQ(read_operator(c.text, op, length), c.found) << c.text;
        EXPECT_EQ(op, c.op) << c.text;
        EXPECT_EQ(length, c.length) << c.text;
    }
}

// One row for operator_arity: the operator text and the operand count expected, where 0 means the
// text is not an operator.
struct ArityCase {
    const char* op;
    int arity;
};

// "-" and "+" count as binary here even though they can lead an operand; a leading minus is
// rewritten by the parenthesiser as a subtraction from 0 instead. "GE" shows that word operators
// are matched regardless of case, "  *" that leading blanks are skipped, and "?" is the only
// three-operand entry.
const ArityCase kArities[] = {
    { "!=", 2 },
    { "!", 1 },
    { "?", 3 },
    { "eq", 2 },
    { "GE", 2 },
    { "abc", 0 },
    { "~", 1 },
    { ",", 1 },
    { "**", 2 },
    { "++", 1 },
    { "-", 2 },
    { "+", 2 },
    { "<=", 2 },
    { "&&", 2 },
    { "\x05", 1 },
    { "  *", 2 },
    { "", 0 },
    { "5", 0 },
};

TEST(ExpressionScanner, ArityRule)
{
    for (const auto& c : kArities)
        EXPECT_EQ(operator_arity(c.op), c.arity) << c.op;
}

// The table holds 40 names, reachable by index 0 to 39; index 40 is past the end and gives nullptr
// rather than failing. function_arity returns -1 both for an unknown name and for a known name
// spelt in another case, and 0 for a function taking no arguments.
TEST(ExpressionScanner, FunctionTable)
{
    EXPECT_EQ(function_count(), 40u);
    EXPECT_STREQ(function_name(0), "abs");
    EXPECT_STREQ(function_name(39), "wide");
    EXPECT_EQ(function_name(40), nullptr);
    EXPECT_TRUE(is_function_name("sqrt"));
    EXPECT_TRUE(is_function_name("SqRt")); // the check ignores case ...
    EXPECT_EQ(function_arity("SqRt"), -1); // ... the lookup does not
    EXPECT_EQ(function_arity("sqrt"), 1);
    EXPECT_EQ(function_arity("pow"), 2);
    EXPECT_EQ(function_arity("rand"), 0);
    EXPECT_EQ(function_arity("nothing"), -1);
    EXPECT_FALSE(is_function_name("sqrtx"));
    EXPECT_FALSE(is_function_name(""));
}

// Only commas outside parentheses, brackets, braces and double quotes count; "((((" never closes,
// and still has none. split_top_level drops empty pieces ("a,,b" gives no "" between them), keeps
// a piece's leading blank (" e"), and turns a lone comma into an empty list.
TEST(ExpressionScanner, TopLevelCommas)
{
    EXPECT_TRUE(has_top_level_comma("1,2"));
    EXPECT_FALSE(has_top_level_comma("max(1,2)"));
    EXPECT_FALSE(has_top_level_comma("[f a,b] {c,d} \"e,f\""));
    EXPECT_FALSE(has_top_level_comma("(((("));
    EXPECT_EQ(split_top_level("a,,b,(c,d), e", ','), (std::vector<std::string> { "a", "b", "(c,d)", " e" }));
    EXPECT_EQ(split_top_level(",", ','), std::vector<std::string> {});
}

// One conversion row: the input and its expected output, used both by the parenthesiser table and
// by the decomposer table.
struct ConversionCase {
    const char* text;
    const char* converted;
};

// Products are wrapped over the whole run of `*`, `/` and `**` operands, so "1+2*3*4" gives one
// group "(2*3*4)". For `&&` and `||`, the blanks around the operator stay inside the groups ("(p
// )&&( q )"), and a tab becomes a blank. Text with unbalanced parentheses, and text inside braces
// or quotes, is returned unchanged.
const ConversionCase kParenthesised[] = {
    // a leading minus is a subtraction from 0
    { "-3+2", "0-3+2" },
    { "-x*3", "0-(x*3)" },
    { "-2*3", "(-2*3)" },
    // `**`, `*` and `/` group tighter than everything else
    { "2*3+4", "(2*3)+4" },
    { "1+2*3*4", "1+(2*3*4)" },
    { "1 + 2 * 3", "1 + (2 * 3)" },
    { "7/2", "(7/2)" },
    { "2**10", "(2**10)" },
    { "2*-3", "(2*-3)" },
    { "1+-5", "1+-5" },
    { "(1+2)*3", "((1+2)*3)" },
    { "2*(3+4)", "(2*(3+4))" },
    { "sqrt(2)*3", "(sqrt(2)*3)" },
    { "$a(1)*2", "($a(1)*2)" },
    { "$a*max($b, 2*3)", "($a*max($b, (2*3)))" },
    { "[string length a*b]*2", "([string length a*b]*2)" },
    // `%` binds like `+`; comparisons and the rest close a product
    { "2 * 3 + 4 % 3", "(2 * 3) + 4 % 3" },
    { "4 % 3 * 2", "4 % (3 * 2)" },
    { "2*3 == 3*2", "(2*3) == (3*2)" },
    { "2*3 < 7", "(2*3) < 7" },
    { "$a*2 eq $b*2", "($a*2) eq ($b*2)" },
    // `&&` and `||` bind loosest, from the left
    { "p && q || r", "((p )&&( q ))||( r)" },
    { "a<1&&b>2", "(a<1)&&(b>2)" },
    { "a\tb && c", "(a b )&&( c)" },
    { "x + (a && b)", "x + ((a )&&( b))" },
    { "[f a&&b] || c", "([f a&&b] )||( c)" },
    { "((p )&&( q ))||( r)", "((p )&&( q ))||( r)" }, // grouping again changes nothing
    // a prefix operator after an operator is grouped with its operand
    { "1 + !0", "1 + (!0)" },
    { "!x + 1", "(!x) + 1" },
    { "!x * 2", "((!x) * 2)" },
    { "2 * ~x", "(2 * (~x))" },
    { "1 + !!x", "1 + (!(!x))" },
    { "1 + -(2*3)", "1 + (0-((2*3)))" },
    { "1 + -x", "1 + (0-x)" },
    { "1 != 2", "1 != 2" },
    { "!", "(!)" },
    // untouched
    { "1+2", "1+2" },
    { "{a*b}", "{a*b}" },
    { "\"a*b\"", "\"a*b\"" },
    { "(1 + 2", "(1 + 2" },
    { "", "" },
};

TEST(ExpressionConversion, Parenthesiser)
{
    for (const auto& c : kParenthesised)
        EXPECT_EQ(parenthesise(c.text), c.converted) << c.text;
}

// With the cache on, the same text yields the same shared object, so its address repeats; with it
// off, each call builds a new object holding the same form.
TEST(ExpressionConversion, CachedParenthesisingSharesOneForm)
{
    set_expression_cache(true);
    auto first = parenthesise_cached("1+2*3");
    auto second = parenthesise_cached("1+2*3");
    EXPECT_EQ(*first, "1+(2*3)");
    EXPECT_EQ(first.get(), second.get());
    set_expression_cache(false);
    EXPECT_NE(parenthesise_cached("1+2*3").get(), first.get());
    EXPECT_EQ(*parenthesise_cached("1+2*3"), "1+(2*3)");
    // set_expression_cache takes no interpreter, so its setting outlives this test; it is switched
    // back on before returning.
    set_expression_cache(true);
}

// An interpreter without the command library, for the decomposer and the evaluator.
struct BareInterp {
    Interp interp;
    std::vector<std::string> lines; // the operator command lines run, in order

    // Each of the eight operators is routed to record, so every application is logged with its
    // arguments. "fail" and "%" are routed to fail, so the folding test can make a constant step
    // fail.
    BareInterp()
    {
        interp_init(&interp);
        options().verbose = 0;
        options().autoexec = 0;
        for (const char* op : { "+", "-", "*", "/", "<", "eq", "!", "**" })
            register_command(&interp, op, record, this);
        register_command(&interp, "fail", fail, nullptr);
        register_command(&interp, "%", fail, nullptr);
    }
    // options() and process() are shared by the whole process, and several tests turn constant
    // folding off. Restoring both here means the next BareInterp starts with folding on again.
    ~BareInterp()
    {
        interp_teardown(&interp);
        options() = Options {};
        process().constant_folding = 1;
    }
    // An operator's value is a number for the step: 101, 102, ...
    static int record(Interp* interp, int argc, char** argv, void* data)
    {
        auto* self = static_cast<BareInterp*>(data);
        std::string line;
        for (int i = 0; i < argc; ++i)
            line += (i ? " " : "") + std::string(argv[i]);
        self->lines.push_back(line);
        // The value is 100 plus the number of lines logged after this push: the first operator
        // returns "101", the second "102". A later line that contains 101 therefore shows it used
        // the first step's result.
        set_result(interp, std::to_string(100 + self->lines.size()));
        return Ok;
    }
    // report_error's return value becomes the command's code, and its text is what error_message
    // later reads back.
    static int fail(Interp* interp, int, char**, void*) { return report_error(interp, "fail: failed\n"); }
    // The lines are joined with '|', giving "" when nothing ran; the kOrder table spells its
    // expected sequences in this form.
    std::string joined() const
    {
        std::string out;
        for (size_t i = 0; i < lines.size(); ++i)
            out += (i ? "|" : "") + lines[i];
        return out;
    }
    // Returns "" when errorMsg does not exist, so a case with no report can be compared against an
    // empty message.
    std::string error_message()
    {
        Var* v = kestaGetVar(&interp, "errorMsg", 0);
        return v ? std::string(var_value(&interp, v)) : std::string();
    }
};

// Each operator becomes a bracketed prefix command, nested as deeply as its operands. Functions
// become [funct name args...] with the name lower-cased. Commas become blanks between items. An
// array index is decomposed in place inside $a(...). Quotes around a lone variable are dropped,
// while a quoted phrase keeps them, and a negative literal such as -2 stays a single operand.
const ConversionCase kDecomposed[] = {
    { "1 + 2 - 3", "[- [+ 1 2] 3]" },
    { "1 + (2 * 3)", "[+ 1 [* 2 3]]" },
    { "$a * max($b, 2)", "[* $a [funct max $b 2]]" },
    { "SQRT(2)", "[funct sqrt 2]" },
    { "rand()", "[funct rand]" },
    { "max(1 2)", "[funct max 1 2]" },
    { "!$x", "[! $x]" },
    { "1 + !$x", "[+ 1 [! $x]]" },
    { "1 - -2", "[- 1 -2]" },
    { "-$x * 2", "[* -$x 2]" },
    { "$c ? $a : $b", "[? $c $a $b]" },
    { "$c?$a:$b", "[? $c $a $b]" },
    { "$c ? $::a : $b", "[? $c $::a $b]" },
    { "$a($i+1)", "$a([+ $i 1])" },
    { "\"a b\" eq $s", "[eq \"a b\" $s]" },
    { "\"$x\"", "$x" },
    { "[f x] * {y z}", "[* [f x] {y z}]" },
    { "$a eq $b", "[eq $a $b]" },
    { "1, 2, 3", "1 2 3" },
    { "$x", "$x" },
    { "", "" },
};

// With folding off, decomposing only rewrites text, so no operator command may run; the check
// after the loop asserts that. out is preset so that the "" row proves the output is written even
// for empty input.
TEST(ExpressionConversion, DecomposerWithoutFolding)
{
    BareInterp b;
    process().constant_folding = 0;
    for (const auto& c : kDecomposed) {
        std::string out = "untouched";
        EXPECT_EQ(decompose_expression(&b.interp, c.text, out), 0) << c.text;
        EXPECT_EQ(out, c.converted) << c.text;
    }
    EXPECT_TRUE(b.lines.empty());
}

// The cases show two kinds of failure: arity problems write errorMsg, while unbalanced groups or
// brackets and an unknown character such as '#' return 1 silently. In both kinds the output string
// is left untouched.
TEST(ExpressionConversion, DecomposerFailuresLeaveNoOutput)
{
    BareInterp b;
    process().constant_folding = 0;
    struct Case {
        const char* text;
        const char* message; // "" when the failure is silent (the caller reports it)
    };
    const Case cases[] = {
        { "1 +", "decompose_expression: Not enough args" },
        { "!", "decompose_expression: Mismatched arguments" },
        { "$c ? $a", "decompose_expression: Unknown arity" },
        { "(1", "" },
        { "1 )", "" },
        { "[f", "" },
        { "max(1", "" },
        { "1 # 2", "" },
        { "max(1 +)", "decompose_expression: Not enough args" },
    };
    for (const auto& c : cases) {
        // errorMsg is cleared before each case, so a silent failure is not matched against the
        // previous case's message.
        set_var(&b.interp, "::errorMsg", "");
        std::string out = "untouched";
        EXPECT_EQ(decompose_expression(&b.interp, c.text, out), 1) << c.text;
        EXPECT_EQ(out, "untouched") << c.text;
        EXPECT_EQ(b.error_message(), c.message) << c.text;
    }
}

// Folding is on because the BareInterp destructors of earlier tests restore it to 1. Trace of the
// first call: "* 2 3" runs and returns 101, then "+ 1 101" runs and returns 102, so the whole
// expression becomes "102".
TEST(ExpressionConversion, FoldingRunsConstantText)
{
    BareInterp b;
    std::string out;
    // A constant result is replaced by the value of running it; variables keep it as text.
    EXPECT_EQ(decompose_expression(&b.interp, "1 + (2 * 3)", out), 0);
    EXPECT_EQ(b.joined(), "* 2 3|+ 1 101");
    EXPECT_EQ(out, "102");
    b.lines.clear();
    EXPECT_EQ(decompose_expression(&b.interp, "$a * (2 * 3)", out), 0);
    EXPECT_EQ(out, "[* $a 101]");
    b.lines.clear();
    // Several constant items are a function's arguments, not one value.
    EXPECT_EQ(decompose_expression(&b.interp, "$a + max(1 2)", out), 0);
    EXPECT_EQ(out, "[+ $a [funct max 1 2]]");
    EXPECT_TRUE(b.lines.empty());
    // A failing constant: reported, and the decomposition fails.
    out = "untouched";
    // "%" is registered to fail, so folding the constant [% 1 2] fails. The message names that
    // command and the output keeps its earlier value.
    EXPECT_EQ(decompose_expression(&b.interp, "$a + (1 % 2)", out), 1);
    EXPECT_EQ(b.error_message(), "Preprocessor: Error while optimising '[% 1 2]' (Check /NEO /NES)");
    EXPECT_EQ(out, "untouched");
}

struct OrderCase {
    const char* text; // already parenthesised
    const char* lines; // the operator commands run, in order
    const char* value;
};

// Only parentheses group; everything else applies strictly left to right. "1+-5" runs "- 1 5"
// because the reader takes "+-" as one minus. "(((1)))" and "a b" contain no operator, so nothing
// runs and the value is the bare text. The quoted "a b" reaches the command as one argument, which
// joined then shows with a blank inside it.
const OrderCase kOrder[] = {
    { "1 + 2", "+ 1 2", "101" },
    { "1 + (2 * 3)", "* 2 3|+ 1 101", "102" },
    { "1 + 2 * 3", "+ 1 2|* 101 3", "102" }, // strictly left to right without the parentheses
    { "0-3+2", "- 0 3|+ 101 2", "102" },
    { "2*-3", "* 2 -3", "101" },
    { "-y - 1", "- -y 1", "101" },
    { "1+-5", "- 1 5", "101" },
    { "1 - -5", "- 1 -5", "101" },
    { " -1 - 2", "- -1 2", "101" }, // blanks before a negative operand
    { "abc  eq  x", "eq abc x", "101" },
    { "abc eq \"a b\"", "eq abc a b", "101" }, // the quoted operand is one word
    { "!1", "! 1", "101" },
    { "(((1)))", "", "1" },
    { "a b", "", "a b" },
    { "abc eq }", "eq abc ", "101" }, // a lone closing brace is the empty word
    { "1 < 2}", "< 1 2", "101" },
    { "}", "", "{}" },
};

TEST(ExpressionEvaluator, AppliesOperatorsLeftToRight)
{
    // A new BareInterp is built for each case, so its step numbers restart at 101 and the expected
    // values can be written as fixed text.
    for (const auto& c : kOrder) {
        BareInterp b;
        std::string value;
        // error starts at -1, so that the expectation of 0 proves evaluate_infix wrote it.
        int error = -1;
        EXPECT_TRUE(evaluate_infix(&b.interp, c.text, value, error)) << c.text;
        EXPECT_EQ(error, 0) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(b.joined(), c.lines) << c.text;
    }
}

// A bare name is read as a variable's value when that variable is set and non-empty. When the
// variable is empty, the name itself is the value.
TEST(ExpressionEvaluator, LoneNameIsAVariable)
{
    BareInterp b;
    set_var(&b.interp, "x", "42");
    set_var(&b.interp, "e", "");
    std::string value;
    int error = 0;
    EXPECT_TRUE(evaluate_infix(&b.interp, "x", value, error));
    EXPECT_EQ(value, "42");
    EXPECT_TRUE(evaluate_infix(&b.interp, "$x", value, error));
    EXPECT_EQ(value, "42");
    EXPECT_TRUE(evaluate_infix(&b.interp, "e", value, error)); // an empty variable leaves the name
    EXPECT_EQ(value, "e");
}

// The error code distinguishes failures: 4 for missing operands, Error for empty or unresolvable
// input. The two rows with code 0 report nothing here, because bracketed text stays an operand at
// this level and an unknown function is turned into a failure by expression_evaluate.
TEST(ExpressionEvaluator, Failures)
{
    struct Case {
        const char* text;
        int error;
        const char* message;
    };
    const Case cases[] = {
        { "", Error, "expr: Empty expression" }, { "1 +", 4, "expr: Missing operand(s) at '+' (arity 2)" },
        { "!", 4, "expr: Missing operand at '!' (arity 1)" }, { "1 + ()", Error, "expr: Empty expression" },
        { "[fail] + 1", 0, "" }, // brackets are the entry's; here it is an operand text
        { "1 + $nosuch", Error, "(15128) eval: No variable 'nosuch' at level 0 near term:\n'" },
        { "nofunc(1)", 0, "" }, // no value and no report: the entry turns it into a failure
    };
    for (const auto& c : cases) {
        BareInterp b;
        std::string value;
        int error = -1;
        bool produced = evaluate_infix(&b.interp, c.text, value, error);
        EXPECT_EQ(error, c.error) << c.text;
        // Only a non-zero code requires that no value was produced; for the code 0 rows, produced
        // is left unchecked.
        if (c.error != 0) {
            EXPECT_FALSE(produced) << c.text;
        }
        EXPECT_EQ(b.error_message(), c.message) << c.text;
    }
}

// Because application runs left to right, the failing "+" is reached before "*", so no command
// logs a line. The failure is visible both through the out-parameter and through the interpreter's
// expression_error field.
TEST(ExpressionEvaluator, FailedOperatorSetsTheFlag)
{
    BareInterp b;
    unregister_command(&b.interp, "+");
    register_command(&b.interp, "+", BareInterp::fail, nullptr);
    std::string value;
    int error = 0;
    EXPECT_FALSE(evaluate_infix(&b.interp, "1 + 2 * 3", value, error));
    EXPECT_EQ(error, Error);
    EXPECT_EQ(b.interp.expression_error, Error);
    EXPECT_EQ(b.joined(), "");
}

// expression_evaluate runs bracketed commands before applying operators: "[seven] + 1" reaches "+"
// as "+ 7 1". Text in braces is passed through without running, so the variable n is still "0".
TEST(ExpressionEntry, BracketsBracesAndParentheses)
{
    BareInterp b;
    register_command(&b.interp, "seven", [](Interp* interp, int, char**, void*) {
        set_result(interp, "7");
        return static_cast<int>(Ok);
    });
    std::string out;
    EXPECT_EQ(expression_evaluate(&b.interp, "[seven] + 1", out), 0);
    EXPECT_EQ(b.joined(), "+ 7 1");
    EXPECT_EQ(out, "101");

    out.clear();
    set_var(&b.interp, "n", "0");
    register_command(
        &b.interp, "count", [](Interp* interp, int, char**, void*) { return set_var(interp, "n", "1"); });
    EXPECT_EQ(expression_evaluate(&b.interp, "{[count]} + 1", out), 0); // braced: not run
    EXPECT_EQ(b.interp.frame->variables.find("n")->value, "0");

    out.clear();
    // A failing bracketed command stops the whole expression: the entry returns Error, sets
    // expression_error, reports the sub-expression and leaves out empty.
    EXPECT_EQ(expression_evaluate(&b.interp, "[fail] + 1", out), Error);
    EXPECT_EQ(b.error_message(), "expr@1209: Code 1 (error) returned from sub-expression 'fail'");
    EXPECT_EQ(b.interp.expression_error, Error);
    EXPECT_TRUE(out.empty());

    out.clear();
    EXPECT_EQ(expression_evaluate(&b.interp, "(1 + 2", out), Error);
    EXPECT_EQ(b.interp.expression_error, 1);

    out.clear();
    EXPECT_EQ(expression_evaluate(&b.interp, "nofunc(2)", out), 1);
    EXPECT_TRUE(out.empty());

    // A later expression does not inherit an earlier failure; an empty text reports it.
    out.clear();
    EXPECT_EQ(expression_evaluate(&b.interp, "", out), 1);
    EXPECT_EQ(expression_evaluate(&b.interp, "2", out), 0);
    EXPECT_EQ(out, "2");
}

// A nesting deeper than the engine follows, and a very long flat expression: clean errors or
// values, never a crash.
TEST(ExpressionLimits, DeepAndLongTexts)
{
    // 50000 nested parentheses: parenthesising adds nothing, so the size is unchanged. The
    // evaluator and the decomposer each refuse nesting past 500 levels with an error.
    std::string deep = std::string(50000, '(') + "1" + std::string(50000, ')');
    std::string converted = parenthesise(deep);
    EXPECT_EQ(converted.size(), deep.size());

    BareInterp b;
    // The descent runs on a larger stack, and the refusal at 500 levels is reported through error
    // and errorMsg rather than by ending the process.
    int code = platform::run_with_large_stack([&] {
        std::string value;
        int error = 0;
        evaluate_infix(&b.interp, converted, value, error);
        return error;
    });
    EXPECT_EQ(code, Error);
    EXPECT_EQ(b.error_message(), "expr: Expression nested too deeply (more than 500 levels)");

    // Folding is turned off, so the decomposer fails only on depth; the BareInterp destructor
    // turns it back on.
    process().constant_folding = 0;
    code = platform::run_with_large_stack([&] {
        std::string out;
        return decompose_expression(&b.interp, converted, out);
    });
    EXPECT_EQ(code, 1);

    // An opening parenthesis that never closes is returned unchanged by the parenthesiser, and the
    // decomposer then fails on it.
    std::string unclosed(100000, '(');
    EXPECT_EQ(parenthesise(unclosed), unclosed);
    std::string out;
    EXPECT_EQ(decompose_expression(&b.interp, unclosed, out), 1);

    // Each 4-byte "+1*2" adds one "+" and one "*". For example, "1+1*2" (size 5) gives 2 * 4 / 4 =
    // 2 operator steps. The line count relies on the deep text above having no operators, so lines
    // was still empty here.
    std::string flat = "1";
    while (flat.size() < 100000)
        flat += "+1*2";
    converted = parenthesise(flat);
    EXPECT_EQ(converted.substr(0, 12), "1+(1*2)+(1*2");
    std::string value;
    int error = 0;
    EXPECT_TRUE(evaluate_infix(&b.interp, converted, value, error));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(b.lines.size(), 2 * (flat.size() - 1) / 4);
    // As prefix commands, a chain this long would nest 50000 deep: refused.
    out = "untouched";
    EXPECT_EQ(decompose_expression(&b.interp, converted, out), 1);
    EXPECT_EQ(out, "untouched");
    EXPECT_EQ(b.error_message(), "decompose_expression: Expression nested too deeply (more than 500 levels)");
    // 500 additions, as in "1+1+1", decompose to prefix commands each nested in the next. 500
    // levels are accepted, and one more addition is refused; parentheses around the chain do not
    // reset the count.
    std::string chain = "1";
    for (int k = 0; k < 500; ++k)
        chain += "+1"; // 500 commands, each inside the next
    EXPECT_EQ(decompose_expression(&b.interp, chain, out), 0);
    EXPECT_EQ(out.substr(0, 6), "[+ [+ ");
    EXPECT_EQ(decompose_expression(&b.interp, chain + "+1", out), 1);
    EXPECT_EQ(decompose_expression(&b.interp, "(" + chain + ")+1", out), 1); // nesting counts through groups
}

} // namespace

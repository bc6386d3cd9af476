// Prefix arithmetic, comparison, assignment and increment commands, driven through scripts.
#include "test_interp.h"
#include "core/arithmetic.h"

#include <gtest/gtest.h>

using kesta::testing::TestInterp;
using namespace kesta;

namespace {

using Case = kesta::testing::ScriptCase;

// Each case runs its script in a fresh interpreter and checks the code, the result and, where
// given, the error message.
void run_cases(const Case* begin, const Case* end) { kesta::testing::run_script_cases(begin, end); }

// Operands take 0x, &b, &h and 0o prefixes: "+ 0x10 &b11" is 16+3 = 19 and "+ &h1F 0o10" is 31+8 =
// 39. Any float operand gives 15 decimals. Integers wrap modulo 2^64, as "+ 99999999999999999999
// 0" shows, giving 7766279631452241919. A shift runs on 64 bits first and only then is masked to
// width 8, 16 or 32. So ">> -8 1" gives 2^63-4, and width 8 keeps its low byte 0xFC = 252; width
// 12 is not taken. "<< 3 7 8" is 384 masked to 128. Division by zero leaves "0" with a message,
// while the other failures keep the earlier result "keep".
const Case kOperators[] = {
    { "+ 1 2", Ok, "3" },
    { "+ 1.5 2", Ok, "3.500000000000000" },
    { "+ 0x10 &b11", Ok, "19" },
    { "+ &h1F 0o10", Ok, "39" },
    { "+ 1 2 3", Ok, "3" }, // a third word is ignored
    { "+ &x 5", Ok, "5" }, // an unknown '&' text reads as 0 here
    { "+ abc 1", Ok, "1" },
    { "+ 0x 1", Ok, "1" },
    { "+ 1e5 1", Ok, "2" }, // 1e5 is no float literal: read as 1
    { "+ .5 1", Ok, "1.500000000000000" },
    { "- 5 2.0", Ok, "3.000000000000000" }, // the second operand decides when the first does not
    { "+ 0.1 0.2", Ok, "0.300000000000000" },
    { "- 5 7", Ok, "-2" },
    { "* 3 4", Ok, "12" },
    { "/ 7 2", Ok, "3" },
    { "/ -7 2", Ok, "-3" },
    { "% -7 2", Ok, "-1" },
    { "% 7 -2", Ok, "1" },
    { "% 7.5 2", Ok, "1.500000000000000" },
    { "** 2 10", Ok, "1024" },
    { "** 5 0", Ok, "1" },
    { "** 3 1", Ok, "3" },
    { "** -2 3", Ok, "-8" },
    { "** 2 64", Ok, "0" }, // wraps
    { "** 2 0.5", Ok, "1.414213562373095" },
    { "& 12 10", Ok, "8" },
    { "| 12 3", Ok, "15" },
    { "^ 5 1", Ok, "4" },
    { "&& 1 2", Ok, "1" },
    { "&& 1 0", Ok, "0" },
    { "|| 0 0", Ok, "0" },
    { "|| 0 5", Ok, "1" },
    { "&& 1.5 2.5", Ok, "0.000000000000000" }, // float mode: bitwise on 1 and 2
    { "| 1.5 2", Ok, "3.000000000000000" },
    { ">> 8.0 1", Ok, "4.000000000000000" },
    // shifts and widths
    { ">> -8 1", Ok, "9223372036854775804" },
    { ">> -8 1 8", Ok, "252" },
    { ">> -8 1 16", Ok, "65532" },
    { ">> -8 1 32", Ok, "4294967292" },
    { ">> -8 1 12", Ok, "9223372036854775804" },
    { "<< 1 31 32", Ok, "2147483648" },
    { "<< 1 32 32", Ok, "0" },
    { "<< 3 7 8", Ok, "128" },
    { "<< 1 70000 16", Ok, "0" },
    { "<< 1 62", Ok, "4611686018427387904" },
    { "<< 1 64", Ok, "0" },
    // 64-bit limits wrap
    { "+ 9223372036854775807 1", Ok, "-9223372036854775808" },
    { "- -9223372036854775808 1", Ok, "9223372036854775807" },
    { "* 4294967296 4294967296", Ok, "0" },
    { "/ -9223372036854775808 -1", Ok, "-9223372036854775808" },
    { "% -9223372036854775808 -1", Ok, "0" },
    { "+ 99999999999999999999 0", Ok, "7766279631452241919" },
    // the product of two large floats keeps its fraction apart
    { "* 3000000000.5 3000000000.5", Ok, "9000000003000000000.250000000000000" },
    // failures
    { "set r keep; / 1 0", Error, "0", "Integer division by zero (1 / 0)" },
    { "/ 1.0 0", Error, "0", "Float division by zero (1.0 / 0)" },
    { "/ 1 0.0", Error, "0", "Float division by zero (1 / 0.0)" },
    { "set r keep; % 1 0", Error, "keep" },
    { "set r keep; % 1.5 0", Error, "keep" },
    { "set r keep; ** 2 63", Error, "keep" },
    { "set r keep; << 1 -1", Error, "keep" },
    { "set r keep; >> 1 -1", Error, "keep" },
    { "+ 1", Stop, nullptr, "Wrong number of arguments" },
    { "+", Stop, nullptr },
};

// Every row of kOperators is run through run_cases.
TEST(Arith, Operators) { run_cases(std::begin(kOperators), std::end(kOperators)); }

// Operands are compared as numbers only when both read as numbers, otherwise as text. That makes
// "< 10 9a" true and "== {5 } 5" false, while a leading blank still reads as 5. Only the exact
// option -unsigned turns on unsigned comparison: then -9223372036854775808 reads as 2^63, above
// 2^63-1.
const Case kRelational[] = {
    { "== 10 10.0", Ok, "1" }, // float comparison
    { "== 0x1F 31", Ok, "0" }, // not a number to the classifier: compared as text
    { "== 0x19 25", Ok, "1" },
    { "== 0b11 3", Ok, "1" },
    { "< -1 1 -unsigned", Ok, "0" },
    { "< -1 1", Ok, "1" },
    { "< -1 1 -UNSIGNED", Ok, "1" }, // exact case only
    { "== {{}} {}", Ok, "1" },
    { "< abc abd", Ok, "1" },
    { "> b a", Ok, "1" },
    { "< 10 9", Ok, "0" },
    { "< 10 9a", Ok, "1" },
    { ">= 2.5 2.5", Ok, "1" },
    { "<= .5 0.4", Ok, "0" },
    { "< 1.2.3 1.2.4", Ok, "0" }, // integers 1 and 1
    { "!= 1 1", Ok, "0" },
    { "!= a b", Ok, "1" },
    { "== { 5} 5", Ok, "1" },
    { "== {5 } 5", Ok, "0" },
    { "< 9223372036854775807 -9223372036854775808", Ok, "0" },
    { "< 9223372036854775807 -9223372036854775808 -unsigned", Ok, "1" },
    { "> \xe9 a", Ok, "1" }, // bytes compare unsigned
    { "== 1", Stop, nullptr },
};

// Every row of kRelational is run through run_cases.
TEST(Arith, Relational) { run_cases(std::begin(kRelational), std::end(kRelational)); }

// Assignment to a float value prints 6 decimals ("2.500000"), not the 15 of "+". A literal in the
// variable's place gives the sum without storing anything, and a prefixed text such as 0x10 counts
// as 0 here. An empty variable also counts as 0.
const Case kAssignment[] = {
    { "set x 1; += x 1.5; set x", Ok, "2.500000" },
    { "+= 5 3", Ok, "8" },
    { "+= 5 3; catch {set 5}", Ok, "1" }, // nothing stored
    { "set x 10; -= x 3; set x", Ok, "7" },
    { "set x 6; *= x 7", Ok, "42" },
    { "set x 7; /= x 2", Ok, "3" },
    { "set x 12; &= x 10", Ok, "8" },
    { "set x 12; |= x 3", Ok, "15" },
    { "set x 12; ^= x 4", Ok, "8" },
    { "set x {}; += x 5", Ok, "5" },
    { "set x 0x10; += x 1", Ok, "1" }, // no prefixes here
    { "set x -1; += x 0 -unsigned", Ok, "18446744073709551615" },
    { "set x 9223372036854775807; += x 1", Ok, "-9223372036854775808" },
    { "set x 5; -= x 0.5; set x", Ok, "4.500000" },
    { "set x 7; /= x 0", Error, nullptr, "/=: Division by zero" },
    { "set x 1.5; /= x 0", Error, nullptr, "/=: Division by zero" },
    { "set x 1.5; &= x 1", Error, nullptr, "&=: Unhandled float operator" },
    { "set x 1; += x", Stop, nullptr },
};

// Every row of kAssignment is run through run_cases.
TEST(Arith, Assignment) { run_cases(std::begin(kAssignment), std::end(kAssignment)); }

const Case kIncrement[] = {
    { "set i 0x0F; ++ i; set i", Ok, "16" },
    { "set i 5; ++ i", Ok, "6" },
    { "set i 5; -- i; set i", Ok, "4" },
    { "set i 5; incr i -3", Ok, "2" },
    { "set i 5; decr i 10", Ok, "-5" },
    { "++ 5", Ok, "6" },
    { "-- 5", Ok, "4" },
    { "incr 5 10", Ok, "15" },
    { "incr {} 1", Ok, "1" },
    { "set i 0; ++ i -unsigned", Ok, "0" }, // an option in the step's place steps by 0
    { "set i -1; ++ i 0 -unsigned", Ok, "18446744073709551615" },
    { "set i 9223372036854775807; ++ i", Ok, "-9223372036854775808" },
    { "set i 255; ++ i 1 -width 8", Ok, "256" }, // no width for variables
    { "set a(k) 5; incr a(k); set a(k)", Ok, "6" },
    { "set a(k) 255; incr a(k) 1 -width 8", Ok, "0" },
    { "set a(k) 65535; incr a(k) 1 -width 16", Ok, "0" },
    { "set a(k) -1; incr a(k) 0 -width 32", Ok, "4294967295" },
    { "set a(k) -1; incr a(k) 0 -unsigned -width 8", Ok, "18446744073709551615" },
    { "set a(k) 5; incr a(k) 1 -width 7; set a(k)", Ok, "" },
    { "set a(k) {}; incr a(k); set a(k)", Ok, "1" },
    { "set a(k) 1.5; incr a(k)", Ok, "2" },
    { "set a(k) abc; incr a(k)", Error, nullptr, "incr: Array argument 'abc' is not a number" },
    { "++ x", Error, nullptr, "++: Argument 'x' is neither scalar variable or number" },
    { "incr a(nosuch)", Error, nullptr, "incr: Argument 'a(nosuch)' is neither scalar variable or number" },
    { "set i &q; ++ i", Error, nullptr, "++: Unknown type &q" },
    { "++", Stop, nullptr },
    // +++
    { "set v 4; +++ v; set v", Ok, "5" },
    { "+++ 41", Ok, "42" },
    { "+++ 0x10", Ok, "17" },
    { "+++ &z", Error, nullptr, "+++: Unknown type &z" },
    { "+++", Stop, nullptr },
};

// Every row of kIncrement is run through run_cases.
TEST(Arith, Increment) { run_cases(std::begin(kIncrement), std::end(kIncrement)); }

// With no operand, both "!" and "~" answer 1. "~" complements all 64 bits, so "~ 0x0F" is -16, or
// 2^64-1 for "~ 0" with -unsigned. A lone extra word is ignored and two are refused. The 0x prefix
// is taken only in lower case.
const Case kNot[] = {
    { "! 0", Ok, "1" },
    { "! 5", Ok, "0" },
    { "! {}", Ok, "1" },
    { "!", Ok, "1" },
    { "~", Ok, "1" },
    { "! 1.5", Ok, "0" },
    { "! 0x0", Ok, "1" },
    { "~ 0", Ok, "-1" },
    { "~ 0 -unsigned", Ok, "18446744073709551615" },
    { "~ 0x0F", Ok, "-16" },
    { "~ 1 a -unsigned", Ok, "18446744073709551614" },
    { "~ 1 extra", Ok, "-2" },
    { "~ 1 a b", Stop, nullptr },
    { "! abc", Error, nullptr, "!: Invalid argument 'abc'. Expected number" },
    { "~ 0X0F", Error, nullptr, "~: Invalid argument '0X0F'. Expected number" },
    { "! {1 }", Error, nullptr },
};

// Every row of kNot is run through run_cases.
TEST(Arith, NotAndComplement) { run_cases(std::begin(kNot), std::end(kNot)); }

// The case-insensitive forms lower both sides: "lt a B" is false because 'B' sorts before 'a',
// while "lti a B" is true. An eqn count beyond both texts compares the whole texts. "-nocase" is
// taken in any case, but not together with an "i" command.
const Case kCompare[] = {
    { "eq abc ABC", Ok, "0" },
    { "eqi abc ABC", Ok, "1" },
    { "eq abc ABC -nocase", Ok, "1" },
    { "eq abc ABC -NoCase", Ok, "1" },
    { "eqn abcdef abcxyz 3", Ok, "1" },
    { "eqn abcdef abcxyz 4", Ok, "0" },
    { "nen abcdef abcxyz 4", Ok, "1" },
    { "eqn ABc abd 2 -nocase", Ok, "1" },
    { "eqn ab abc 5", Ok, "0" },
    { "eqn abc abd { -1}", Ok, "1" }, // a negative count compares nothing
    { "eqn abc abd -1", Stop, nullptr }, // a word starting with "-" is no count
    { "eqn a b", Stop, nullptr },
    { "eq a b 3", Stop, nullptr },
    { "eqi abc ABC -nocase", Stop, nullptr },
    { "ne a b", Ok, "1" },
    { "lt a b", Ok, "1" },
    { "gt a b", Ok, "0" },
    { "le a a", Ok, "1" },
    { "ge b a", Ok, "1" },
    { "lt a B", Ok, "0" },
    { "lti a B", Ok, "1" },
    { "gei B a", Ok, "1" },
    { "nei a A", Ok, "0" },
    { "lei _ a", Ok, "1" }, // both sides lowered, as the runtime compares
    { "gti {[} a", Ok, "0" },
    { "eq {} {{}}", Ok, "1" },
    { "eq {\"\"} {}", Ok, "1" },
    { "eq 10 10.0", Ok, "0" },
    { "eq a", Stop, nullptr },
};

// Every row of kCompare is run through run_cases.
TEST(Arith, StringCompare) { run_cases(std::begin(kCompare), std::end(kCompare)); }

TEST(Arith, LoopPathsKeepTheResultBuffer)
{
    // The counting loop of every script: the result buffer is reused, not reallocated.
    TestInterp t;
    ASSERT_EQ(t.eval("set i 0"), Ok);
    // Reserving 64 bytes up front lets every result in the loop fit. A changed data pointer
    // afterwards would mean the buffer was reallocated.
    t.interp.result.reserve(64);
    const char* before = t.interp.result.data();
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(t.eval("++ i"), Ok);
        ASSERT_EQ(t.eval("< $i 1000"), Ok);
        ASSERT_EQ(t.eval("+ $i 1"), Ok);
    }
    EXPECT_EQ(t.var("i"), "100");
    EXPECT_EQ(t.interp.result.data(), before);
}

} // namespace

// A value's reading as a plain decimal is worked out once and kept beside its text; every way
// of changing the text forgets it, and a copy of a short text takes it along.
TEST(Arith, IntegerReadingFollowsTheText)
{
    // integer_reading answers 1 for a kept number, 0 when none is kept and 2 after a failed
    // reading, as the steps below show.
    if (!forms_enabled())
        GTEST_SKIP() << "readings are kept only with the forms on";
    std::int64_t n = 0;
    Value v(std::string_view("123"));
    ASSERT_TRUE(read_plain_value(v, n));
    EXPECT_EQ(n, 123);
    EXPECT_EQ(v.integer_reading(n), 1);

    v.append("4");
    // Appending "4" drops the kept 123, so "1234" is read afresh.
    EXPECT_EQ(v.integer_reading(n), 0);
    ASSERT_TRUE(read_plain_value(v, n));
    EXPECT_EQ(n, 1234);

    v.assign("12a");
    EXPECT_FALSE(read_plain_value(v, n));
    EXPECT_EQ(v.integer_reading(n), 2);
    // Editing one character through edit() also drops the kept "not a number", so "127" reads.
    v.edit()[2] = '7';
    ASSERT_TRUE(read_plain_value(v, n));
    EXPECT_EQ(n, 127);

    Value copy;
    copy.hold(v); // a short text is copied, with its reading
    EXPECT_EQ(copy.integer_reading(n), 1);
    EXPECT_EQ(n, 127);
    Value shared = v;
    shared.push_back('0'); // copied on write: the original keeps its text and reading
    ASSERT_TRUE(read_plain_value(shared, n));
    EXPECT_EQ(n, 1270);
    ASSERT_TRUE(read_plain_value(v, n));
    EXPECT_EQ(n, 127);

    v.clear();
    // An empty value gives no number.
    EXPECT_FALSE(read_plain_value(v, n));
    v = std::string("-9");
    ASSERT_TRUE(read_plain_value(v, n));
    EXPECT_EQ(n, -9);
}

// Numeric utility commands and the random generator, driven through scripts.
#include "core/random.h"
#include "test_interp.h"

#include <gtest/gtest.h>

#include <string>

using kesta::testing::TestInterp;
using namespace kesta;

namespace {

using Case = kesta::testing::ScriptCase;

// Forwards a half-open range of table rows to the shared runner; each table below is passed with
// std::begin and std::end, so rows can be added or removed without keeping a count.
void run_cases(const Case* begin, const Case* end) { kesta::testing::run_script_cases(begin, end); }

// Each row gives a script, the status it must end with, the expected result text, and an error
// message on some Error rows. Worked cases: in mean 1 x the x reads as 0, so (1 + 0) / 2 = 0.5;
// median 1 2 3 4 gives 2, the lower middle value, not 2.5; mode a b b a is a tie and answers a,
// the value seen first; a series with no repeated value is an error.
const Case kStatistics[] = {
    { "min 0 5", Ok, "0" },
    { "max -3 -7", Ok, "-3" },
    { "max 7", Ok, "7" },
    { "min 3 1.9 abc", Ok, "0" },
    { "max 9223372036854775807 1", Ok, "9223372036854775807" },
    { "min", Stop, nullptr },
    { "mean 1 2", Ok, "1.500000000000000" },
    { "mean 1 x", Ok, "0.500000000000000" },
    { "median 1 2 3 4", Ok, "2.000000000000000" },
    { "median 3 1 2", Ok, "2.000000000000000" },
    { "median 5", Ok, "5.000000000000000" },
    { "mode a b b a", Ok, "a" },
    { "mode a b b c c c", Ok, "c" },
    { "mode a b c", Error, nullptr, "mode: Series has no mode" },
    { "mode", Stop, nullptr },
};

TEST(Numeric, Statistics) { run_cases(std::begin(kStatistics), std::end(kStatistics)); }

// Narrowing casts wrap: uchar 300 is 300 - 256 = 44, char 200 is 200 - 256 = -56, short 70000 is
// 70000 - 65536 = 4464. long 4294967295 giving -1 shows long is 32 bits here, while unsigned -1
// giving 18446744073709551615 shows unsigned is 64 bits. fpart with no digit count gives ten
// digits, so 3.25 becomes 2500000000. fib 93 is past the signed 64-bit limit but fits unsigned;
// fib 94 does not, hence the error.
const Case kCasts[] = {
    { "int 3.9", Ok, "3" },
    { "uchar 300", Ok, "44" },
    { "char 200", Ok, "-56" },
    { "short 70000", Ok, "4464" },
    { "ushort -1", Ok, "65535" },
    { "long 4294967295", Ok, "-1" },
    { "ulong -1", Ok, "4294967295" },
    { "unsigned -1", Ok, "18446744073709551615" },
    { "uint -2", Ok, "18446744073709551614" },
    { "wide 0b11", Ok, "3" },
    { "signed &hFF", Ok, "255" },
    { "double 0x10", Ok, "16.000000000000000" },
    { "float 2.5", Ok, "2.500000000000000" },
    { "float 7", Ok, "7.000000000000000" },
    { "int abc", Ok, "0" },
    { "int &q", Error, nullptr, "int: Unknown type &q" },
    { "int", Stop, nullptr },
    { "ceil 1.2", Ok, "2" },
    { "ceil -1.2", Ok, "-1" },
    { "atof 1.5x", Ok, "1.500000" },
    { "ftoa 1234.5", Ok, "1.234500e+03" },
    { "round 2.5", Ok, "3" },
    { "round -2.5", Ok, "-3" },
    { "round 3.14159 2", Ok, "3.14" },
    { "round 1.005 2", Ok, "1.00" }, // 1.005 x 100 is 100.49999...
    { "round 0 2", Ok, "0.00" },
    { "round 2.7 -1", Ok, "3" },
    { "round 1.5 65538", Ok, "1.50" }, // places are taken as 16 bits
    { "fmod 7 3", Ok, "1.000000" },
    { "fmod -7 3", Ok, "0.000000" },
    { "fmod 7 0", Error, nullptr, "fmod: Division by zero" },
    { "fpart 3.25", Ok, "2500000000" },
    { "fpart 3.25 2", Ok, "25" },
    { "fpart -3.5 0", Ok, "5" },
    { "fraction -2.5", Ok, "-0.500000000000000" },
    { "integral -2.5", Ok, "-2" },
    { "fraction 1 2", Stop, nullptr },
    { "vfract 0.75", Ok, "3/4" },
    { "vfract -1.5", Ok, "1/2" },
    { "vfract 0.1250", Ok, "1/8" },
    { "vfract 2", Ok, "" },
    { "vfract 0.9999999", Ok, "" }, // rounds to 1
    { "vfract 0.333333", Ok, "0.333333" }, // no n/d up to 10000 is exactly that
    { "vfract 0.333 2", Ok, "33/100" },
    { "fib 0", Ok, "0" },
    { "fib 2", Ok, "1" },
    { "fib -5", Ok, "0" },
    { "fib 92", Ok, "7540113804746346429" },
    { "fib 93", Ok, "12200160415121876738" },
    { "fib 94", Error, nullptr, "fib: 94 Overflow" },
};

TEST(Numeric, CastsAndRounding) { run_cases(std::begin(kCasts), std::end(kCasts)); }

// bit invert reverses the bit order within a width, 64 bits unless a negative argument sets it: 1
// in 8 bits becomes 128, 0x0F in 16 bits becomes 0xF000 = 61440, and with -8 -32 the later width
// wins, so 3 becomes 0xC0000000 = 3221225472. inrange uses a tolerance of 10 unless a third
// argument is given, so 90 to 110 pass around 100, while 106 fails with tolerance 5.
const Case kTruth[] = {
    { "true", Ok, "1" },
    { "false", Ok, "0" },
    { "bool 0", Ok, "false" },
    { "bool 5", Ok, "true" },
    { "bool abc", Ok, "false" },
    { "bool TRUE", Ok, "1" },
    { "true false", Ok, "0" },
    { "bool", Ok, "false" },
    { "sbool 7", Ok, "-1" },
    { "sbool 0", Ok, "0" },
    { "sbool", Stop, nullptr },
    { "is_numeric 1-2", Ok, "1" },
    { "is_numeric abc", Ok, "0" },
    { "is_numeric {}", Ok, "0" },
    { "is_mod 10 5", Ok, "1" },
    { "is_mod 10 3", Ok, "0" },
    { "is_mod 10 0", Ok, "0" },
    { "is_mod 10 5 {set q 1}", Ok, "0" },
    { "is_mod 10 5 {return 7}", Ok, "2" },
    { "is_mod 10 3 {set q 1}", Ok, "0" },
    { "set r keep; is_mod 10 0 {set q 1}", Ok, "keep" },
    { "inrange 90 100", Ok, "1" },
    { "inrange 89 100", Ok, "0" },
    { "inrange 110 100", Ok, "1" },
    { "inrange 111 100", Ok, "0" },
    { "inrange 106 100 5", Ok, "0" },
    { "inrange 100 100 -5", Ok, "1" },
    { "inrange -100 -100", Ok, "1" }, // a negative target still has a range around it
    { "inrange -111 -100", Ok, "0" },
    { "comma 1234567", Ok, "1,234,567" },
    { "comma {  1234567.891}", Ok, "1,234,567.891" },
    { "comma -1234", Ok, "-1,234" },
    { "comma 123", Ok, "123" },
    { "comma 1234567 .x", Ok, "1.234.567" },
    { "comma {}", Ok, "" },
    { "bit invert 1 -8", Ok, "128" },
    { "bit invert 1", Ok, "9223372036854775808" },
    { "bit invert 0x0F -16", Ok, "61440" },
    { "bit invert 3 -8 -32", Ok, "3221225472" },
    { "set r keep; bit other 1", Error, "keep" },
    { "bit invert &z", Error, nullptr, "bit: Unknown type &z" },
};

TEST(Numeric, TruthAndTests) { run_cases(std::begin(kTruth), std::end(kTruth)); }

// Prefixes are case-sensitive: 0o17 reads as octal 15 but 0O17 reads as 0. A digit outside the
// base makes the whole value 0, as in bintoint 12 and convbase 129 2, and hextoint
// 0x8000000000000000, past the signed 64-bit limit, also gives 0. baseconv reads -1 as all 64 bits
// set and prints 0 as an empty string. Rows starting with set r keep check that the command leaves
// the earlier result untouched.
const Case kBases[] = {
    { "hextoint ff", Ok, "255" },
    { "hextoint &h10", Ok, "16" },
    { "hextoint 0x8000000000000000", Ok, "0" },
    { "inttohex 255", Ok, "0xff" },
    { "inttohex 255 -noprefix", Ok, "ff" },
    { "inttohex 255 -full", Ok, "0x00000000000000ff" },
    { "inttohex 255 -noprefix -full", Ok, "00000000000000ff" },
    { "inttohex 0xffffffff", Ok, "0xffffffffffffffff" }, // 32-bit reader, sign-extended
    { "inttohex 0", Ok, "0x0" },
    { "inttohex 0O17", Ok, "0x0" },
    { "inttohex 0o17", Ok, "0xf" },
    { "inttooct 8", Ok, "10" },
    { "inttooct 0o17", Ok, "17" },
    { "inttooct 8 9", Stop, nullptr },
    { "inttobin 5", Ok, "0b101" },
    { "inttobin 0", Ok, "0b0" },
    { "inttobin 5 -noprefix", Ok, "101" },
    { "inttobin 5 -full -noprefix", Ok, "0000000000000000000000000000000000000000000000000000000000000101" },
    { "bintoint 0b101", Ok, "5" },
    { "bintoint 101", Ok, "5" },
    { "bintoint 12", Ok, "0" },
    { "octtoint 17", Ok, "15" },
    { "octtoint 0o17", Ok, "15" },
    { "tohex AB", Ok, "4142" },
    { "tohex ABC 2", Ok, "4142" },
    { "set r keep; tohex ABC 0", Ok, "keep" },
    { "fromhex 4142", Ok, "AB" },
    { "fromhex 0x414", Ok, "A" },
    { "set r keep; fromhex 4", Error, "keep" },
    { "convbase ff 16", Ok, "255" },
    { "convbase 101 2", Ok, "5" },
    { "convbase 0x1F 16", Ok, "31" },
    { "convbase 129 2", Ok, "0" },
    { "convbase 12 17", Error, nullptr, "convbase: Base 2 to 16 only" },
    { "baseconv 255 16", Ok, "ff" },
    { "baseconv 255 16 -ucase", Ok, "FF" },
    { "baseconv 0 2", Ok, "" },
    { "baseconv -1 16", Ok, "ffffffffffffffff" },
    { "baseconv 5 1", Error, nullptr, "baseconv: Base 2 to 16 only" },
    { "cvn [mkn 12.5]", Ok, "12.5" },
    { "cvn [mkn {-1,2 3}]", Ok, "-1,2 3" },
    { "cvn [mkn 12x5]", Ok, "12" },
    { "cvn [mkn {1 2}]", Ok, "1 2" }, // a space packs and unpacks in either half
    { "cmp hello HEL 1", Ok, "1" },
    { "cmp hello llo 3", Ok, "1" },
    { "cmp hello xyz 1", Ok, "0" },
    { "cmp hello hel 1 0", Ok, "0" },
    { "cmp hello hel -5", Ok, "1" },
    { "cmp he hello 1", Ok, "1" }, // only the shorter length is compared
    { "set s abcdef; cmp s c 3", Ok, "1" }, // a variable's value is the base text
    { "cmp hello", Stop, nullptr },
};

TEST(Numeric, Bases) { run_cases(std::begin(kBases), std::end(kBases)); }

TEST(Numeric, PackedBytes)
{
    TestInterp t;
    ASSERT_EQ(t.eval("mkn 1.5"), Ok);
    EXPECT_EQ(t.result(), std::string("\x2e\x60", 2)); // 2 and 14, then 6 and an empty half
}

TEST(Numeric, RandomDraws)
{
    TestInterp t;
    // Two hundred draws with the larger bound given first must all land in 1 to 9.
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(t.eval("rnd 9 1"), Ok);
        int value = std::stoi(t.result());
        EXPECT_GE(value, 1);
        EXPECT_LE(value, 9);
    }
    ASSERT_EQ(t.eval("rnd 5 5"), Ok);
    EXPECT_EQ(t.result(), "5");
    // Only success is checked; the span between these two extremes does not fit in a signed 32-bit
    // int.
    ASSERT_EQ(t.eval("rnd -2147483648 2147483647"), Ok); // the whole 32-bit range
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(t.eval("rnd 1"), Stop);
    ::testing::internal::GetCapturedStdout();

    std::string previous;
    // rndseq 1 2 must never give the same text twice in a row; previous starts empty so the first
    // call cannot match it.
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(t.eval("rndseq 1 2"), Ok);
        EXPECT_NE(t.result(), previous);
        previous = t.result();
    }
    // srand sets no result of its own, so the earlier result stays.
    EXPECT_EQ(t.eval("set r keep; srand 7"), Ok);
    EXPECT_EQ(t.result(), "keep");
}

// random_seed and random_next follow the 32-bit Mersenne Twister: 5489 is its standard default
// seed, and these are its first two outputs.
TEST(Numeric, TwisterFollowsThePublishedSequence)
{
    random_seed(5489);
    EXPECT_EQ(random_next(), 3499211612U);
    EXPECT_EQ(random_next(), 581869302U);
    random_seed(1);
    // random_in_range(0, 9) is pinned to the first output for seed 1 taken modulo 10, so the range
    // is reduced by remainder.
    EXPECT_EQ(random_in_range(0, 9), static_cast<int>(1791095845U % 10));
}

} // namespace

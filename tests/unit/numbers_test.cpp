// The shared number rules: readers, numeric tests, and number-to-text formats.
#include "core/numbers.h"

#include <gtest/gtest.h>
#include <bit>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace {

using namespace std::literals;
using kesta::NumberText;

constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();

struct IntCase {
    std::string_view text;
    std::int64_t value;
};

TEST(NumberRules, Atol64)
{
    const IntCase cases[] = {
        { "42", 42 },
        { "  \t\n\r\v\f-17xyz", -17 },
        { "+8", 8 },
        { "", 0 },
        { "abc", 0 },
        { "- 5", 0 },
        { "0x10", 0 },
        { "0123", 123 },
        { "1e5", 1 },
        { "9223372036854775807", kMax64 },
        { "-9223372036854775808", kMin64 },
        { "9223372036854775808", kMin64 }, // wraps
        { "18446744073709551617", 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(kesta::atol64(c.text), c.value) << c.text;
}

TEST(NumberRules, Checked)
{
    struct CheckedCase {
        std::string_view text;
        std::int64_t low, high;
        std::int64_t value;
        bool ok;
    };
    const CheckedCase cases[] = {
        { " -17xyz", kMin64, kMax64, -17, true },
        { "", kMin64, kMax64, 0, true },
        { "9223372036854775807", kMin64, kMax64, kMax64, true },
        { "-9223372036854775808", kMin64, kMax64, kMin64, true },
        { "9223372036854775808", kMin64, kMax64, kMax64, false }, // refused, not wrapped
        { "-9223372036854775809", kMin64, kMax64, kMin64, false },
        { "18446744073709551617", kMin64, kMax64, kMax64, false },
        { "99999999999999999999999999", kMin64, kMax64, kMax64, false },
        { "-99999999999999999999999999", kMin64, kMax64, kMin64, false },
        { "32768", 1, 32767, 32767, false },
        { "0", 1, 32767, 1, false },
        { "32767", 1, 32767, 32767, true },
    };
    for (const auto& c : cases) {
        kesta::CheckedInteger number = kesta::read_checked(c.text, c.low, c.high);
        EXPECT_EQ(number.value, c.value) << c.text;
        EXPECT_EQ(number.ok, c.ok) << c.text;
    }
}

TEST(NumberRules, Atol32)
{
    const IntCase cases[] = {
        { "2147483647", 2147483647 },
        { "2147483648", -2147483648LL },
        { "-2147483648", -2147483648LL },
        { "4294967297", 1 },
        { " 12ab", 12 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(kesta::atol32(c.text), c.value) << c.text;
}

TEST(NumberRules, Atof)
{
    struct {
        std::string_view text;
        double value;
    } const cases[] = {
        { "1.5", 1.5 },
        { " -2.25abc", -2.25 },
        { ".5", 0.5 },
        { "3.", 3.0 },
        { "1e3", 1000.0 },
        { "1E-2", 0.01 },
        { "1e", 1.0 },
        { "1e+", 1.0 },
        { "", 0.0 },
        { ".", 0.0 },
        { "abc", 0.0 },
        { "0x10", 0.0 }, // no hexadecimal floats
        { "inf", 0.0 },
        { "nan", 0.0 },
        { "+7", 7.0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(kesta::atof_rules(c.text), c.value) << c.text;
    EXPECT_TRUE(std::isinf(kesta::atof_rules("1e999")));
    EXPECT_EQ(kesta::atof_rules("1e-999"), 0.0);
}

TEST(NumberRules, Prefixed)
{
    struct {
        std::string_view text;
        std::int64_t value;
        bool ok;
        bool prefixed;
    } const cases[] = {
        { "0x1f", 31, true, true },
        { "0X1F", 31, true, true },
        { "&h10", 16, true, true },
        { "&H10", 16, true, true },
        { "0b101", 5, true, true },
        { "&B11", 3, true, true },
        { "0o17", 15, true, true },
        { "0O17", 15, true, true },
        { "0123", 123, true, false },
        { "-12", -12, true, false },
        { " 7", 7, true, false }, // atol skips the blanks
        { "abc", 0, true, false },
        { "&x1", 0, false, false },
        { "&", 0, false, false },
        { "0x", 0, true, true },
        { "0xffffffffffffffff", -1, true, true },
        { "0x10000000000000000", 0, true, true }, // 17 digits
        { "0x1fz", 31, true, true }, // reading stops at the first other byte
        { "0b102", 0, true, true }, // any other byte spoils a binary text
        { "0o19", 1, true, true },
        { "1.9", 1, true, false },
    };
    for (const auto& c : cases) {
        auto read = kesta::read_prefixed(c.text);
        EXPECT_EQ(read.value, c.value) << c.text;
        EXPECT_EQ(read.ok, c.ok) << c.text;
        EXPECT_EQ(read.prefixed, c.prefixed) << c.text;
    }
    EXPECT_EQ(kesta::read_prefixed_integer("&q"), 0);
}

TEST(NumberRules, PlainDecimal)
{
    struct {
        const char* text;
        bool plain;
        std::int64_t value;
    } const cases[] = {
        { "0", true, 0 },
        { "-42", true, -42 },
        { "+7", true, 7 },
        { "0123", true, 123 },
        { "999999999999999999", true, 999999999999999999 },
        { "9999999999999999999", false, 0 }, // 19 digits go the long way
        { "", false, 0 },
        { "-", false, 0 },
        { " 1", false, 0 },
        { "1 ", false, 0 },
        { "1.0", false, 0 },
        { "0x1", false, 0 },
    };
    for (const auto& c : cases) {
        std::int64_t value = 0;
        EXPECT_EQ(kesta::read_plain_decimal(c.text, value), c.plain) << c.text;
        if (c.plain) {
            EXPECT_EQ(value, c.value) << c.text;
            EXPECT_EQ(value, kesta::read_prefixed_integer(c.text)) << c.text;
        }
    }
}

// The std::string reader reads eight bytes at once; it must answer as the NUL-terminated one,
// for texts in place and on the heap, with every byte around the digit range and inner NULs.
TEST(NumberRules, PlainStringReaderAnswersAsTheTextReader)
{
    std::vector<std::string> texts = { "", "0", "7", "12345678", "99999999", "00000000", "123456789",
        "-5", "+5", "-12345678", "12a", "1 ", " 1", ":", "/", "1:", "9/", "0x1", "1.5",
        std::string("12\0" "3", 4), std::string("\0" "1", 2), std::string("1234567\0", 8) };
    std::mt19937 random(7);
    const char alphabet[] = "0123456789/:+- \x80\xff";
    for (int i = 0; i < 20000; ++i) {
        std::string text(random() % 11, '0');
        for (char& c : text)
            c = random() % 4 ? static_cast<char>('0' + random() % 10) : alphabet[random() % (sizeof alphabet - 1)];
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        for (bool on_heap : { false, true }) {
            std::string held;
            if (on_heap)
                held.reserve(64);
            held = text;
            std::int64_t expected = -1;
            std::int64_t value = -1;
            bool plain = kesta::read_plain_decimal(held.c_str(), expected);
            EXPECT_EQ(kesta::read_plain_string(held, value), plain) << text;
            if (plain) {
                EXPECT_EQ(value, expected) << text;
            }
        }
    }
}

// Long texts read again are answered from memory: every answer is the one a first reading gives,
// also for texts that differ only in their middle, and for both readers on one text.
TEST(NumberRules, RepeatedReadingsAnswerAsTheFirst)
{
    std::vector<std::string> texts = { "1234567.8901234567", "1234567.8911234567", "1234567.8901234568",
        "12345678", "-1234567.5", "1234567.", ".12345678", "1e100000", "123456789012345678901234",
        "1234567890123456789012345", "  12345.678", "12345.678abc", "0.000000000000001" };
    std::mt19937 random(11);
    for (int i = 0; i < 2000; ++i) {
        std::string text = std::to_string(random() % 100000) + "." + std::to_string(random());
        texts.push_back(random() % 2 ? "-" + text : text);
    }
    std::vector<double> atof_first;
    std::vector<std::pair<bool, double>> literal_first;
    for (const std::string& text : texts) {
        atof_first.push_back(kesta::atof_rules(text));
        double value = 0.0;
        bool ok = kesta::read_float_literal(text.c_str(), value);
        literal_first.emplace_back(ok, value);
    }
    for (int round = 0; round < 3; ++round) {
        for (size_t i = 0; i < texts.size(); ++i) {
            size_t k = round == 1 ? texts.size() - 1 - i : i; // in another order too
            const std::string& text = texts[k];
            double value = -1.0;
            EXPECT_EQ(kesta::read_float_literal(text.c_str(), value), literal_first[k].first) << text;
            if (literal_first[k].first) {
                EXPECT_EQ(value, literal_first[k].second) << text;
            }
            EXPECT_EQ(kesta::atof_rules(text), atof_first[k]) << text;
            EXPECT_EQ(kesta::atof_rules(text), std::strtod(text.c_str(), nullptr)) << text;
        }
    }
}

TEST(NumberRules, NarrowHexVariant)
{
    const IntCase cases[] = {
        { "0xffffffff", -1 }, // sign-extended
        { "0x7fffffff", 2147483647 },
        { "&h80000000", -2147483648LL },
        { "0x100000000", 0 }, // more than 8 digits
        { "0o17", 15 },
        { "0O17", 0 }, // upper-case O is not a prefix here
        { "0b11", 3 },
        { "99", 99 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(kesta::read_prefixed_narrow_hex(c.text).value, c.value) << c.text;
    EXPECT_FALSE(kesta::read_prefixed_narrow_hex("&z").ok);
}

TEST(NumberRules, BaseReaders)
{
    EXPECT_EQ(kesta::read_hex(" \t0xff"), 255);
    EXPECT_EQ(kesta::read_hex("ff"), 255);
    EXPECT_EQ(kesta::read_hex("8000000000000000"), kMin64);
    EXPECT_EQ(kesta::read_binary(""), 0);
    EXPECT_EQ(kesta::read_binary("0b"), 0);
    EXPECT_EQ(kesta::read_binary("1111"), 15);
    EXPECT_EQ(kesta::read_binary(std::string(64, '1')), -1);
    EXPECT_EQ(kesta::read_octal("  777"), 511);
    EXPECT_EQ(kesta::read_octal("0o"), 0);
    EXPECT_EQ(kesta::read_octal("x"), 0);
    EXPECT_EQ(kesta::read_octal("1777777777777777777777"), -1); // 22 digits: the top one loses bits
}

struct TestCase {
    std::string_view text;
    bool passes;
};

TEST(NumericTests, FloatLiteral)
{
    const TestCase cases[] = {
        { "1.5", true },
        { "-.5", true },
        { "3.", true },
        { "+0.0", true },
        { "1", false },
        { "1e5", false },
        { "1.2.3", false },
        { ".", false },
        { "-.", false },
        { " 1.5", false },
        { "1.5 ", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(kesta::is_float_literal(c.text), c.passes) << c.text;
    EXPECT_TRUE(kesta::starts_float_literal("2.5"));
    EXPECT_FALSE(kesta::starts_float_literal(""));
}

TEST(NumericTests, Strict)
{
    const TestCase cases[] = {
        { "12", true },
        { "  -1.5", true },
        { "+.5", true },
        { "5.", true },
        { "", false },
        { "  ", false },
        { "-", false },
        { "+-1", false },
        { "1-", false },
        { "1.2.3", false },
        { ".", false },
        { "1 ", false },
        { "0x10", false },
        { "abc", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(kesta::is_strict_numeric(c.text), c.passes) << c.text;
}

TEST(NumericTests, Loose)
{
    const TestCase cases[] = {
        { "", true },
        { "1-2", true },
        { "+-", true },
        { "1.2.3", false }, // two points after the first byte
        { ".1.", true },
        { "..1", true }, // the first byte's point is not counted
        { "1.5", true },
        { "abc", false },
        { "1 ", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(kesta::is_loose_numeric(c.text), c.passes) << c.text;
}

TEST(NumericTests, Integer)
{
    const TestCase cases[] = {
        { "0", true },
        { " \t-12", true },
        { "+3", true },
        { "", false },
        { "-", false },
        { "1.0", false },
        { "1 ", false },
        { "1-", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(kesta::is_integer_text(c.text), c.passes) << c.text;
}

TEST(NumericTests, HexLiteral)
{
    const TestCase cases[] = {
        { "0x1F", true },
        { "0xff", true },
        { "0x", false },
        { "0X1F", false },
        { "0x1g", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(kesta::is_hex_literal(c.text), c.passes) << c.text;
}

TEST(NumericTests, Classifier)
{
    struct {
        std::string_view text;
        int kind;
    } const cases[] = {
        { "10", 1 },
        { "10.0", 2 },
        { ".5", 2 },
        { "-.5", 2 },
        { "1.", 2 },
        { "1.2.3", 1 },
        { "0x19", 1 },
        { "0x1F", 0 },
        { "0b101", 1 },
        { "2r101", 1 },
        { "0x", 0 },
        { "  7", 1 },
        { "7 ", 0 },
        { "", 0 },
        { "-", 0 },
        { ".", 0 },
        { "abc", 0 },
        { "{}", 0 },
        { "1e5", 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(kesta::classify_number(c.text), c.kind) << c.text;
}

TEST(NumberText, Integers)
{
    EXPECT_EQ(kesta::format_int(0).view(), "0");
    EXPECT_EQ(kesta::format_int(kMin64).view(), "-9223372036854775808");
    EXPECT_EQ(kesta::format_int(kMax64).view(), "9223372036854775807");
    EXPECT_EQ(kesta::format_uint(std::numeric_limits<std::uint64_t>::max()).view(), "18446744073709551615");
}

TEST(NumberText, Floats)
{
    struct {
        double value;
        int decimals;
        std::string_view text;
    } const cases[] = {
        { 3.5, 15, "3.500000000000000" }, { 1.4142135623730951, 15, "1.414213562373095" },
        { 2.5, 6, "2.500000" }, { -0.0, 6, "-0.000000" }, { 2.5, 0, "2" }, // halves to even, as printf
        { 3.5, 0, "4" }, { 1e20, 15, "100000000000000000000.000000000000000" },
        { 1e30, 15, "1000000000000000019884624838656.000000000" }, // cut to 41 characters
    };
    for (const auto& c : cases)
        EXPECT_EQ(kesta::format_fixed(c.value, c.decimals).view(), c.text) << c.text;
    EXPECT_EQ(kesta::format_fixed(1e300, 15).view().size(), NumberText::kCapacity);
    EXPECT_EQ(kesta::format_fixed(1.0, 400).view(), "1." + std::string(39, '0'));
}

// The fixed format and the float reader have short paths for common values; both must agree
// with the general library conversions on every input, ties and tiny values included.
TEST(NumberText, FixedAndReaderAgreeWithLibrary)
{
    std::mt19937_64 random(12345);
    auto library_fixed = [](double value, int decimals) {
        char buffer[400];
        auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr;
        std::string text(buffer, end);
        return text.substr(0, NumberText::kCapacity);
    };
    std::vector<double> values = { 0.5, 1.5, 2.5, -2.5, 0.125, 0.0625, 1e-300, 5e-324, -5e-324, 4503599627370495.5,
        4503599627370496.0, 0.1, 0.7, 1.0000000000000002, 0.0000000000000005, 0.0000000000000015 };
    for (int k = 0; k < 60000; ++k) {
        std::uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value))
            values.push_back(value);
        // Values of every common size, and short decimals (ties at the last place).
        values.push_back(std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 120) - 110));
        values.push_back(static_cast<double>(random() % 2000001) / 1000.0 - 1000.0);
    }
    size_t declined = 0; // readings of everyday values left to the text
    for (double value : values) {
        for (int decimals = 0; decimals <= 19; ++decimals) {
            kesta::NumberText text = kesta::format_fixed(value, decimals);
            ASSERT_EQ(text.view(), library_fixed(value, decimals)) << value << " " << decimals;
            // The reading that comes with a text is what reading the text gives.
            if (text.has_reading) {
                ASSERT_EQ(text.reading(), std::strtod(std::string(text.view()).c_str(), nullptr)) << text.view();
            }
            // Worked out without the text, the reading is the same number, sign of zero included.
            double reading = 0.0;
            if (kesta::fixed_reading(value, decimals, reading)) {
                double read = std::strtod(std::string(text.view()).c_str(), nullptr);
                ASSERT_EQ(std::bit_cast<std::uint64_t>(reading), std::bit_cast<std::uint64_t>(read)) << text.view();
            } else if (decimals == 15 && std::fabs(value) < 1e3) {
                ++declined;
            }
        }
    }

    EXPECT_LT(declined, values.size() / 100);

    for (int k = 0; k < 60000; ++k) {
        std::string text = std::to_string(random() % 100000000);
        size_t point = random() % (text.size() + 1);
        text.insert(point, ".");
        if (k % 3 == 0)
            text.insert(0, "-");
        if (k % 5 == 0)
            text += std::to_string(random() % 1000000); // longer than the short path takes
        double expected = std::strtod(text.c_str(), nullptr);
        if (text == "." || text == "-.")
            expected = 0.0;
        ASSERT_EQ(kesta::atof_rules(text), expected) << text;
    }
}

// Long mantissas (up to 19 digits, past 2^53) are read through extended precision when that is
// exact; the library's correctly rounded reader is the reference, including the exact halfway
// cases, where the short way must step aside.
TEST(NumberText, LongDecimalsReadAsTheLibraryReads)
{
    std::mt19937_64 random(777);
    std::vector<std::string> texts = { "9007199254740993", "9007199254740995", "18014398509481985",
        "9007199254740993.0", "900719925474099.3", "4611686018427387905", "18446744073709551615",
        "1.0000000000000001110223024625156540", "0.30000000000000004", "2.2250738585072014" };
    for (int k = 0; k < 200000; ++k) {
        std::string text = std::to_string(random() % 10000000000000000000ULL);
        if (k % 2 == 0)
            text.insert(random() % (text.size() + 1), ".");
        if (k % 7 == 0)
            text.insert(0, "-");
        texts.push_back(text);
        // The texts the float operators write and read back.
        double value = std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 70) - 60);
        texts.emplace_back(kesta::format_fixed(k % 3 ? value : -value, 15).view());
    }
    for (const std::string& text : texts) {
        double expected = std::strtod(text.c_str(), nullptr);
        ASSERT_EQ(kesta::atof_rules(text), expected) << text;
        double literal = 0.0;
        bool is_literal = kesta::read_float_literal(text.c_str(), literal);
        ASSERT_EQ(is_literal, kesta::starts_float_literal(text)) << text;
        if (is_literal) {
            ASSERT_EQ(literal, expected) << text;
        }
    }
}

TEST(NumberText, FloatLiteralReaderTakesWhatTheOperatorsTake)
{
    for (const char* text : { "1.5", "-.5", "+3.", "12", "1.2.3", "+.", "-", "", "1e5", "1.5e3", " 1.5", "1.5 ",
             "abc", "0x1.8", "00.10", "-0.0" }) {
        double value = 0.0;
        bool is_literal = kesta::read_float_literal(text, value);
        EXPECT_EQ(is_literal, kesta::starts_float_literal(text)) << text;
        if (is_literal) {
            EXPECT_EQ(value, kesta::atof_rules(text)) << text;
        }
    }
}

TEST(NumberText, IntegersAsTheLibraryWritesThem)
{
    std::mt19937_64 random(99);
    std::vector<std::int64_t> values = { 0, 9, 10, 99, 100, 999, 1000, 9999, 10000, 10001, 99999999, 100000000,
        -1, -10, -99, -9999, -10000, -99999999, -100000000, 999999999999999999, 1000000000000000000,
        std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min() };
    for (int k = 0; k < 100000; ++k)
        values.push_back(static_cast<std::int64_t>(random()) >> (random() % 64));
    for (std::int64_t value : values) {
        ASSERT_EQ(kesta::format_int(value).view(), std::to_string(value));
        ASSERT_EQ(kesta::format_uint(static_cast<std::uint64_t>(value)).view(),
            std::to_string(static_cast<std::uint64_t>(value)));
    }
}

TEST(NumberText, NonFinite)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(kesta::format_fixed(inf, 15).view(), "1.#INF00000000000");
    EXPECT_EQ(kesta::format_fixed(-inf, 6).view(), "-1.#INF00");
    EXPECT_EQ(
        kesta::format_fixed(-std::numeric_limits<double>::quiet_NaN(), 15).view(), "-1.#IND00000000000");
}

TEST(NumberText, Exponent)
{
    EXPECT_EQ(kesta::format_exponent(1234.5).view(), "1.234500e+03");
    EXPECT_EQ(kesta::format_exponent(0.0).view(), "0.000000e+00");
    EXPECT_EQ(kesta::format_exponent(-1e-300).view(), "-1.000000e-300");
}

} // namespace

// The format and scan engines: conversions, widths, precisions and flags, bad templates and
// templates that ask for more values than given.

#include "commands/format_engine.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using kesta::format_words;
using kesta::FormatOutcome;
using kesta::scan_text;
using kesta::ScanOutcome;

std::string joined(const std::vector<std::string_view>& words)
{
    std::string text;
    for (auto word : words)
        text.append(text.empty() ? "" : " | ").append(word);
    return text;
}

FormatOutcome run_format(std::vector<std::string_view> words, bool escape = true)
{
    words.insert(words.begin(), "format");
    return format_words(words, escape);
}

struct FormatCase {
    std::vector<std::string_view> words; // template first
    std::string_view expected;
};

const FormatCase kFormatCases[] = {
    // widths, precisions and flags
    { { "%5.2f|%-4d|%03d", "3.14159", "7", "5" }, " 3.14|7   |005" },
    { { "%+d", "5" }, "5" }, // '+' is accepted and dropped
    { { "%.3d", "7" }, "007" },
    { { "%*d", "5", "42" }, "   42" },
    { { "%*d|", "-5", "42" }, "42   |" }, // a negative '*' width left-justifies
    { { "%.*f", "2", "3.14159" }, "3.14" },
    { { "%.*f", "-2", "1.5" }, "1.500000" }, // a negative '*' precision counts as none
    { { "%.f", "2.5" }, "2" },
    { { "%05s", "ab" }, "000ab" },
    { { "%-5s|", "ab" }, "ab   |" },
    { { "%.2s", "abc" }, "ab" },
    { { "%-05d|", "3" }, "3    |" },
    // integers: words are decimal only, 32-bit unless marked 64-bit
    { { "%x", "0x10" }, "0" },
    { { "%d", " 12x" }, "12" },
    { { "%d", "abc" }, "0" },
    { { "%x", "-1" }, "ffffffff" },
    { { "%X", "255" }, "FF" },
    { { "%o", "8" }, "10" },
    { { "%u", "-1" }, "4294967295" },
    { { "%ld", "-3" }, "-3" },
    { { "%d", "4294967297" }, "1" },
    { { "%I64x", "-1" }, "ffffffffffffffff" },
    { { "%i64d", "4294967297" }, "4294967297" },
    { { "%lld", "9223372036854775807" }, "9223372036854775807" },
    { { "%LLu", "-1" }, "18446744073709551615" },
    // characters, floats, strings
    { { "%c", "65" }, "A" },
    { { "%3c|", "66" }, "  B|" },
    { { "[%c]", "0" }, "[]" }, // a NUL ends the converted text
    { { "%e", "12345.678" }, "1.234568e+04" },
    { { "%g", "0.0001" }, "0.0001" },
    { { "%f", "1e3" }, "1000.000000" },
    // other conversion letters show the value's first byte
    { { "%C", "hello" }, "h" },
    { { "%E", "1.5" }, "1" },
    { { "[%5q]", "" }, "[]" },
    // the end of a specifier
    { { "100% done" }, "100" }, // a blank after '%' ends formatting
    { { "x% d", "5" }, "x" },
    { { "abc%" }, "abc" },
    { { "abc%-" }, "abc" },
    { { "50%%" }, "50%" },
    { { "a%5%b", "x" }, "ab" }, // "%5%" outputs nothing and takes no word
    // a lone template is its own first value
    { { "%s" }, "%s" },
    { { "%d" }, "0" },
    { { "" }, "" },
};

TEST(Format, Conversions)
{
    for (const auto& c : kFormatCases) {
        FormatOutcome out = run_format(c.words);
        EXPECT_EQ(out.status, FormatOutcome::Status::Ok) << joined(c.words);
        EXPECT_EQ(out.text, c.expected) << joined(c.words);
    }
}

TEST(Format, EscapesInTemplateAndStringValues)
{
    EXPECT_EQ(run_format({ "a\\tb%s", "x\\ny" }).text, "a\tbx\ny");
    EXPECT_EQ(run_format({ "a\\tb%s", "x\\ny" }, false).text, "a\\tbx\\ny");
    EXPECT_EQ(run_format({ "\\%d", "5" }).text, "5"); // the escape is gone before '%' is seen
}

struct MissingCase {
    std::vector<std::string_view> words;
    long wanted;
    std::string_view partial; // the output built before the failure
};

const MissingCase kMissingCases[] = {
    { { "%d %d", "1" }, 3, "1 " },
    { { "%d %d" }, 2, "0 " },
    { { "ab%d%d", "1" }, 3, "ab1" },
    { { "%*d" }, 2, "" }, // '*' takes the template, the 'd' wants word 2
    { { "%*d", "4" }, 3, "" },
    { { "%d%*d", "1" }, 3, "1" }, // no word for '*': it becomes the conversion
    { { "%d %5%", "1" }, 3, "1 " },
    { { "%d%.*f", "1", "2" }, 4, "1" },
};

TEST(Format, TooFewArguments)
{
    for (const auto& c : kMissingCases) {
        FormatOutcome out = run_format(c.words);
        EXPECT_EQ(out.status, FormatOutcome::Status::MissingArgument) << joined(c.words);
        EXPECT_EQ(out.wanted, c.wanted) << joined(c.words);
        EXPECT_EQ(out.text, c.partial) << joined(c.words);
    }
}

TEST(Format, HugeWidthsAreBounded)
{
    FormatOutcome wide = run_format({ "%5000d", "1" });
    EXPECT_EQ(wide.status, FormatOutcome::Status::Ok);
    EXPECT_EQ(wide.text.size(), kesta::kMaxNumericText); // one numeric conversion is cut
    EXPECT_EQ(run_format({ "%.99999999999f", "1" }).text.size(), kesta::kMaxNumericText);
    EXPECT_EQ(run_format({ "%2000s|", "ab" }).text.size(), 2001u); // strings are never cut
    EXPECT_EQ(run_format({ "%2000000s", "x" }).status, FormatOutcome::Status::WidthTooLarge);
    EXPECT_EQ(run_format({ "%*s", "2147483647", "x" }).status, FormatOutcome::Status::WidthTooLarge);
    EXPECT_EQ(run_format({ "%*s|", "-2147483648", "x" }).status, FormatOutcome::Status::WidthTooLarge);
}

// Random templates over the specifier alphabet never read past the words or crash.
TEST(Format, RandomTemplatesStayInBounds)
{
    const std::string alphabet = "%%%-+0123456789*.lLI6dixXocsefgEGnp% \t\\";
    std::mt19937 random(12345);
    for (int round = 0; round < 20000; ++round) {
        std::string templ;
        size_t length = random() % 12;
        for (size_t i = 0; i < length; ++i)
            templ += alphabet[random() % alphabet.size()];
        std::vector<std::string_view> words { "format", templ };
        size_t extra = random() % 3;
        const std::string_view values[] = { "12", "-7", "abc", "", "99999" };
        for (size_t i = 0; i < extra; ++i)
            words.push_back(values[random() % 5]);
        FormatOutcome out = format_words(words, true);
        if (out.status == FormatOutcome::Status::MissingArgument) {
            EXPECT_EQ(out.wanted, static_cast<long>(words.size())) << templ;
        }
    }
}

// ---------------------------------------------------------------------------------------------

struct ScanCase {
    std::string_view input;
    std::string_view format;
    int variables;
    std::vector<std::string> values;
    std::string_view result;
};

const ScanCase kScanCases[] = {
    { "12 abc", "%d %s", 2, { "12", "abc" }, "2" },
    { "12 abc", "%d %s", 1, { "12" }, "abc" }, // no variable left: the value is the result
    { "  12", "%d", 1, { "12" }, "1" },
    { "-12", "%d", 1, { "-12" }, "1" },
    { "12", "%5d", 1, { "   12" }, "1" }, // formatted back with the specifier
    { "12", "%05d", 1, { "00012" }, "1" },
    { "123456", "%3d", 1, { "123" }, "1" },
    { "99999999999", "%d", 1, { "1215752191" }, "1" }, // 32 bits
    { "99999999999", "%I64d", 1, { "99999999999" }, "1" },
    { "70000", "%hd", 1, { "4464" }, "1" },
    { "x", "%d", 1, {}, "0" }, // nothing read, nothing assigned
    { "A", "%c", 1, { "65" }, "1" },
    { "\xe9", "%c", 1, { "-23" }, "1" },
    { " xy", "%c%c", 2, { "120", "121" }, "2" },
    { "3.14159", "%5f", 1, { "3.141" }, "1" },
    { "3.5", "%f", 1, { "3.500000" }, "1" },
    { "3.5", "%g", 1, { "3.5" }, "1" },
    { "12345.6", "%3f", 1, { "123.000" }, "1" }, // not cut: the point comes at the width
    { "0.1", "%lf", 1, { "0.100000" }, "1" },
    { "1e2x", "%g", 1, { "100" }, "1" },
    { "ff", "%x", 1, { "255" }, "1" },
    { "0x1f", "%x", 1, { "31" }, "1" },
    { "ffffffff", "%x", 1, { "-1" }, "1" },
    { "ffffffff", "%llx", 1, { "4294967295" }, "1" },
    { "017", "%i", 1, { "15" }, "1" },
    { "0x10", "%i", 1, { "16" }, "1" },
    { "-12", "%i", 1, { "-12" }, "1" },
    { "17", "%o", 1, { "15" }, "1" },
    { "1234 5", "%2x %d", 2, { "18", "34" }, "2" }, // %2x moves on by its width
    { "101 7", "%b %d", 2, { "5", "7" }, "2" },
    { "abc def", "%s %s", 2, { "abc", "def" }, "2" },
    { "abc def", "%*s %s", 1, { "def" }, "1" },
    { "abcdef gh", "%3s %s", 2, { "abc", "gh" }, "2" },
    { "x=5", "x=%d", 1, { "5" }, "1" },
    { "y=5", "x=%d", 1, {}, "0" }, // literal mismatches are not errors
    { "ab cd", "%s %n", 2, { "ab", "3" }, "2" },
    { "ab cd", "%s %n", 1, { "ab" }, "2" }, // no variable: the count, not the position
    { "abc", "%%", 0, {}, "0" },
    { "abc", "%q", 0, {}, "0" },
    { "abc", "", 0, {}, "0" },
    { "", "%s", 1, {}, "0" },
};

TEST(Scan, Conversions)
{
    for (const auto& c : kScanCases) {
        ScanOutcome out = scan_text(c.input, c.format, c.variables);
        std::string label = std::string(c.input) + " / " + std::string(c.format);
        EXPECT_EQ(out.status, ScanOutcome::Status::Ok) << label;
        EXPECT_EQ(out.values, c.values) << label;
        EXPECT_EQ(out.result, c.result) << label;
    }
}

struct ScanFailure {
    std::string_view input;
    std::string_view format;
    ScanOutcome::Status status;
    std::string_view specifier;
    std::vector<std::string> values; // kept from before the failure
};

const ScanFailure kScanFailures[] = {
    { "", "%d", ScanOutcome::Status::Exhausted, "%d", {} },
    { "1 2", "%d %d %d", ScanOutcome::Status::Exhausted, "%d", { "1", "2" } },
    { "   ", "%c", ScanOutcome::Status::Exhausted, "%c", {} },
    { "5", "%e", ScanOutcome::Status::Unhandled, "%e", {} },
    { "5", "%3", ScanOutcome::Status::Unhandled, "%3", {} }, // no letter: the last byte is taken
    { "5", "%-3d", ScanOutcome::Status::InvalidSpecifier, "%-3d", {} },
    { "5", "%3.1f", ScanOutcome::Status::InvalidSpecifier, "%3.1f", {} },
    { "5", "%2c", ScanOutcome::Status::InvalidSpecifier, "%2c", {} },
    { "abc", "%[a]s", ScanOutcome::Status::InvalidSpecifier, "%[a]s", {} },
    { "5", "%99999d", ScanOutcome::Status::InvalidSpecifier, "%99999d", {} },
};

TEST(Scan, Failures)
{
    for (const auto& c : kScanFailures) {
        ScanOutcome out = scan_text(c.input, c.format, 5);
        std::string label = std::string(c.input) + " / " + std::string(c.format);
        EXPECT_EQ(out.status, c.status) << label;
        EXPECT_EQ(out.specifier, c.specifier) << label;
        EXPECT_EQ(out.values, c.values) << label;
    }
    EXPECT_EQ(scan_text("5", "%e", 1).letter, 'e');
}

TEST(Scan, RandomTemplatesStayInBounds)
{
    const std::string alphabet = "%%%*-0123456789.lhI6dixXocsefgnbq% \t";
    const std::string inputs[] = { "", " ", "12 ab", "0x", "-", "1.5e", "0x1g 7" };
    std::mt19937 random(54321);
    for (int round = 0; round < 20000; ++round) {
        std::string templ;
        size_t length = random() % 10;
        for (size_t i = 0; i < length; ++i)
            templ += alphabet[random() % alphabet.size()];
        ScanOutcome out = scan_text(inputs[random() % 7], templ, static_cast<int>(random() % 3));
        EXPECT_LE(out.values.size(), 2u) << templ;
    }
}

} // namespace

// Numeric utilities: extremes and statistics, rounding and fractional parts, casts, truth
// values, random numbers, thousands separators, and conversions between bases and packed text.

#include "commands/registry.h"
#include "incw/strings.h"
#include "core/numbers.h"
#include "core/random.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

namespace kesta {

namespace {

using std::int64_t;
using std::uint64_t;

// ASCII letters only; any other byte, including UTF-8 bytes, comes back unchanged.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }

// An exact, case-sensitive match anywhere from argument `from` on, so option words may come in any
// order after the operands.
bool has_word(int argc, char** argv, int from, std::string_view word)
{
    for (int i = from; i < argc; ++i)
        if (word == argv[i])
            return true;
    return false;
}

void set_number(Interp* interp, const NumberText& text) { interp->result.assign(text.data, text.length); }

// The prefixed reader for commands that refuse an unknown '&' text.
bool read_integer_operand(
    Interp* interp, char** argv, int index, PrefixedInteger (*reader)(std::string_view), int64_t& value)
{
    // On a rejected operand, reports "Unknown type" with the command name and returns false; each
    // caller then returns Error straight away.
    PrefixedInteger read = reader(argv[index]);
    if (!read.ok) {
        report_error(interp, "%s: Unknown type %s\n", argv[0], argv[index]);
        return false;
    }
    value = read.value;
    return true;
}

// Halves away from zero at `places` decimals (0 or fewer: whole numbers).
double round_to_places(double x, int places)
{
    // modf gives a fraction with the sign of x, so each sign has its own test: 1.25 at 1 place
    // scales to 12.5, whole 12, fraction 0.5, giving 1.3, and -1.25 gives -1.3. Zero or negative
    // places use scale 1 and round to a whole number.
    if (x == 0.0)
        return 0.0;
    double scale = places > 0 ? std::pow(10.0, places) : 1.0;
    double scaled = x * scale;
    if (!std::isfinite(scaled))
        return x; // already finer than a double holds
    double whole = 0.0;
    double fraction = std::modf(scaled, &whole);
    if (x >= 0.0)
        return (fraction >= 0.5 ? whole + 1.0 : whole) / scale;
    return (fraction <= -0.5 ? whole - 1.0 : whole) / scale;
}

// ---------------------------------------------------------------------------------------------
// Extremes and statistics

int kestaCommandMinMax(Interp* interp, int argc, char** argv, void*)
{
    bool minimum = std::string_view(argv[0]) == "min";
    // Operands are compared as atol64 integers; on a tie the earlier one stays.
    int64_t best = atol64(argv[1]);
    for (int i = 2; i < argc; ++i) {
        int64_t value = atol64(argv[i]);
        if (minimum ? value < best : value > best)
            best = value;
    }
    set_number(interp, format_int(best));
    return Ok;
}

int kestaCommandMean(Interp* interp, int argc, char** argv, void*)
{
    double sum = 0.0;
    for (int i = 1; i < argc; ++i)
        sum += atof_rules(argv[i]);
    // Divides by the number of operands, argc - 1.
    set_number(interp, format_fixed(sum / (argc - 1), kFixed15));
    return Ok;
}

// The middle value; for an even count the lower of the two middle ones.
int kestaCommandMedian(Interp* interp, int argc, char** argv, void*)
{
    std::vector<double> values;
    values.reserve(static_cast<size_t>(argc - 1));
    for (int i = 1; i < argc; ++i)
        values.push_back(atof_rules(argv[i]));
    std::sort(values.begin(), values.end());
    // Four sorted values 1 2 3 4 give position 2, the value 2; five values give position 3, the
    // true middle.
    size_t position = (values.size() + 1) / 2; // ceil(n / 2), counted from 1
    set_number(interp, format_fixed(values[position - 1], kFixed15));
    return Ok;
}

// The most frequent word; among equally frequent ones the first to appear.
int kestaCommandMode(Interp* interp, int argc, char** argv, void*)
{
    // Counts are keyed by the exact text, so "1" and "1.0" are different words.
    std::unordered_map<std::string_view, int> counts;
    for (int i = 1; i < argc; ++i)
        ++counts[argv[i]];
    // Starting at 1 means a word must occur at least twice; the strict test keeps the first word
    // in argument order among equal counts: "a b b a" gives a.
    int best_count = 1;
    const char* best = nullptr;
    for (int i = 1; i < argc; ++i) {
        int count = counts[argv[i]];
        if (count > best_count) {
            best_count = count;
            best = argv[i];
        }
    }
    if (!best)
        return report_error(interp, "%s: Series has no mode\n", argv[0]);
    set_result(interp, best);
    return Ok;
}

// ---------------------------------------------------------------------------------------------
// Conversions of one float

int kestaCommandCeil(Interp* interp, int, char** argv, void*)
{
    double value = std::ceil(atof_rules(argv[1]));
    // The range test keeps the cast defined; NaN fails both comparisons, and it and any value
    // outside int64 give the int64 minimum.
    int64_t whole = (value > -9223372036854775808.0 && value < 9223372036854775808.0)
        ? static_cast<int64_t>(value)
        : std::numeric_limits<int64_t>::min();
    set_number(interp, format_int(whole));
    return Ok;
}

int kestaCommandAtof(Interp* interp, int, char** argv, void*)
{
    set_number(interp, format_fixed(atof_rules(argv[1]), kFixedDefault));
    return Ok;
}

int kestaCommandFtoa(Interp* interp, int, char** argv, void*)
{
    set_number(interp, format_exponent(atof_rules(argv[1])));
    return Ok;
}

// char uchar short ushort long ulong int wide signed unsigned uint float double
int kestaCommandCast(Interp* interp, int, char** argv, void*)
{
    PrefixedInteger read = read_prefixed(argv[1]);
    if (!read.ok)
        return report_error(interp, "%s: Unknown type %s\n", argv[0], argv[1]);
    std::string_view name = argv[0];
    int64_t v = read.value;
    auto u = static_cast<uint64_t>(v);
    // Each narrow type masks the low bits and casts to the signed width to sign-extend: char 200
    // keeps 0xC8 and gives -56, short 70000 keeps 0x1170 and gives 4464. Here long is 32 bits,
    // while int, wide and signed keep all 64.
    if (equal_nocase(name, "char")) {
        set_number(interp, format_int(static_cast<std::int8_t>(u & 0xFF)));
    } else if (equal_nocase(name, "uchar")) {
        set_number(interp, format_int(static_cast<int64_t>(u & 0xFF)));
    } else if (equal_nocase(name, "unsigned") || equal_nocase(name, "uint")) {
        // All 64 bits printed unsigned, so -1 gives 18446744073709551615.
        set_number(interp, format_uint(u));
    } else if (equal_nocase(name, "short")) {
        set_number(interp, format_int(static_cast<std::int16_t>(u & 0xFFFF)));
    } else if (equal_nocase(name, "ushort")) {
        set_number(interp, format_int(static_cast<int64_t>(u & 0xFFFF)));
    } else if (equal_nocase(name, "long")) {
        set_number(interp, format_int(static_cast<std::int32_t>(u & 0xFFFFFFFFU)));
    } else if (equal_nocase(name, "ulong")) {
        set_number(interp, format_uint(u & 0xFFFFFFFFU));
    } else if (equal_nocase(name, "int") || equal_nocase(name, "wide") || equal_nocase(name, "signed")) {
        set_number(interp, format_int(v));
    } else if (equal_nocase(name, "float") || equal_nocase(name, "double")) {
        std::string_view text = argv[1];
        // Prefixed text, or text without a '.', uses the integer already read; only decimal text
        // with a point is read again as a float.
        bool integer_text = read.prefixed || text.find('.') == std::string_view::npos;
        double value = integer_text ? static_cast<double>(v) : atof_rules(text);
        set_number(interp, format_fixed(value, kFixed15));
    } else {
        set_result(interp, argv[1]);
    }
    return Ok;
}

int kestaCommandRound(Interp* interp, int argc, char** argv, void*)
{
    double x = atof_rules(argv[1]);
    // Places are cut to 16 bits; negative places round to a whole number and print with no
    // decimals.
    int places = argc > 2 ? static_cast<std::int16_t>(atol32(argv[2])) : 0;
    set_number(interp, format_fixed(round_to_places(x, places), places < 0 ? 0 : places));
    return Ok;
}

int kestaCommandFmod(Interp* interp, int, char** argv, void*)
{
    double a = std::max(atof_rules(argv[1]), 0.0); // negative operands count as 0
    double b = std::max(atof_rules(argv[2]), 0.0);
    // Operands are clamped first, so a negative divisor also reaches this error.
    if (b == 0.0)
        return report_error(interp, "%s: Division by zero\n", argv[0]);
    set_number(interp, format_fixed(std::fmod(a, b), kFixedDefault));
    return Ok;
}

// The digits of the fractional part: fpart 3.25 gives 2500000000.
int kestaCommandFpart(Interp* interp, int argc, char** argv, void*)
{
    int digits = argc > 2 ? atol32(argv[2]) : 10;
    // Digits are kept in 1 to 10, with 10 the default.
    digits = digits < 1 ? 1 : digits > 9 ? 10 : digits;
    double whole = 0.0;
    double fraction = std::modf(atof_rules(argv[1]), &whole);
    NumberText text = format_fixed(fraction, digits);
    std::string_view view = text.view();
    // The strip order matters: the sign goes, then leading zeros, then one point, so zeros after
    // the point stay. A fraction of 0.05 gives 0500000000, and the sign of a negative input is
    // lost.
    for (char strip : { '-', '0', '.' })
        while (!view.empty() && view.front() == strip)
            view.remove_prefix(1);
    set_result(interp, view);
    return Ok;
}

int kestaCommandFraction(Interp* interp, int, char** argv, void*)
{
    double whole = 0.0;
    double fraction = std::modf(atof_rules(argv[1]), &whole);
    // One handler serves both names: "integral" prints the whole part with no decimals, anything
    // else the fraction.
    if (std::string_view(argv[0]) == "integral")
        set_number(interp, format_fixed(whole, 0));
    else
        set_number(interp, format_fixed(fraction, kFixed15));
    return Ok;
}

// The fractional part as n/d with the smallest denominator up to 10000: vfract 0.75 gives 3/4.
int kestaCommandVfract(Interp* interp, int argc, char** argv, void*)
{
    int digits = argc > 2 ? atol32(argv[2]) : 6;
    // Digits are kept in 1 to 15, with 6 the default; the fraction is rounded to that many places
    // before the exact comparisons below.
    digits = digits < 1 ? 1 : digits > 14 ? 15 : digits;
    std::string_view text = argv[1];
    text = text.substr(0, 255);
    // Signs are dropped because only the fraction's size matters; trailing zeros cannot change a
    // decimal value.
    while (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    while (!text.empty() && text.back() == '0')
        text.remove_suffix(1);
    double whole = 0.0;
    double fraction = round_to_places(std::modf(std::fabs(atof_rules(text)), &whole), digits);
    interp->result.clear();
    // Whole numbers leave an empty result, as does a fraction that rounds up to 1.0.
    if (fraction == 0.0 || fraction >= 1.0)
        return Ok;
    // Denominators rise from 2, so the first exact match has the smallest one: 0.5 tries n = 1
    // with d = 2 and gives 1/2. With no match up to 10000, the argument is echoed unchanged.
    for (int64_t d = 2; d <= 10000; ++d) {
        // Only the numerators next to fraction x d can give the fraction exactly.
        auto nearest = static_cast<int64_t>(std::floor(fraction * static_cast<double>(d)));
        for (int64_t n = std::max<int64_t>(1, nearest - 1); n <= nearest + 1 && n < d; ++n) {
            if (static_cast<double>(n) / static_cast<double>(d) == fraction) {
                // Room for two 64-bit integers of at most 20 characters each and the slash.
                char out[48];
                size_t length = write_int(out, n);
                out[length++] = '/';
                length += write_int(out + length, d);
                interp->result.assign(out, length);
                return Ok;
            }
        }
    }
    set_result(interp, argv[1]);
    return Ok;
}

int kestaCommandFib(Interp* interp, int, char** argv, void*)
{
    std::int32_t n = atol32(argv[1]);
    // Fibonacci number 93 is the largest that fits in 64 unsigned bits, so larger n is an error;
    // negative n gives 0.
    if (n > 93)
        return report_error(interp, "%s: %li Overflow\n", argv[0], static_cast<long>(n));
    if (n < 0)
        n = 0;
    uint64_t a = 0;
    uint64_t b = 1;
    // After n steps a holds Fibonacci number n (n = 1 gives 1); for n = 93, b wraps in unsigned
    // arithmetic but is never read.
    for (std::int32_t i = 0; i < n; ++i) {
        uint64_t next = a + b;
        a = b;
        b = next;
    }
    // fib 93 only fits unsigned: written so rather than as a negative number.
    set_number(interp, n == 93 ? format_uint(a) : format_int(static_cast<int64_t>(a)));
    return Ok;
}

// ---------------------------------------------------------------------------------------------
// Truth values and tests

// bool true false: "true"/"false" words give 1/0; a number gives the word true or false.
// sbool: 0 or -1.
int kestaCommandBool(Interp* interp, int argc, char** argv, void*)
{
    std::string_view name = argv[0];
    if (name == "sbool") {
        if (argc < 2)
            return wrong_args(interp, argc, argv);
        // Any nonzero value gives -1, zero gives 0.
        set_result(interp, atol32(argv[1]) == 0 ? "0" : "-1");
        return Ok;
    }
    // With no argument the command name is the word, so bare "true" gives 1, bare "false" gives 0
    // and bare "bool" gives "false". "bool TRUE" gives 1 and "true 5" gives "true".
    std::string_view word = argc > 1 ? std::string_view(argv[1]) : name;
    if (equal_nocase(word, "true"))
        set_result(interp, "1");
    else if (equal_nocase(word, "false"))
        set_result(interp, "0");
    else if (argc < 2 || atol32(argv[1]) == 0)
        set_result(interp, "false");
    else
        set_result(interp, "true");
    return Ok;
}

int kestaCommandIsNumeric(Interp* interp, int, char** argv, void*)
{
    std::string_view text = argv[1];
    // The empty text is refused before is_loose_numeric is asked.
    set_result_bool(interp, !text.empty() && is_loose_numeric(text));
    return Ok;
}

// is_mod a b ?script?: whether b divides a; with a script, runs it when it does and gives its code.
int kestaCommandIsMod(Interp* interp, int argc, char** argv, void*)
{
    int64_t a = atol64(argv[1]);
    int64_t b = atol64(argv[2]);
    // A divisor of -1 is taken as dividing without computing a % -1, which overflows for the int64
    // minimum.
    bool divides = b != 0 && (b == -1 || a % b == 0);
    if (argc < 4) {
        set_result_bool(interp, divides);
        return Ok;
    }
    // With a script, a zero divisor returns Ok and leaves the result as it was, and a non-divisor
    // gives 0 without running the script.
    if (b == 0)
        return Ok;
    if (!divides) {
        set_result(interp, "0");
        return Ok;
    }
    std::string script = argv[3];
    // The script's return code becomes the result, while the command itself still returns Ok.
    int code = hadroEval(interp, script);
    set_result_int(interp, code);
    return Ok;
}

int kestaCommandInrange(Interp* interp, int argc, char** argv, void*)
{
    int64_t value = atol64(argv[1]);
    // The target is read with atol32 and the value with atol64.
    int64_t target = atol32(argv[2]);
    double percent = argc > 3 ? atof_rules(argv[3]) : 10.0;
    if (percent < 0.0)
        percent = 0.0;
    // The margin is the percentage of the target, truncated toward zero: inrange 95 100 gives
    // margin 10 and range 90 to 110, so 1. A negative percentage becomes 0, leaving an exact match
    // only, and an out-of-range product gives margin 0.
    double product = static_cast<double>(target) * percent * 0.01;
    int64_t margin = (product > -9223372036854775808.0 && product < 9223372036854775808.0)
        ? static_cast<int64_t>(product)
        : 0;
    if (margin < 0)
        margin = -margin; // a negative target still gives a range around it
    set_result_bool(interp, value >= target - margin && value <= target + margin);
    return Ok;
}

// comma 1234567.5 gives 1,234,567.5: the integer digits grouped in threes; a sign and
// anything after the digits are kept as they are.
int kestaCommandComma(Interp* interp, int argc, char** argv, void*)
{
    std::string_view text = argv[1];
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // The separator is the first byte of the third argument; an empty argument puts no separator
    // at all.
    std::string_view separator = argc > 2 ? std::string_view(argv[2]).substr(0, 1) : std::string_view(",");
    std::string out;
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        out += text[i++];
    size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    for (size_t j = start; j < i; ++j) {
        // A separator goes before each digit whose remaining digit count, i - j, is a multiple of
        // 3: 1234567 gets one before 2 (6 left) and one before 5 (3 left).
        if (j > start && (i - j) % 3 == 0)
            out.append(separator);
        out += text[j];
    }
    out.append(text.substr(i));
    // The result is cut to 255 bytes.
    if (out.size() > 255)
        out.resize(255);
    set_result(interp, out);
    return Ok;
}

// bit invert value ?-8? ?-16? ?-32? ?-64?: the low bits in reverse order.
int kestaCommandBit(Interp* interp, int argc, char** argv, void*)
{
    // Any word other than "invert" returns Error without report_error.
    if (std::string_view(argv[1]) != "invert")
        return Error;
    int64_t value = 0;
    if (!read_integer_operand(interp, argv, 2, read_prefixed, value))
        return Error;
    int width = 64;
    // The last width option wins and unknown words are ignored.
    for (int i = 3; i < argc; ++i) {
        std::string_view word = argv[i];
        if (word == "-8")
            width = 8;
        else if (word == "-16")
            width = 16;
        else if (word == "-32")
            width = 32;
        else if (word == "-64")
            width = 64;
    }
    auto bits = static_cast<uint64_t>(value);
    uint64_t reversed = 0;
    // Bit i moves to width - 1 - i, and bits above the width are dropped: bit invert 1 -8 gives
    // 128.
    for (int i = 0; i < width; ++i)
        if (bits & (uint64_t { 1 } << i))
            reversed |= uint64_t { 1 } << (width - 1 - i);
    set_number(interp, format_uint(reversed));
    return Ok;
}

// ---------------------------------------------------------------------------------------------
// Random numbers

int kestaCommandSrand(Interp* interp, int argc, char** argv, void*)
{
    (void)interp;
    // With no argument the seed is 0.
    runtime_srand(static_cast<std::uint32_t>(argc > 1 ? atol32(argv[1]) : 0));
    return Ok;
}

int kestaCommandRnd(Interp* interp, int, char** argv, void*)
{
    std::int32_t lo = atol32(argv[1]);
    std::int32_t hi = atol32(argv[2]);
    bool fresh = std::string_view(argv[0]) == "rndseq";
    // rndseq draws through random_in_range_fresh and rnd through random_in_range.
    set_number(interp, format_int(fresh ? random_in_range_fresh(lo, hi) : random_in_range(lo, hi)));
    return Ok;
}

// ---------------------------------------------------------------------------------------------
// Bases

int kestaCommandHexToInt(Interp* interp, int, char** argv, void*)
{
    int64_t value = read_hex(argv[1]);
    // Negative readings are printed as 0.
    set_number(interp, format_int(value < 0 ? 0 : value));
    return Ok;
}

// Digits of an unsigned value in base 2 to 16, most significant first; "" for 0.
size_t write_digits(char* out, uint64_t value, unsigned base, bool upper_case)
{
    // Precondition: base from 2 to 16, and out has room for 64 characters, the binary length of
    // the largest value. Digits are produced least significant first, then copied reversed.
    const char* alphabet = upper_case ? "0123456789ABCDEF" : "0123456789abcdef";
    char reversed[64];
    size_t length = 0;
    for (; value; value /= base)
        reversed[length++] = alphabet[value % base];
    for (size_t i = 0; i < length; ++i)
        out[i] = reversed[length - 1 - i];
    return length;
}

int kestaCommandIntToHex(Interp* interp, int argc, char** argv, void*)
{
    int64_t value = 0;
    if (!read_integer_operand(interp, argv, 1, read_prefixed_narrow_hex, value))
        return Error;
    // "-full" pads to 16 digits, which with "0x" fits the 24-byte buffer. inttohex 255 gives 0xff,
    // or 0x00000000000000ff with -full; negative values print as 64-bit two's complement, so -1
    // gives ffffffffffffffff.
    bool prefix = !has_word(argc, argv, 2, "-noprefix");
    bool full = has_word(argc, argv, 2, "-full");
    char out[24];
    size_t length = 0;
    if (prefix) {
        out[length++] = '0';
        out[length++] = 'x';
    }
    char digits[16];
    size_t count = write_digits(digits, static_cast<uint64_t>(value), 16, false);
    if (count == 0)
        digits[count++] = '0';
    for (size_t pad = count; full && pad < 16; ++pad)
        out[length++] = '0';
    for (size_t i = 0; i < count; ++i)
        out[length++] = digits[i];
    interp->result.assign(out, length);
    return Ok;
}

int kestaCommandIntToOct(Interp* interp, int, char** argv, void*)
{
    int64_t value = 0;
    if (!read_integer_operand(interp, argv, 1, read_prefixed_narrow_hex, value))
        return Error;
    char out[24];
    // A 64-bit value needs at most 22 octal digits, which fits the 24 bytes.
    size_t length = write_digits(out, static_cast<uint64_t>(value), 8, false);
    if (length == 0)
        out[length++] = '0';
    interp->result.assign(out, length);
    return Ok;
}

int kestaCommandIntToBin(Interp* interp, int argc, char** argv, void*)
{
    int64_t value = 0;
    if (!read_integer_operand(interp, argv, 1, read_prefixed_narrow_hex, value))
        return Error;
    bool prefix = !has_word(argc, argv, 2, "-noprefix");
    bool full = has_word(argc, argv, 2, "-full");
    char out[72];
    size_t length = 0;
    if (prefix) {
        out[length++] = '0';
        out[length++] = 'b';
    }
    char digits[64];
    size_t count = write_digits(digits, static_cast<uint64_t>(value), 2, false);
    if (count == 0)
        digits[count++] = '0';
    // "-full" pads to 64 digits; "0b" and 64 digits fit the 72-byte buffer.
    for (size_t pad = count; full && pad < 64; ++pad)
        out[length++] = '0';
    for (size_t i = 0; i < count; ++i)
        out[length++] = digits[i];
    interp->result.assign(out, length);
    return Ok;
}

int kestaCommandBinToInt(Interp* interp, int, char** argv, void*)
{
    std::string_view text = argv[1];
    // An optional 0b or 0B prefix is skipped, and the value is printed unsigned.
    if (text.size() >= 2 && text[0] == '0' && lower(text[1]) == 'b')
        text.remove_prefix(2);
    set_number(interp, format_uint(static_cast<uint64_t>(read_binary(text))));
    return Ok;
}

int kestaCommandOctToInt(Interp* interp, int, char** argv, void*)
{
    set_number(interp, format_int(read_octal(argv[1])));
    return Ok;
}

// Two lower-case hexadecimal digits for each of the first `length` bytes.
int kestaCommandToHex(Interp* interp, int argc, char** argv, void*)
{
    std::string_view text = argv[1];
    if (argc > 2) {
        std::int32_t length = atol32(argv[2]);
        // "AB" gives 4142; a length limit keeps only that many leading bytes.
        if (length <= 0)
            return Ok; // nothing to encode: the result stays as it was
        text = text.substr(0, static_cast<size_t>(length));
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        out += kDigits[byte >> 4];
        out += kDigits[byte & 15];
    }
    set_result(interp, out);
    return Ok;
}

// Each pair of hexadecimal digits becomes one byte; decoding stops at a pair that is not one.
int kestaCommandFromHex(Interp* interp, int, char** argv, void*)
{
    std::string_view text = argv[1];
    if (text.size() >= 2 && text[0] == '0' && lower(text[1]) == 'x')
        text.remove_prefix(2);
    // Fewer than two digits after the prefix return Error without report_error; an odd last digit
    // is ignored, so "414" gives the one byte 'A'.
    if (text.size() < 2)
        return Error;
    std::string out;
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        int high = hex_digit_value(text[i]);
        int low = hex_digit_value(text[i + 1]);
        if (high < 0 || low < 0)
            break;
        out += static_cast<char>(high * 16 + low);
    }
    set_result(interp, out);
    return Ok;
}

// convbase text base: reads the digits of "0123456789ABCDEF" from the right; a byte outside the
// alphabet or beyond the base ends the number.
int kestaCommandConvBase(Interp* interp, int, char** argv, void*)
{
    std::int32_t base = atol32(argv[2]);
    if (base < 2 || base > 16)
        return report_error(interp, "%s: Base 2 to 16 only\n", argv[0]);
    // 'X' sits at position 16, beyond every allowed base, so it always ends the number: "0x1F" in
    // base 16 reads F and 1, then stops, giving 31.
    static constexpr std::string_view kAlphabet = "0123456789ABCDEFX";
    std::string_view text = argv[1];
    size_t end = text.size();
    // Trailing bytes outside the alphabet are skipped first: "12h" in base 10 gives 12. 'B' is
    // inside it, so "101b" in base 2 stops at once and gives 0.
    while (end > 0 && kAlphabet.find(upper(text[end - 1])) == std::string_view::npos)
        --end;
    uint64_t value = 0;
    uint64_t place = 1;
    for (size_t i = end; i > 0; --i) {
        size_t position = kAlphabet.find(upper(text[i - 1]));
        // Reading stops at the first invalid byte from the right, so a leading sign or prefix is
        // never read.
        if (position == std::string_view::npos || static_cast<std::int32_t>(position + 1) > base)
            break;
        value += position * place; // wraps in 64 bits
        place *= static_cast<uint64_t>(base);
    }
    set_number(interp, format_int(static_cast<int64_t>(value)));
    return Ok;
}

int kestaCommandBaseConv(Interp* interp, int argc, char** argv, void*)
{
    int64_t value = 0;
    if (!read_integer_operand(interp, argv, 1, read_prefixed, value))
        return Error;
    std::int32_t base = atol32(argv[2]);
    if (base < 2 || base > 16)
        return report_error(interp, "%s: Base 2 to 16 only\n", argv[0]);
    // "-ucase" may follow the base; a value of 0 leaves the result empty, as write_digits writes
    // no digits for it, and negative values are written as unsigned 64-bit.
    char out[64];
    size_t length = write_digits(
        out, static_cast<uint64_t>(value), static_cast<unsigned>(base), has_word(argc, argv, 3, "-ucase"));
    interp->result.assign(out, length);
    return Ok;
}

// mkn packs number text two characters to the byte (digits, "+,-." and space as 4-bit codes);
// cvn unpacks it.
int kestaCommandPackedNumber(Interp* interp, int, char** argv, void*)
{
    std::string_view name = argv[0];
    std::string_view text = argv[1];
    std::string out;
    if (name == "mkn") {
        // Digits code as 1 to 10 and the five symbols as 11 to 15; codes start at 1, so each
        // packed byte has a nonzero high nibble and is never NUL.
        static constexpr std::string_view kSymbols = "+,-. ";
        int pending = -1;
        for (char c : text) {
            int code;
            if (c >= '0' && c <= '9')
                code = c - '0' + 1;
            else if (size_t symbol = kSymbols.find(c); symbol != std::string_view::npos && c != '\0')
                code = static_cast<int>(symbol) + 11;
            else
                break;
            // The first code of each pair takes the high nibble: "12" packs to 0x23. Packing stops
            // at the first byte with no code, and an odd last code gets a zero low nibble.
            if (pending < 0) {
                pending = code;
            } else {
                out += static_cast<char>(pending << 4 | code);
                pending = -1;
            }
        }
        if (pending >= 0)
            out += static_cast<char>(pending << 4);
    } else if (name == "cvn") {
        // Codes 11 to 15 are the same five characters in either half, so that mkn and cvn
        // give back what was packed.
        static constexpr char kSymbols[] = "+,-. ";
        // Nibble 0 decodes to nothing, so the padding of an odd-length mkn disappears: 0x23 gives
        // back "12".
        auto decode = [&](int code) {
            if (code >= 1 && code <= 10)
                out += static_cast<char>('0' + code - 1);
            else if (code >= 11 && code <= 15)
                out += kSymbols[code - 11];
        };
        for (char c : text) {
            auto byte = static_cast<unsigned char>(c);
            decode(byte >> 4);
            decode(byte & 15);
        }
    } else {
        // Reached only by a name that is neither mkn nor cvn.
        return report_error(interp, "Error in: %s %s\n", argv[0], argv[1]);
    }
    set_result(interp, out);
    return Ok;
}

// cmp a b start ?length? ?-nocase?: whether b appears in a (or the variable a) at start.
int kestaCommandCmp(Interp* interp, int argc, char** argv, void*)
{
    if (argc < 4)
        return wrong_args(interp, argc, argv);
    CheckedInteger start = read_checked(argv[3]);
    // The length defaults to 1; below 1 the answer is 0. The error names whichever of start and
    // length failed, start first.
    CheckedInteger length = argc >= 5 ? read_checked(argv[4]) : CheckedInteger { 1, true };
    if (!start.ok || !length.ok)
        return report_error(interp, "%s: Integer '%s' out of range\n", argv[0], start.ok ? argv[4] : argv[3]);
    if (length.value < 1) {
        set_result(interp, "0");
        return Ok;
    }
    std::string_view a = argv[1];
    std::string_view b = argv[2];
    // The count comes from the two argument words, before a itself may be replaced by a variable.
    size_t count = std::min(a.size(), b.size());
    std::string_view base = a;
    // When a variable named by the first argument exists, its value is searched instead of the
    // word.
    if (Var* var = kestaGetVar(interp, argv[1]))
        base = var_value(interp, var);
    // Start counts from 1, and values below 1 mean the beginning; a start past the end leaves
    // nothing, so any compared byte of b mismatches.
    size_t offset = start.value < 1 ? 0 : static_cast<size_t>(start.value - 1);
    base = offset < base.size() ? base.substr(offset) : std::string_view();
    // Case is ignored either way: "-nocase" only says so.
    bool match = true;
    for (size_t i = 0; i < count; ++i) {
        // Bytes past the end of base compare as NUL and cannot match: cmp hello ell 2 searches
        // "ello", compares 3 bytes and gives 1.
        char x = i < base.size() ? lower(base[i]) : '\0';
        if (x != lower(b[i])) {
            match = false;
            break;
        }
    }
    set_result_bool(interp, match);
    return Ok;
}

// Several names share one handler, which branches on argv[0], so a name added here must also be
// one its handler tests for. For example, float and double reach the same branch of
// kestaCommandCast.
const CommandEntry kEntries[] = {
    { "atof", kestaCommandAtof, 2, -1 },
    { "ceil", kestaCommandCeil, 2, -1 },
    { "comma", kestaCommandComma, 2, -1 },
    { "double", kestaCommandCast, 2, -1 },
    { "false", kestaCommandBool },
    { "float", kestaCommandCast, 2, -1 },
    { "is_mod", kestaCommandIsMod, 3, -1 },
    { "max", kestaCommandMinMax, 2, -1 },
    { "min", kestaCommandMinMax, 2, -1 },
    { "rnd", kestaCommandRnd, 3, 3 },
    { "short", kestaCommandCast, 2, -1 },
    { "signed", kestaCommandCast, 2, -1 },
    { "true", kestaCommandBool },
    { "unsigned", kestaCommandCast, 2, -1 },
    { "ftoa", kestaCommandFtoa, 2, -1 },
    { "baseconv", kestaCommandBaseConv, 3, -1 },
    { "bintoint", kestaCommandBinToInt, 2, 2 },
    { "bool", kestaCommandBool },
    { "sbool", kestaCommandBool },
    { "bit", kestaCommandBit, 3, -1 },
    { "char", kestaCommandCast, 2, -1 },
    { "cmp", kestaCommandCmp, 4, -1 },
    { "convbase", kestaCommandConvBase, 3, 3 },
    { "cvn", kestaCommandPackedNumber, 2, -1 },
    { "fib", kestaCommandFib, 2, -1 },
    { "fmod", kestaCommandFmod, 3, -1 },
    { "fromhex", kestaCommandFromHex, 2, 2 },
    { "fpart", kestaCommandFpart, 2, -1 },
    { "fraction", kestaCommandFraction, 2, 2 },
    { "hextoint", kestaCommandHexToInt, 2, -1 },
    { "inrange", kestaCommandInrange, 3, -1 },
    { "int", kestaCommandCast, 2, -1 },
    { "integral", kestaCommandFraction, 2, 2 },
    { "inttobin", kestaCommandIntToBin, 2, -1 },
    { "inttohex", kestaCommandIntToHex, 2, -1 },
    { "inttooct", kestaCommandIntToOct, 2, 2 },
    { "is_numeric", kestaCommandIsNumeric, 2, -1 },
    { "long", kestaCommandCast, 2, -1 },
    { "median", kestaCommandMedian, 2, -1 },
    { "mean", kestaCommandMean, 2, -1 },
    { "mode", kestaCommandMode, 2, -1 },
    { "octtoint", kestaCommandOctToInt, 2, 2 },
    { "round", kestaCommandRound, 2, -1 },
    { "rndseq", kestaCommandRnd, 3, 3 },
    { "srand", kestaCommandSrand },
    { "tohex", kestaCommandToHex, 2, -1 },
    { "uchar", kestaCommandCast, 2, -1 },
    { "uint", kestaCommandCast, 2, -1 },
    { "ulong", kestaCommandCast, 2, -1 },
    { "ushort", kestaCommandCast, 2, -1 },
    { "vfract", kestaCommandVfract, 2, -1 },
    { "wide", kestaCommandCast, 2, -1 },
    { "mkn", kestaCommandPackedNumber, 2, -1 },
};

} // namespace

// The extern gives this const table external linkage, so other files can reach the family.
extern const CommandFamily kNumericCommands { kEntries };

} // namespace kesta

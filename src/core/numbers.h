#pragma once
// The number rules every command shares: which texts are numbers, how they are read, and how
// computed numbers are written back. Reading never fails and never allocates: unreadable text
// reads as 0 (or 0.0). Writing goes into a small fixed buffer that the caller copies from.
// The core variable tcl_precision is set at start-up but no formatting here reads it.

#include <cstddef>
#include <bit>
#include <cstdint>
#include <string>
#include <cstring>
#include <string_view>

namespace kesta {

// Decimal integer (the runtime's atol): leading white space, one optional sign, digits up to
// the first other byte; no digits gives 0, and digits beyond the range wrap.
std::int64_t atol64(std::string_view text);
std::int32_t atol32(std::string_view text);
// The checked reading of a word that is an index, a level, a count or a coordinate: the atol
// rules, except that a value outside [low, high] (a digit run past 64 bits included) is not
// wrapped but refused: `ok` is false and the value is the nearer bound.
struct CheckedInteger {
    std::int64_t value = 0;
    bool ok = true;
};
CheckedInteger read_checked(std::string_view text, std::int64_t low = INT64_MIN,
                            std::int64_t high = INT64_MAX);
// The value of a hexadecimal digit in either case; -1 for any other character.
int hex_digit_value(char c);
// Decimal float (the runtime's atof): white space, sign, digits with an optional point, an
// optional exponent; reading stops at the first byte that does not fit. No hex, inf or nan.
double atof_rules(std::string_view text);

// The prefixed-integer reader: "0x"/"&h" hexadecimal, "0b"/"&b" binary, "0o" octal, anything
// else decimal by atol64 ("0123" is 123). A text that starts with '&' but with neither "&h"
// nor "&b" is not a number: `ok` is false and the value 0.
struct PrefixedInteger {
    std::int64_t value = 0;
    bool ok = true;
    bool prefixed = false; // read through one of the prefixes
};
PrefixedInteger read_prefixed(std::string_view text);
// The same, with an unknown '&' text reading as 0.
inline std::int64_t read_prefixed_integer(std::string_view text) { return read_prefixed(text).value; }
// The conversion commands' variant: the 32-bit hexadecimal reader for "0x"/"&h", and "0o"
// recognised only in lower case.
PrefixedInteger read_prefixed_narrow_hex(std::string_view text);

// The three base readers. Hexadecimal: more than 16 digits give 0 (more than 8 for the 32-bit
// variant, whose value is sign-extended). Binary: any byte other than 0 and 1 gives 0.
std::int64_t read_hex(std::string_view text);
std::int64_t read_hex32(std::string_view text);
std::int64_t read_binary(std::string_view text);
std::int64_t read_octal(std::string_view text);

// The numeric tests.
bool is_float_literal(std::string_view text); // [+-] digits with exactly one point: 1.5 -.5 3.
// As the operator commands choose float mode: first byte a digit, '.', '+' or '-', and a float literal.
bool starts_float_literal(std::string_view text);
bool is_strict_numeric(std::string_view text); // leading blanks, sign, digits, at most one point
bool is_loose_numeric(std::string_view text); // only digits, signs and points; "" passes
bool is_integer_text(std::string_view text); // leading blanks, sign, at least one digit
bool is_hex_literal(std::string_view text); // "0x" and at least one hexadecimal digit, nothing else
// The fast path of the loop operators: a NUL-terminated text that is only an optional sign and
// 1 to 18 decimal digits. Every reader above gives such a text the same value.
inline bool read_plain_decimal(const char* text, std::int64_t& value)
{
    const char* p = text;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    const char* digits = p;
    std::uint64_t n = 0; // unsigned: a long digit run wraps harmlessly before it is refused
    while (static_cast<unsigned>(*p - '0') < 10)
        n = n * 10 + static_cast<unsigned>(*p++ - '0');
    if (*p != '\0' || p == digits || p - digits > 18)
        return false;
    value = negative ? -static_cast<std::int64_t>(n) : static_cast<std::int64_t>(n);
    return true;
}
// The same answer as read_plain_decimal(text.c_str()), for a std::string: its storage always
// holds 16 bytes from its start (the in-place buffer, or a heap block for more than 15), so a
// text of up to 8 digits is checked and read eight bytes at a time.
inline bool read_plain_string(const std::string& text, std::int64_t& value)
{
    static_assert(std::endian::native == std::endian::little, "the eight-byte reader takes the first byte lowest");
    size_t size = text.size();
    if (size == 0 || size > 8)
        return read_plain_decimal(text.c_str(), value);
    std::uint64_t chunk;
    std::memcpy(&chunk, text.data(), sizeof chunk);
    // The text's bytes move up and '0's fill in before them: the first character ends up as the
    // highest of eight digits, and the bytes past the text are shifted out unread.
    if (size < 8)
        chunk = (chunk << (8 * (8 - size))) | (0x3030303030303030ULL >> (8 * size));
    // Every byte a digit: its high half is 3, and adding 6 keeps it 3.
    if ((chunk & 0xF0F0F0F0F0F0F0F0ULL) != 0x3030303030303030ULL
        || ((chunk + 0x0606060606060606ULL) & 0xF0F0F0F0F0F0F0F0ULL) != 0x3030303030303030ULL)
        return read_plain_decimal(text.c_str(), value); // a sign, or no plain decimal
    // Pairs, then fours, then all eight digits combined (the first byte holds the first digit).
    chunk -= 0x3030303030303030ULL;
    chunk = (chunk * 10 + (chunk >> 8)) & 0x00FF00FF00FF00FFULL;
    chunk = (chunk * 100 + (chunk >> 16)) & 0x0000FFFF0000FFFFULL;
    chunk = (chunk * 10000 + (chunk >> 32)) & 0xFFFFFFFFULL;
    value = static_cast<std::int64_t>(chunk);
    return true;
}
// The same for a text of known length (NUL-terminated or not).
inline bool read_plain_decimal(std::string_view text, std::int64_t& value)
{
    const char* p = text.data();
    const char* end = p + text.size();
    bool negative = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+'))
        ++p;
    if (p == end || end - p > 18)
        return false;
    std::uint64_t n = 0;
    for (; p != end; ++p) {
        auto digit = static_cast<unsigned>(*p - '0');
        if (digit >= 10)
            return false;
        n = n * 10 + digit;
    }
    value = negative ? -static_cast<std::int64_t>(n) : static_cast<std::int64_t>(n);
    return true;
}
// starts_float_literal and atof_rules at once, on a NUL-terminated text: true with the value
// when the text is a float literal.
bool read_float_literal(const char* text, double& value);
// The relational operators' classifier: 0 not a number, 1 integer, 2 float.
int classify_number(std::string_view text);

// Number to text. A NumberText holds the written number until the caller copies it; like the
// bounded formatter it stands for, it truncates a text longer than 41 characters.
struct NumberText {
    static constexpr size_t kCapacity = 41;
    char data[64];
    size_t length = 0;
    // A fixed-point text may come with the double it reads back as (atof_rules of the text), so
    // that arithmetic on results need not read them again: its digits are kept while it is
    // written, and the double is worked out when first asked for.
    bool has_reading = false;
    double reading() const;
    std::uint64_t reading_digits = 0; // the text's digits as one integer
    int reading_decimals = 0; // how many of them follow the point
    mutable bool reading_known = false;
    mutable double reading_value = 0.0;
    std::string_view view() const { return { data, length }; }
    operator std::string_view() const { return view(); }
};

// Lets the readers of number texts (atof_rules, read_float_literal) find a computed result's
// reading when its text comes back to them, from a variable say, instead of reading it again.
void remember_reading(const NumberText& number);

// "%I64i" (and "%li", "%i": the same text for a value in range) and "%I64u".
NumberText format_int(std::int64_t value);
NumberText format_uint(std::uint64_t value);
// "%.Nf": fixed point with exactly N decimals, trailing zeros kept ("%f" is 6, "%.0f" is 0).
NumberText format_fixed(double value, int decimals);
// The value the text of format_fixed(value, decimals) reads back as, without writing the text:
// false when only the text could tell (the caller writes it then).
bool fixed_reading(double value, int decimals, double& reading);
// "%e": d.dddddde+XX.
NumberText format_exponent(double value);
// Writes into a caller's buffer; returns the length. Used where a command writes several numbers.
size_t write_int(char* out, std::int64_t value); // at most 20 bytes
size_t write_uint(char* out, std::uint64_t value); // at most 20 bytes

inline constexpr int kFixed15 = 15; // "%.15f" and "%15.15f" (the width never pads)
inline constexpr int kFixedDefault = 6; // "%f"

} // namespace kesta

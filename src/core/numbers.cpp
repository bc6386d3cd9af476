#include "core/numbers.h"

#include <algorithm>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kesta {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_space_or_tab(char c) { return c == ' ' || c == '\t'; }
bool is_c_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool is_radix_mark(char c) { return c == 'b' || c == 'o' || c == 'x' || c == 'X' || c == 'r'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }


size_t skip_space_or_tab(std::string_view text, size_t i = 0)
{
    while (i < text.size() && is_space_or_tab(text[i]))
        ++i;
    return i;
}

// Where the digits of an atol-style reading start: after C blanks and one sign, which
// `negative` tells.
size_t skip_blanks_and_sign(std::string_view text, bool& negative)
{
    size_t i = 0;
    while (i < text.size() && is_c_space(text[i]))
        ++i;
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    return i;
}

std::uint64_t atol_unsigned(std::string_view text)
{
    bool negative;
    size_t n = text.size();
    size_t i = skip_blanks_and_sign(text, negative);
    std::uint64_t value = 0;
    for (; i < n && is_digit(text[i]); ++i)
        value = value * 10 + static_cast<std::uint64_t>(text[i] - '0'); // wraps
    return negative ? 0 - value : value;
}

// Reads up to `max_digits` hexadecimal digits after blanks and an "&h"/"0x" prefix; a longer run gives 0.
std::uint64_t hex_value(std::string_view text, size_t max_digits)
{
    size_t i = skip_space_or_tab(text);
    if (i + 1 < text.size() && (text[i] == '&' || text[i] == '0')
        && lower(text[i + 1]) == (text[i] == '&' ? 'h' : 'x'))
        i += 2;
    size_t start = i;
    while (i < text.size() && hex_digit_value(text[i]) >= 0)
        ++i;
    if (i - start > max_digits)
        return 0;
    std::uint64_t value = 0;
    for (size_t j = start; j < i; ++j)
        value = (value << 4) | static_cast<std::uint64_t>(hex_digit_value(text[j]));
    return value;
}

// Windows' runtime wrote infinities and NaNs as "1.#INF", "-1.#IND" and "1.#QNAN" followed by
// zeros up to the precision; scripts compare with $NAN, which holds that form.
NumberText nonfinite_text(double value, int decimals)
{
    NumberText out;
    const char* mark = std::isinf(value) ? "#INF" : std::signbit(value) ? "#IND" : "#QNAN";
    std::string text = std::signbit(value) ? "-1" : "1";
    if (decimals > 0) {
        std::string fraction = mark;
        fraction.resize(static_cast<size_t>(decimals), '0');
        text += '.';
        text += fraction;
    }
    out.length = std::min(text.size(), NumberText::kCapacity);
    std::memcpy(out.data, text.data(), out.length);
    return out;
}

constexpr std::uint64_t kPowersOfTenInt[] = { 1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL,
    10000000ULL, 100000000ULL, 1000000000ULL, 10000000000ULL, 100000000000ULL, 1000000000000ULL,
    10000000000000ULL, 100000000000000ULL, 1000000000000000ULL, 10000000000000000ULL, 100000000000000000ULL,
    1000000000000000000ULL };
constexpr char kDigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                "8081828384858687888990919293949596979899";
constexpr long double kPowersOfTenExtended[] = { 1e0L, 1e1L, 1e2L, 1e3L, 1e4L, 1e5L, 1e6L, 1e7L, 1e8L, 1e9L,
    1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L };
constexpr double kPowersOfTen[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13,
    1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };

// The digits of a decimal without exponent, read up to 19 of them: the value they spell.
struct DecimalDigits {
    std::uint64_t mantissa = 0;
    size_t digits = 0; // all of them, also past the 19 kept
    int decimals = 0; // digits after the point
};

#if defined(__x86_64__) && LDBL_MANT_DIG == 64
// The quotient in extended precision, rounded once more to double. The second rounding can
// differ from rounding the exact quotient only when the first leaves the 11 bits below the
// double's last bit at exactly one half; false then, and the full reader decides.
bool divide_extended(std::uint64_t mantissa, int decimals, double& value)
{
    long double quotient = static_cast<long double>(mantissa);
    if (decimals > 0)
        quotient /= kPowersOfTenExtended[decimals];
    std::uint64_t significand = 0;
    std::memcpy(&significand, &quotient, sizeof significand); // x87 layout: the 64-bit significand first
    if ((significand & 0x7FF) == 0x400)
        return false;
    value = static_cast<double>(quotient);
    return true;
}
#else
bool divide_extended(std::uint64_t, int, double&) { return false; }
#endif

// The correctly rounded value of digits read without an exponent, when a short way gives it
// exactly; false when only the full reader can tell.
bool short_decimal_value(const DecimalDigits& d, bool negative, double& value)
{
    if (d.digits > 19)
        return false;
    // A mantissa up to 2^53 is an exact double and so is 10^k (k <= 22), so one division gives
    // the correctly rounded value, as the full reader would. Trailing zeros of the fraction
    // change nothing (the quotient stands for the same number), so they are taken off only when
    // that brings the mantissa or the power into range.
    std::uint64_t mantissa = d.mantissa;
    int decimals = d.decimals;
    constexpr std::uint64_t kExact = std::uint64_t(1) << 53;
    if (mantissa > kExact || decimals > 22) {
        while (decimals > 0 && mantissa % 10 == 0) {
            mantissa /= 10;
            --decimals;
        }
    }
    if (mantissa <= kExact && decimals <= 22) {
        value = static_cast<double>(mantissa);
        if (decimals > 0)
            value /= kPowersOfTen[decimals];
    } else if (!divide_extended(mantissa, decimals, value)) {
        return false;
    }
    if (negative)
        value = -value;
    return true;
}

// The correctly rounded value of digits read without an exponent; `text` is what they were read
// from (after any sign), for the full reader when no short way is exact.
double decimal_value(const DecimalDigits& d, bool negative, std::string_view text)
{
    double value = 0.0;
    if (short_decimal_value(d, negative, value))
        return value;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (error == std::errc::result_out_of_range) // infinity or an underflow, as the runtime gives them
        value = std::strtod(std::string(text).c_str(), nullptr);
    (void)end;
    return negative ? -value : value;
}

// Eight decimal digits of `value` (below 10^8), leading zeros included, as the bytes of one
// word (the first digit lowest): the four pairs come from two independent halves, and the word
// is stored at once (bytes stored one by one and read back wider would stall).
std::uint64_t eight_digits(std::uint32_t value)
{
    std::uint32_t high = value / 10000;
    std::uint32_t low = value % 10000;
    auto pair = [](std::uint32_t n) {
        std::uint16_t two;
        std::memcpy(&two, kDigitPairs + 2 * n, 2);
        return static_cast<std::uint64_t>(two);
    };
    return pair(high / 100) | pair(high % 100) << 16 | pair(low / 100) << 32 | pair(low % 100) << 48;
}

// The last `count` (1 to 18) decimal digits of `fraction`, leading zeros included. Whole words
// are stored; the bytes past the digits may be written too (up to 8 of them).
void write_fraction(char* out, std::uint64_t fraction, int count)
{
    // From the last digits: a partial first group is stored first, and the full groups after it
    // overwrite what it stored past its digits.
    auto n = static_cast<size_t>(count);
    std::uint64_t groups[3];
    size_t full = n / 8;
    for (size_t g = 0; g < full; ++g) {
        groups[g] = eight_digits(static_cast<std::uint32_t>(fraction % 100000000));
        fraction /= 100000000;
    }
    size_t partial = n % 8;
    if (partial) {
        std::uint64_t word = eight_digits(static_cast<std::uint32_t>(fraction)) >> (8 * (8 - partial));
        std::memcpy(out, &word, 8);
    }
    for (size_t g = 0; g < full; ++g)
        std::memcpy(out + n - 8 * (g + 1), &groups[g], 8);
}

// The digits of "%.<decimals>f" of a finite double whose magnitude is below 2^52, worked out
// exactly in integers: the value is m * 2^-s, so m * 10^decimals shifted right by s (rounded
// half to even, as the formatter rounds) is the text's digits. False for values it does not cover.
struct FixedDigits {
    bool negative = false;
    std::uint64_t whole = 0; // the digits before the point
    std::uint64_t fraction = 0; // and after it
    bool readable = false; // all of them fit in 19 digits, as one integer:
    std::uint64_t digits = 0;
};

bool fixed_digits(double value, int decimals, FixedDigits& out)
{
    if (decimals > 18)
        return false;
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    out.negative = (bits >> 63) != 0;
    int biased = static_cast<int>((bits >> 52) & 0x7ff);
    std::uint64_t mantissa = bits & ((std::uint64_t(1) << 52) - 1);
    int exponent;
    if (biased == 0) {
        exponent = -1074;
    } else {
        mantissa |= std::uint64_t(1) << 52;
        exponent = biased - 1075;
    }
    if (exponent >= 0 || biased == 0x7ff)
        return false; // 2^52 and above, infinities and NaNs
    int shift = -exponent;
    std::uint64_t whole = shift < 64 ? mantissa >> shift : 0;
    std::uint64_t below = shift < 64 ? mantissa & ((std::uint64_t(1) << shift) - 1) : mantissa;
    // The fraction below^-shift scaled by 10^decimals, rounded half to even.
    const std::uint64_t scale = kPowersOfTenInt[decimals];
    unsigned __int128 scaled = static_cast<unsigned __int128>(below) * scale;
    std::uint64_t fraction = 0;
    if (shift < 128) {
        fraction = static_cast<std::uint64_t>(scaled >> shift);
        unsigned __int128 rest = scaled & ((static_cast<unsigned __int128>(1) << shift) - 1);
        unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
        bool odd = decimals > 0 ? (fraction & 1) != 0 : (whole & 1) != 0;
        if (rest > half || (rest == half && odd))
            ++fraction;
    } // else the value is below 2^-75 and rounds to zero
    if (fraction >= scale) {
        fraction -= scale;
        ++whole;
    }
    // The digits as one integer, while they fit in 19: what reading the text back gives.
    unsigned __int128 digits = static_cast<unsigned __int128>(whole) * scale + fraction;
    out.whole = whole;
    out.fraction = fraction;
    out.readable = digits < static_cast<unsigned __int128>(10000000000000000000ULL);
    out.digits = out.readable ? static_cast<std::uint64_t>(digits) : 0;
    return true;
}

bool fixed_by_integers(double value, int decimals, NumberText& out)
{
    FixedDigits fixed;
    if (!fixed_digits(value, decimals, fixed))
        return false;
    char* p = out.data;
    if (fixed.negative)
        *p++ = '-';
    p = std::to_chars(p, p + 20, fixed.whole).ptr;
    if (decimals > 0) {
        *p++ = '.';
        write_fraction(p, fixed.fraction, decimals);
        p += decimals;
    }
    out.length = static_cast<size_t>(p - out.data);
    out.has_reading = fixed.readable;
    out.reading_digits = fixed.digits;
    out.reading_decimals = decimals;
    out.reading_known = false;
    return true;
}

} // namespace

int hex_digit_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::int64_t atol64(std::string_view text) { return static_cast<std::int64_t>(atol_unsigned(text)); }

CheckedInteger read_checked(std::string_view text, std::int64_t low, std::int64_t high)
{
    bool negative;
    size_t n = text.size();
    size_t i = skip_blanks_and_sign(text, negative);
    // The magnitude stops growing once it is past every 64-bit value, so nothing wraps.
    constexpr std::uint64_t kPast = static_cast<std::uint64_t>(INT64_MAX) + 2;
    std::uint64_t magnitude = 0;
    for (; i < n && is_digit(text[i]); ++i) {
        auto digit = static_cast<std::uint64_t>(text[i] - '0');
        magnitude = magnitude > kPast / 10 ? kPast : std::min(magnitude * 10 + digit, kPast);
    }
    CheckedInteger out;
    if (negative && magnitude > static_cast<std::uint64_t>(INT64_MAX) + 1) {
        out.value = INT64_MIN;
        out.ok = false;
    } else if (!negative && magnitude > static_cast<std::uint64_t>(INT64_MAX)) {
        out.value = INT64_MAX;
        out.ok = false;
    } else {
        out.value = static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
    }
    if (out.value < low || out.value > high) {
        out.value = out.value < low ? low : high;
        out.ok = false;
    }
    return out;
}

std::int32_t atol32(std::string_view text)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(atol_unsigned(text)));
}

namespace {

constexpr std::uint8_t kAtofReading = 1;
constexpr std::uint8_t kLiteralReading = 2;

// The readings of recent long texts, by their whole text: a loop reads the same few values again
// and again (a variable's text in every function call of an expression), and reading a long
// decimal costs far more than finding it here. Only a pure function of the text is kept.
class ReadingMemo {
public:
    static constexpr size_t kShortest = 8; // shorter texts are read at once
    static constexpr size_t kLongest = 24;

    // Both readings of a text share its entry: they agree wherever the literal reading accepts
    // the text, so one value serves both, and `ok` says whether the literal reading accepts it.
    struct Entry {
        std::uint8_t length = 0; // 0: empty
        std::uint8_t kinds = 0; // the readings known
        bool ok = false;
        char text[kLongest];
        double value = 0.0;
    };

    Entry& slot(std::string_view text)
    {
        std::uint64_t head;
        std::uint64_t tail;
        std::memcpy(&head, text.data(), sizeof head);
        std::memcpy(&tail, text.data() + text.size() - sizeof tail, sizeof tail);
        std::uint64_t key = (head * 0x9E3779B97F4A7C15ULL) ^ (tail * 0xC2B2AE3D27D4EB4FULL) ^ text.size();
        return m_entries[(key * 0x165667B19E3779F9ULL) >> (64 - kBits)];
    }
    static bool holds(const Entry& entry, std::string_view text, std::uint8_t kind)
    {
        return entry.length == text.size() && (entry.kinds & kind) != 0 && same_text(entry.text, text);
    }
    // The entry's text against a text of its length (kShortest to kLongest): whole words from
    // both ends, and the middle one of a longer text.
    static bool same_text(const char* kept, std::string_view text)
    {
        static_assert(kShortest == 8 && kLongest == 24);
        size_t n = text.size();
        auto word = [](const char* p) {
            std::uint64_t w;
            std::memcpy(&w, p, sizeof w);
            return w;
        };
        std::uint64_t differ = (word(kept) ^ word(text.data())) | (word(kept + n - 8) ^ word(text.data() + n - 8));
        if (n > 16)
            differ |= word(kept + 8) ^ word(text.data() + 8);
        return differ == 0;
    }
    // Adds readings of `text` (`kinds`; with the literal reading, its verdict `ok`), keeping the
    // other reading when the entry already holds the same text.
    static void keep(Entry& entry, std::string_view text, std::uint8_t kinds, bool ok, double value)
    {
        if (entry.length != text.size() || !same_text(entry.text, text)) {
            entry.length = static_cast<std::uint8_t>(text.size());
            std::memcpy(entry.text, text.data(), text.size());
            entry.kinds = 0;
        }
        entry.kinds |= kinds;
        bool literal = (kinds & kLiteralReading) != 0;
        if (literal)
            entry.ok = ok;
        if (!literal || ok)
            entry.value = value;
    }

private:
    static constexpr int kBits = 8;
    Entry m_entries[size_t { 1 } << kBits];
};

ReadingMemo& reading_memo()
{
    static ReadingMemo memo;
    return memo;
}

double atof_reading(std::string_view text);
bool float_literal_reading(const char* text, double& value);

} // namespace

double atof_rules(std::string_view text)
{
    if (text.size() < ReadingMemo::kShortest || text.size() > ReadingMemo::kLongest)
        return atof_reading(text);
    ReadingMemo::Entry& entry = reading_memo().slot(text);
    if (ReadingMemo::holds(entry, text, kAtofReading))
        return entry.value;
    double value = atof_reading(text);
    ReadingMemo::keep(entry, text, kAtofReading, true, value);
    return value;
}

bool read_float_literal(const char* text, double& value)
{
    std::string_view whole(text);
    if (whole.size() < ReadingMemo::kShortest || whole.size() > ReadingMemo::kLongest)
        return float_literal_reading(text, value);
    ReadingMemo::Entry& entry = reading_memo().slot(whole);
    if (!ReadingMemo::holds(entry, whole, kLiteralReading)) {
        double read = 0.0;
        bool ok = float_literal_reading(text, read);
        ReadingMemo::keep(entry, whole, kLiteralReading, ok, read);
    }
    if (entry.ok)
        value = entry.value;
    return entry.ok;
}

void remember_reading(const NumberText& number)
{
    // A fixed-point text with a point: the literal reading accepts it, and both readings are
    // the decimal its digits spell, which is the reading it carries.
    if (!number.has_reading || number.reading_decimals == 0 || number.length < ReadingMemo::kShortest
        || number.length > ReadingMemo::kLongest)
        return;
    ReadingMemo::keep(reading_memo().slot(number.view()), number.view(), kLiteralReading | kAtofReading, true,
                      number.reading());
}

namespace {

double atof_reading(std::string_view text)
{
    size_t i = 0;
    size_t n = text.size();
    while (i < n && is_c_space(text[i]))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    size_t start = i;
    // One pass over the digits and the point, keeping the digits as an integer while it fits.
    DecimalDigits d;
    bool point = false;
    for (; i < n; ++i) {
        auto digit = static_cast<unsigned>(text[i] - '0');
        if (digit < 10) {
            if (++d.digits <= 19)
                d.mantissa = d.mantissa * 10 + digit;
            d.decimals += point;
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (d.digits == 0)
        return 0.0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < n && is_digit(text[j])) { // an exponent without digits is not read
            while (j < n && is_digit(text[j]))
                ++j;
            double value = 0.0;
            auto [end, error] = std::from_chars(text.data() + start, text.data() + j, value, std::chars_format::general);
            if (error == std::errc::result_out_of_range)
                value = std::strtod(std::string(text.substr(start, j - start)).c_str(), nullptr);
            (void)end;
            return negative ? -value : value;
        }
    }
    return decimal_value(d, negative, text.substr(start, i - start));
}

bool float_literal_reading(const char* text, double& value)
{
    const char* p = text;
    char first = *p;
    if (!(is_digit(first) || first == '.' || first == '+' || first == '-'))
        return false;
    bool negative = first == '-';
    if (first == '+' || first == '-')
        ++p;
    const char* start = p;
    DecimalDigits d;
    int points = 0;
    for (;; ++p) {
        auto digit = static_cast<unsigned>(*p - '0');
        if (digit < 10) {
            if (++d.digits <= 19)
                d.mantissa = d.mantissa * 10 + digit;
            d.decimals += points;
        } else if (*p == '.') {
            ++points;
        } else if (*p == '\0') {
            break;
        } else {
            return false;
        }
    }
    if (points != 1 || d.digits == 0)
        return false;
    value = decimal_value(d, negative, std::string_view(start, static_cast<size_t>(p - start)));
    return true;
}

} // namespace

std::int64_t read_hex(std::string_view text) { return static_cast<std::int64_t>(hex_value(text, 16)); }

std::int64_t read_hex32(std::string_view text)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(hex_value(text, 8)));
}

std::int64_t read_binary(std::string_view text)
{
    size_t i = 0;
    if (text.size() >= 2 && (text[0] == '0' || text[0] == '&') && lower(text[1]) == 'b')
        i = 2;
    std::uint64_t value = 0;
    size_t digits = 0;
    for (; i < text.size(); ++i) {
        if (text[i] != '0' && text[i] != '1')
            return 0;
        if (digits++ < 64) // the first 64 digits count
            value = (value << 1) | static_cast<std::uint64_t>(text[i] - '0');
    }
    return static_cast<std::int64_t>(value);
}

std::int64_t read_octal(std::string_view text)
{
    size_t i = skip_space_or_tab(text);
    if (i + 1 < text.size() && text[i] == '0' && lower(text[i + 1]) == 'o')
        i += 2;
    std::uint64_t value = 0; // digits shifted past 64 bits fall off
    for (; i < text.size() && text[i] >= '0' && text[i] <= '7'; ++i)
        value = (value << 3) | static_cast<std::uint64_t>(text[i] - '0');
    return static_cast<std::int64_t>(value);
}

PrefixedInteger read_prefixed(std::string_view text)
{
    PrefixedInteger out;
    if (text.size() >= 2 && text[0] == '0') {
        char p = lower(text[1]);
        out.prefixed = true;
        if (p == 'x')
            out.value = read_hex(text);
        else if (p == 'b')
            out.value = read_binary(text);
        else if (p == 'o')
            out.value = read_octal(text.substr(2));
        else
            out.prefixed = false;
        if (out.prefixed)
            return out;
    } else if (!text.empty() && text[0] == '&') {
        char p = text.size() >= 2 ? lower(text[1]) : '\0';
        if (p == 'h')
            out.value = read_hex(text);
        else if (p == 'b')
            out.value = read_binary(text);
        else
            out.ok = false;
        out.prefixed = out.ok;
        return out;
    }
    out.value = atol64(text);
    return out;
}

PrefixedInteger read_prefixed_narrow_hex(std::string_view text)
{
    PrefixedInteger out;
    if (text.size() >= 2 && (text[0] == '0' || text[0] == '&')) {
        char p = lower(text[1]);
        bool amp = text[0] == '&';
        if ((amp && p == 'h') || (!amp && p == 'x')) {
            out.value = read_hex32(text);
            out.prefixed = true;
            return out;
        }
        if (p == 'b') {
            out.value = read_binary(text);
            out.prefixed = true;
            return out;
        }
        if (!amp && text[1] == 'o') { // lower case only here
            out.value = read_octal(text.substr(2));
            out.prefixed = true;
            return out;
        }
    }
    if (!text.empty() && text[0] == '&') {
        out.ok = false;
        return out;
    }
    out.value = atol64(text);
    return out;
}

bool is_float_literal(std::string_view text)
{
    size_t i = 0;
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
        i = 1;
    int points = 0;
    int digits = 0;
    for (; i < text.size(); ++i) {
        if (is_digit(text[i]))
            ++digits;
        else if (text[i] == '.')
            ++points;
        else
            return false;
    }
    return points == 1 && digits > 0;
}

bool starts_float_literal(std::string_view text)
{
    if (text.empty())
        return false;
    char c = text[0];
    return (is_digit(c) || c == '.' || c == '+' || c == '-') && is_float_literal(text);
}

bool is_strict_numeric(std::string_view text)
{
    size_t i = skip_space_or_tab(text);
    if (i == text.size())
        return false;
    if (text[i] == '+' || text[i] == '-') {
        ++i;
        if (i == text.size() || !(is_digit(text[i]) || text[i] == '.'))
            return false;
    }
    int points = 0;
    int digits = 0;
    for (; i < text.size(); ++i) {
        if (is_digit(text[i]))
            ++digits;
        else if (text[i] == '.' && ++points <= 1)
            continue;
        else
            return false;
    }
    return digits > 0;
}

bool is_loose_numeric(std::string_view text)
{
    int points = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '.') {
            if (i > 0 && ++points > 1)
                return false;
        } else if (!is_digit(c) && c != '+' && c != '-') {
            return false;
        }
    }
    return true;
}

bool is_integer_text(std::string_view text)
{
    size_t i = skip_space_or_tab(text);
    if (i == text.size())
        return false;
    if (text[i] == '+' || text[i] == '-')
        ++i;
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i)
        if (!is_digit(text[i]))
            return false;
    return true;
}

bool is_hex_literal(std::string_view text)
{
    if (text.size() < 3 || text[0] != '0' || text[1] != 'x')
        return false;
    for (size_t i = 2; i < text.size(); ++i)
        if (hex_digit_value(text[i]) < 0)
            return false;
    return true;
}

int classify_number(std::string_view text)
{
    size_t i = skip_space_or_tab(text);
    size_t n = text.size();
    if (i == n)
        return 0;
    if (text[i] == '+' || text[i] == '-')
        ++i;
    int points = 0;
    if (i < n && text[i] == '.')
        ++points, ++i;
    if (i == n || !is_digit(text[i]))
        return 0;
    ++i;
    bool prefixed = false;
    if (i + 1 < n && is_radix_mark(text[i]) && is_digit(text[i + 1])) {
        prefixed = true; // 0x19 is an integer; the rest must still be digits (0x1F is not a number)
        ++i;
    }
    for (; i < n; ++i) {
        if (text[i] == '.')
            ++points;
        else if (!is_digit(text[i]))
            return 0;
    }
    return !prefixed && points == 1 ? 2 : 1;
}

namespace {

// One to four digits of a value below 10^4, without leading zeros.
size_t write_up_to_four(char* out, std::uint32_t value)
{
    if (value < 10) {
        out[0] = static_cast<char>('0' + value);
        return 1;
    }
    if (value < 100) {
        std::memcpy(out, kDigitPairs + 2 * value, 2);
        return 2;
    }
    if (value < 1000) {
        out[0] = static_cast<char>('0' + value / 100);
        std::memcpy(out + 1, kDigitPairs + 2 * (value % 100), 2);
        return 3;
    }
    std::memcpy(out, kDigitPairs + 2 * (value / 100), 2);
    std::memcpy(out + 2, kDigitPairs + 2 * (value % 100), 2);
    return 4;
}

} // namespace

size_t write_uint(char* out, std::uint64_t value)
{
    if (value < 100000000) { // the usual sizes: two halves of four digits, in 32 bits
        auto small = static_cast<std::uint32_t>(value);
        if (small < 10000)
            return write_up_to_four(out, small);
        size_t length = write_up_to_four(out, small / 10000);
        std::uint32_t low = small % 10000;
        std::memcpy(out + length, kDigitPairs + 2 * (low / 100), 2);
        std::memcpy(out + length + 2, kDigitPairs + 2 * (low % 100), 2);
        return length + 4;
    }
    // The digit count from the bit length: 1233/4096 is just above log10(2).
    int bits = 64 - __builtin_clzll(value);
    auto length = static_cast<size_t>((bits * 1233) >> 12);
    if (length < 19 && value >= kPowersOfTenInt[length])
        ++length;
    else if (length == 19 && value >= 10000000000000000000ULL)
        ++length;
    size_t k = length;
    while (value >= 100) { // two digits at a time, from the last
        auto pair = static_cast<unsigned>(value % 100);
        value /= 100;
        out[--k] = kDigitPairs[2 * pair + 1];
        out[--k] = kDigitPairs[2 * pair];
    }
    if (value >= 10) {
        out[1] = kDigitPairs[2 * value + 1];
        out[0] = kDigitPairs[2 * value];
    } else {
        out[0] = static_cast<char>('0' + value);
    }
    return length;
}

size_t write_int(char* out, std::int64_t value)
{
    if (value >= 0)
        return write_uint(out, static_cast<std::uint64_t>(value));
    out[0] = '-';
    return 1 + write_uint(out + 1, 0 - static_cast<std::uint64_t>(value));
}

NumberText format_int(std::int64_t value)
{
    NumberText out;
    out.length = write_int(out.data, value);
    return out;
}

NumberText format_uint(std::uint64_t value)
{
    NumberText out;
    out.length = write_uint(out.data, value);
    return out;
}

double NumberText::reading() const
{
    if (!reading_known) {
        DecimalDigits digits;
        digits.mantissa = reading_digits;
        digits.digits = 19;
        digits.decimals = reading_decimals;
        bool negative = length > 0 && data[0] == '-';
        std::string_view unsigned_text(data + (negative ? 1 : 0), length - (negative ? 1 : 0));
        reading_value = decimal_value(digits, negative, unsigned_text);
        reading_known = true;
    }
    return reading_value;
}

NumberText format_fixed(double value, int decimals)
{
    // One object is returned on every path, so that it is built in place.
    NumberText out;
    if (decimals < 0)
        decimals = 6; // as printf takes a negative precision
    if (!std::isfinite(value)) {
        out = nonfinite_text(value, decimals);
        return out;
    }
    if (fixed_by_integers(value, decimals, out))
        return out;
    auto [end, error]
        = std::to_chars(out.data, out.data + sizeof out.data, value, std::chars_format::fixed, decimals);
    if (error == std::errc()) {
        out.length = std::min(static_cast<size_t>(end - out.data), NumberText::kCapacity);
        return out;
    }
    // Too long for the buffer: the bounded formatter keeps the first characters.
    std::string text(static_cast<size_t>(decimals) + 330, '\0');
    auto [long_end, long_error]
        = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, decimals);
    (void)long_error;
    out.length = std::min(static_cast<size_t>(long_end - text.data()), NumberText::kCapacity);
    std::memcpy(out.data, text.data(), out.length);
    return out;
}

bool fixed_reading(double value, int decimals, double& reading)
{
    FixedDigits fixed;
    if (decimals < 0 || !fixed_digits(value, decimals, fixed) || !fixed.readable)
        return false;
    DecimalDigits digits;
    digits.mantissa = fixed.digits;
    digits.digits = 19;
    digits.decimals = decimals;
    return short_decimal_value(digits, fixed.negative, reading);
}

NumberText format_exponent(double value)
{
    if (!std::isfinite(value))
        return nonfinite_text(value, 6);
    NumberText out;
    auto [end, error]
        = std::to_chars(out.data, out.data + sizeof out.data, value, std::chars_format::scientific, 6);
    (void)error;
    out.length = static_cast<size_t>(end - out.data);
    return out;
}

} // namespace kesta

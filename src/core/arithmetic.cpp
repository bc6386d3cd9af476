// The operator and relational arithmetic on operand words: 64-bit integers that wrap, float
// mode when an operand is a float literal (results written "%.15f"), comparisons as numbers
// when both words are numbers and as bytes otherwise.

#include "core/arithmetic.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace kesta {

namespace {

using std::int64_t;
using std::uint64_t;

// The most negative 64-bit value: `wrapping_quotient` gives it for the one overflowing quotient,
// `integer_power` faults when its result has this bit pattern, and `truncate_to_int64` falls back
// to it.
constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();
// The widest value whose text read_plain_decimal reads back (18 digits).
constexpr int64_t kWidestPlain = 999999999999999999;

// Unsigned arithmetic wraps modulo 2^64 without undefined behaviour, and the caller casts the bits
// back to signed; 9223372036854775807 + 1 comes out as the most negative value.
uint64_t wrap_add(int64_t a, int64_t b) { return static_cast<uint64_t>(a) + static_cast<uint64_t>(b); }
uint64_t wrap_sub(int64_t a, int64_t b) { return static_cast<uint64_t>(a) - static_cast<uint64_t>(b); }
uint64_t wrap_mul(int64_t a, int64_t b) { return static_cast<uint64_t>(a) * static_cast<uint64_t>(b); }

// The remainder truncated toward zero; by -1 it is 0 (no fault for the most negative value).
int64_t remainder(int64_t a, int64_t b) { return b == -1 ? 0 : a % b; }

// The product of a with itself, exponent times, wrapping in 64 bits (by squaring, so a large
// exponent costs no more than 32 steps).
uint64_t integer_power(int64_t base, int32_t exponent)
{
    // For |base| of 2 or more, the true value has magnitude below 1 and truncates to 0; base 0
    // also gives 0 here. So `** 2 -1` is 0 and `** -1 -3` is -1.
    if (exponent < 0) { // the integer part of 1 / base^-exponent
        if (base == 1)
            return 1;
        if (base == -1)
            return (exponent & 1) ? static_cast<uint64_t>(-1) : 1;
        return 0;
    }
    // Starting at 1 makes exponent 0 give 1 for every base, 0 included.
    uint64_t result = 1;
    uint64_t factor = static_cast<uint64_t>(base);
    // Each set bit of the exponent multiplies in the matching square. Exponent 13 (binary 1101)
    // gives result = a * a^4 * a^8. A non-negative int32 takes at most 31 passes.
    for (uint32_t e = static_cast<uint32_t>(exponent); e; e >>= 1) {
        if (e & 1)
            result *= factor;
        // The squares may wrap; only the low 64 bits of the product matter, so the wrapped value
        // is still exact modulo 2^64.
        factor *= factor;
    }
    return result;
}

// `width` matters only to the shifts. Every fault returns before `out` is written, so on a fault
// `out` keeps what it held.
ArithFault integer_operator(ArithOp op, int64_t a, int64_t b, int width, ArithValue& out)
{
    uint64_t value = 0;
    switch (op) {
    case ArithOp::Add:
        value = wrap_add(a, b);
        break;
    case ArithOp::Sub:
        value = wrap_sub(a, b);
        break;
    case ArithOp::Mul:
        value = wrap_mul(a, b);
        break;
    case ArithOp::Div:
        if (b == 0)
            return ArithFault::IntegerDivision;
        // `b` is known to be nonzero here.
        value = static_cast<uint64_t>(wrapping_quotient(a, b));
        break;
    case ArithOp::Mod:
        if (b == 0)
            return ArithFault::Modulo;
        value = static_cast<uint64_t>(remainder(a, b));
        break;
    case ArithOp::Pow:
        // The exponent is the low 32 bits of `b` read as signed, so `b` = 4294967298 acts as 2. A
        // result whose bits equal the most negative value is reported as PowerOverflow, `** -2 63`
        // among them.
        value = integer_power(a, static_cast<int32_t>(static_cast<uint32_t>(b)));
        if (value == static_cast<uint64_t>(kMin64))
            return ArithFault::PowerOverflow;
        break;
    case ArithOp::And:
        value = static_cast<uint64_t>(a & b);
        break;
    case ArithOp::Or:
        value = static_cast<uint64_t>(a | b);
        break;
    case ArithOp::Xor:
        value = static_cast<uint64_t>(a ^ b);
        break;
    case ArithOp::LogicalAnd:
        // The logical operators yield only 0 or 1.
        value = (a != 0 && b != 0) ? 1 : 0;
        break;
    case ArithOp::LogicalOr:
        value = (a != 0 || b != 0) ? 1 : 0;
        break;
    case ArithOp::Shl:
    case ArithOp::Shr: {
        // A negative count faults for both directions.
        if (b < 0)
            return ArithFault::NegativeShift;
        uint64_t ua = static_cast<uint64_t>(a);
        if (op == ArithOp::Shl) {
            // A count of 64 or more would be undefined for `<<`, so it is made 0 first.
            uint64_t shifted = b >= 64 ? 0 : ua << b;
            // At width 8 only the low byte is shifted and the result is masked to a byte: `<< 200
            // 1` gives (200 << 1) & 255 = 144.
            if (width == 8)
                value = b >= 8 ? 0 : ((ua & 255) << b) & 255;
            else if (width == 16)
                value = b >= 16 ? 0 : shifted & 65535;
            else if (width == 32)
                value = b >= 32 ? 0 : shifted & 0xFFFFFFFFU;
            else
                value = shifted;
        } else {
            // Narrow widths take the sign-propagating shift; the plain one is logical.
            uint64_t arithmetic = static_cast<uint64_t>(a >> (b >= 64 ? 63 : b));
            // The count is clamped at 63, so a count of 64 or more leaves 0 or all ones before
            // masking. At width 8, `>> -1 70` gives 255; at width 64, `>> -8 1` is logical and
            // gives 9223372036854775804.
            if (width == 8)
                value = arithmetic & 255;
            else if (width == 16)
                value = arithmetic & 65535;
            else if (width == 32)
                value = arithmetic & 0xFFFFFFFFU;
            else
                value = b >= 64 ? 0 : ua >> b;
        }
        break;
    }
    // Names of no operator compute 0 in integer mode.
    case ArithOp::Other:
    case ArithOp::OtherAnd:
    case ArithOp::OtherOr:
    case ArithOp::OtherXor:
        value = 0;
        break;
    }
    // `set_integer` decides whether the result stays a plain number or gets its text now.
    out.set_integer(static_cast<int64_t>(value));
    return ArithFault::None;
}

// A float operand: a float literal's value (read already), anything else by the prefixed reader.
double float_operand(const ArithOperand& operand, bool is_float_literal, double literal)
{
    // A plain operand is never read as a float literal; its number is taken directly, before any
    // literal or text is looked at.
    if (operand.plain)
        return static_cast<double>(operand.value);
    if (is_float_literal)
        return literal;
    return static_cast<double>(read_prefixed_integer(operand.text));
}

// A non-plain operand's text is read by `atol64`; the bitwise and shift operators of float mode
// take their integers this way.
int64_t decimal_operand(const ArithOperand& operand) { return operand.plain ? operand.value : atol64(operand.text); }

// MSVC's conversion of an out-of-range double to a 32-bit integer gives the "integer indefinite".
int32_t truncate_to_int32(double value)
{
    // The negated test also sends NaN to the fallback. The bounds are exclusive, so -2147483648.9
    // still truncates to the minimum normally.
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

int64_t truncate_to_int64(double value)
{
    // 9223372036854775808.0 is exactly 2^63, so every double inside these bounds converts without
    // undefined behaviour.
    if (!(value > -9223372036854775808.0 && value < 9223372036854775808.0))
        return kMin64;
    return static_cast<int64_t>(value);
}

// The product of two operands of at least 2147483647: the integer parts multiply in 64 bits
// (wrapping) and the fraction is kept apart, written "integer.fraction" with 15 digits.
void big_product(double a, double b, NumberText& out)
{
    // The product (aw+af)(bw+bf) is split as aw*bw + (aw*bf + af*bw) + af*bf. Only the first term
    // is taken in integers; the fractional terms are summed apart so their digits are not lost to
    // double rounding.
    double a_whole = 0.0, b_whole = 0.0;
    double a_fraction = std::modf(a, &a_whole);
    double b_fraction = std::modf(b, &b_whole);
    int64_t ia = truncate_to_int64(a_whole);
    int64_t ib = truncate_to_int64(b_whole);
    // The whole part of the cross terms joins the integer sum, and its fractional part joins
    // af*bf.
    double cross = a_whole * b_fraction + a_fraction * b_whole;
    double cross_whole = 0.0;
    double fraction = std::modf(cross, &cross_whole) + a_fraction * b_fraction;
    double carry = 0.0;
    // A fraction sum of 1 or more carries its whole part into the integer sum.
    fraction = std::modf(fraction, &carry);
    uint64_t whole = wrap_mul(ia, ib) + static_cast<uint64_t>(truncate_to_int64(cross_whole))
        + static_cast<uint64_t>(truncate_to_int64(carry));
    // Rounding to 15 digits can reach exactly 10^15 (for example 0.9999999999999999), which
    // carries 1 into the whole part and leaves digits 0.
    auto digits = static_cast<int64_t>(std::llround(fraction * 1e15));
    if (digits >= 1000000000000000) {
        digits -= 1000000000000000;
        ++whole;
    }
    // The text is written without a known reading, so a later operand reads it from its text.
    out.has_reading = false;
    char* text = out.data;
    size_t length = write_int(text, static_cast<int64_t>(whole));
    text[length++] = '.';
    char fraction_text[24];
    size_t fraction_length = write_int(fraction_text, digits);
    // The fraction is left-padded to 15 digits: whole 6 with digits 5 is written
    // "6.000000000000005".
    for (size_t pad = fraction_length; pad < 15; ++pad)
        text[length++] = '0';
    for (size_t i = 0; i < fraction_length; ++i)
        text[length++] = fraction_text[i];
    // No NUL is written here; `ArithValue::write` adds it.
    out.length = length;
}

// Float mode; the flags tell which operands are float literals, read as `literals`.
ArithFault float_operator(ArithOp op, const ArithOperand& left, const ArithOperand& right, bool left_float,
    bool right_float, const double* literals, ArithValue& out, bool defer)
{
    // Every float-mode result is text.
    out.plain = false;
    // `&&` counts as and and `||` as or here. `|| 2.5 4` ORs the two integer readings and writes
    // the result as a fixed 15-decimal float.
    if (bitwise_in_float_mode(op)) { // the texts are read again as decimal integers
        int64_t x = decimal_operand(left);
        int64_t y = decimal_operand(right);
        bool is_or = op == ArithOp::Or || op == ArithOp::LogicalOr || op == ArithOp::OtherOr;
        bool is_xor = op == ArithOp::Xor || op == ArithOp::OtherXor;
        int64_t bits = is_or ? (x | y) : is_xor ? (x ^ y) : (x & y);
        out.text = format_fixed(static_cast<double>(bits), kFixed15);
        return ArithFault::None;
    }
    // `literals[0]` belongs to the left operand and `literals[1]` to the right.
    double a = float_operand(left, left_float, literals[0]);
    double b = float_operand(right, right_float, literals[1]);
    double value = 0.0;
    switch (op) {
    case ArithOp::Add:
        value = a + b;
        break;
    case ArithOp::Sub:
        value = a - b;
        break;
    case ArithOp::Mul:
        // A product of two operands this large goes to `big_product` and is never deferred.
        if (a >= 2147483647.0 && b >= 2147483647.0) {
            big_product(a, b, out.text);
            return ArithFault::None;
        }
        value = a * b;
        break;
    case ArithOp::Div:
        // -0.0 compares equal to 0.0, so it faults too.
        if (b == 0.0)
            return ArithFault::FloatDivision;
        value = a / b;
        break;
    case ArithOp::Mod:
        if (b == 0.0)
            return ArithFault::Modulo;
        // The quotient is truncated to int32: `% 7.5 2` gives 7.5 - 3*2 = 1.5. A quotient outside
        // the int32 range becomes the int32 minimum.
        value = a - static_cast<double>(truncate_to_int32(a / b)) * b;
        break;
    case ArithOp::Pow:
        // Pow has no fault in float mode.
        value = std::pow(a, b);
        break;
    case ArithOp::Shl:
    case ArithOp::Shr: {
        int64_t x = decimal_operand(left);
        int64_t y = decimal_operand(right);
        int64_t bits;
        if (op == ArithOp::Shr)
            bits = x >> (y < 0 || y >= 64 ? 63 : y);
        else
            bits = (y < 0 || y >= 64) ? 0 : static_cast<int64_t>(static_cast<uint64_t>(x) << y);
        value = static_cast<double>(bits);
        break;
    }
    // Only `Other` arrives here, because the bitwise names returned above.
    default:
        value = 0.0;
        break;
    }
    // `fixed_reading` fills `out.reading` when the reading can be known without the text; the text
    // is then written only when `write` is called.
    if (defer && fixed_reading(value, kFixed15, out.reading)) {
        out.deferred = true;
        out.unwritten = value;
        return ArithFault::None;
    }
    out.text = format_fixed(value, kFixed15);
    return ArithFault::None;
}

} // namespace

namespace {

// With a NaN both tests are false, so the order is 0.
template <typename T> int order_of(T a, T b) { return a < b ? -1 : (b < a ? 1 : 0); }

} // namespace

// Dividing the most negative value by -1 is undefined in C++, so that pair gives the most negative
// value, as a wrap would.
std::int64_t wrapping_quotient(std::int64_t a, std::int64_t b) { return (a == kMin64 && b == -1) ? kMin64 : a / b; }

void ArithValue::set_integer(std::int64_t v)
{
    deferred = false;
    value = v;
    // Only values of at most 18 digits read back as plain decimals, so anything wider gets its
    // text at once: 10^18 is stored as "1000000000000000000".
    plain = v >= -kWidestPlain && v <= kWidestPlain;
    if (!plain)
        text = format_int(v);
}

// A plain value's text is rewritten from the number on every call. A deferred one is written once
// and its flag cleared. Any other value already has its text.
std::string_view ArithValue::write()
{
    if (plain) {
        text = format_int(value);
    } else if (deferred) {
        text = format_fixed(unwritten, kFixed15);
        deferred = false;
    }
    text.data[text.length] = '\0'; // the buffer holds more than the longest text
    return text.view();
}

ArithOp arith_op_of(std::string_view name)
{
    // Any other one-character name is no operator. Two-character names must match exactly, and
    // longer names are classed only by their first character.
    if (name.size() == 1) {
        switch (name[0]) {
        case '+':
            return ArithOp::Add;
        case '-':
            return ArithOp::Sub;
        case '*':
            return ArithOp::Mul;
        case '/':
            return ArithOp::Div;
        case '%':
            return ArithOp::Mod;
        case '&':
            return ArithOp::And;
        case '|':
            return ArithOp::Or;
        case '^':
            return ArithOp::Xor;
        default:
            return ArithOp::Other;
        }
    }
    if (name == "**")
        return ArithOp::Pow;
    if (name == "&&")
        return ArithOp::LogicalAnd;
    if (name == "||")
        return ArithOp::LogicalOr;
    if (name == "<<")
        return ArithOp::Shl;
    if (name == ">>")
        return ArithOp::Shr;
    // "&&&" and "&x" land here as OtherAnd; "&" and "&&" were matched above.
    if (name.starts_with('&'))
        return ArithOp::OtherAnd;
    if (name.starts_with('|'))
        return ArithOp::OtherOr;
    if (name.starts_with('^'))
        return ArithOp::OtherXor;
    return ArithOp::Other;
}

// Only exact names count; any other name is Other.
Relation relation_of(std::string_view name)
{
    if (name == "==")
        return Relation::Equal;
    if (name == "!=")
        return Relation::NotEqual;
    if (name == "<")
        return Relation::Less;
    if (name == "<=")
        return Relation::LessEqual;
    if (name == ">")
        return Relation::Greater;
    if (name == ">=")
        return Relation::GreaterEqual;
    return Relation::Other;
}

ArithFault integer_value(ArithOp op, std::int64_t a, std::int64_t b, int width, ArithValue& out)
{
    out.deferred = false;
    return integer_operator(op, a, b, width, out);
}

ArithFault mixed_value(ArithOp op, const ArithOperand& a, const ArithOperand& b, int width, ArithValue& out, bool defer)
{
    out.deferred = false;
    // Known readings seed the literals. An operand counts as float when it has a reading or its
    // non-plain text reads as a float literal.
    double literals[2] = { a.reading, b.reading };
    // The `has_reading` test comes first, so the null text of a deferred operand is never read.
    bool a_float = a.has_reading || (!a.plain && read_float_literal(a.text, literals[0]));
    bool b_float = b.has_reading || (!b.plain && read_float_literal(b.text, literals[1]));
    if (a_float || b_float)
        return float_operator(op, a, b, a_float, b_float, literals, out, defer);
    // Neither operand is a float, so any non-plain text is read as a prefixed integer.
    return integer_operator(op, a.plain ? a.value : read_prefixed_integer(a.text),
        b.plain ? b.value : read_prefixed_integer(b.text), width, out);
}

bool relation_of_texts(Relation relation, const ArithOperand& a, const ArithOperand& b, bool is_unsigned, bool& holds)
{
    std::string_view x = a.text;
    std::string_view y = b.text;
    // Class 0 is not a number and class 2 is read as a float; any other nonzero class is read as
    // an integer. The right text is classified only when the left one is a number.
    int class_x = classify_number(x);
    int class_y = class_x ? classify_number(y) : 0;
    if (class_x == 0 || class_y == 0) {
        // The word "{}" compares as the empty text.
        if (x == "{}")
            x = {};
        if (y == "{}")
            y = {};
        holds = relation_holds(relation, x.compare(y)); // bytes compare as unsigned characters
    } else if (class_x == 2 || class_y == 2) {
        double u = class_x == 2 ? atof_rules(x) : static_cast<double>(read_prefixed_integer(x));
        double v = class_y == 2 ? atof_rules(y) : static_cast<double>(read_prefixed_integer(y));
        holds = relation_holds(relation, order_of(u, v)); // decimal texts never read as NaN
    } else {
        // Two integers under a relation of no name are refused. Texts that are not numbers under
        // such a relation still return true, with `holds` false.
        if (relation == Relation::Other)
            return false;
        // `is_unsigned` matters only when both texts are integers.
        holds = relation_holds(relation, integer_order(read_prefixed_integer(x), read_prefixed_integer(y), is_unsigned));
    }
    return true;
}

} // namespace kesta

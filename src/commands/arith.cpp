// Prefix arithmetic and comparison: the operator family (+ - * / % ** & | ^ && || << >>), the
// relational operators, the assignment operators, the increments and the string comparisons.
// These run in every loop, so a handler reads its words in place and writes its number into
// a stack buffer; the only allocation is the interpreter result growing.

#include "commands/registry.h"
#include "incw/strings.h"
#include "core/numbers.h"
#include "incw/console.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace kesta {

namespace {

using std::int64_t;
using std::uint64_t;

constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();

// The exception report: shown only while diagnostics are on; the command fails and leaves the
// result as it was.
int raise_exception(const char* command, const char* detail)
{
    const ProcessState& ps = process();
    if (ps.options.verbose || ps.debug || ps.step_mode) {
        set_text_attr(0x0C);
        console_printf("\nException in '%s' at line %li", command, ps.source_line);
        if (detail)
            console_printf(" (%s)", detail);
        reset_colour();
        console_write("\n");
    }
    return Error;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

void set_result_number(Interp* interp, const NumberText& text)
{
    interp->result.assign(text.data, text.length);
}

uint64_t wrap_add(int64_t a, int64_t b) { return static_cast<uint64_t>(a) + static_cast<uint64_t>(b); }
uint64_t wrap_sub(int64_t a, int64_t b) { return static_cast<uint64_t>(a) - static_cast<uint64_t>(b); }
uint64_t wrap_mul(int64_t a, int64_t b) { return static_cast<uint64_t>(a) * static_cast<uint64_t>(b); }

// Quotient and remainder truncated toward zero; the one overflowing pair wraps.
int64_t quotient(int64_t a, int64_t b) { return (a == kMin64 && b == -1) ? kMin64 : a / b; }
int64_t remainder(int64_t a, int64_t b) { return b == -1 ? 0 : a % b; }

// ---------------------------------------------------------------------------------------------
// The operator family

enum class Op { Add, Sub, Mul, Div, Mod, Pow, And, Or, Xor, LogicalAnd, LogicalOr, Shl, Shr, Other };

Op operator_of(std::string_view name)
{
    if (name.size() == 1) {
        switch (name[0]) {
        case '+':
            return Op::Add;
        case '-':
            return Op::Sub;
        case '*':
            return Op::Mul;
        case '/':
            return Op::Div;
        case '%':
            return Op::Mod;
        case '&':
            return Op::And;
        case '|':
            return Op::Or;
        case '^':
            return Op::Xor;
        default:
            return Op::Other;
        }
    }
    if (name == "**")
        return Op::Pow;
    if (name == "&&")
        return Op::LogicalAnd;
    if (name == "||")
        return Op::LogicalOr;
    if (name == "<<")
        return Op::Shl;
    if (name == ">>")
        return Op::Shr;
    return Op::Other;
}

// The product of a with itself, exponent times, wrapping in 64 bits (by squaring, so a large
// exponent costs no more than 32 steps).
uint64_t integer_power(int64_t base, int32_t exponent)
{
    if (exponent < 0) { // the integer part of 1 / base^-exponent
        if (base == 1)
            return 1;
        if (base == -1)
            return (exponent & 1) ? static_cast<uint64_t>(-1) : 1;
        return 0;
    }
    uint64_t result = 1;
    uint64_t factor = static_cast<uint64_t>(base);
    for (uint32_t e = static_cast<uint32_t>(exponent); e; e >>= 1) {
        if (e & 1)
            result *= factor;
        factor *= factor;
    }
    return result;
}

int integer_operator(Interp* interp, Op op, char** argv, int argc, int64_t a, int64_t b)
{
    uint64_t value = 0;
    switch (op) {
    case Op::Add:
        value = wrap_add(a, b);
        break;
    case Op::Sub:
        value = wrap_sub(a, b);
        break;
    case Op::Mul:
        value = wrap_mul(a, b);
        break;
    case Op::Div:
        if (b == 0) {
            report_error(interp, "Integer division by zero (%s / %s)\n", argv[1], argv[2]);
            set_result(interp, "0");
            return Error;
        }
        value = static_cast<uint64_t>(quotient(a, b));
        break;
    case Op::Mod:
        if (b == 0)
            return raise_exception(argv[0], "Division by zero");
        value = static_cast<uint64_t>(remainder(a, b));
        break;
    case Op::Pow:
        value = integer_power(a, static_cast<int32_t>(static_cast<uint32_t>(b)));
        if (value == static_cast<uint64_t>(kMin64))
            return raise_exception(argv[0], "** Math overflow");
        break;
    case Op::And:
        value = static_cast<uint64_t>(a & b);
        break;
    case Op::Or:
        value = static_cast<uint64_t>(a | b);
        break;
    case Op::Xor:
        value = static_cast<uint64_t>(a ^ b);
        break;
    case Op::LogicalAnd:
        value = (a != 0 && b != 0) ? 1 : 0;
        break;
    case Op::LogicalOr:
        value = (a != 0 || b != 0) ? 1 : 0;
        break;
    case Op::Shl:
    case Op::Shr: {
        if (b < 0)
            return raise_exception(argv[0], "Negative shift argument");
        int width = argc > 3 ? atol32(argv[3]) : 64;
        uint64_t ua = static_cast<uint64_t>(a);
        if (op == Op::Shl) {
            uint64_t shifted = b >= 64 ? 0 : ua << b;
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
    case Op::Other:
        value = 0;
        break;
    }
    set_result_number(interp, format_int(static_cast<int64_t>(value)));
    return Ok;
}

// A float operand: a float literal by atof, anything else by the prefixed reader.
double float_operand(std::string_view text)
{
    if (starts_float_literal(text))
        return atof_rules(text);
    return static_cast<double>(read_prefixed_integer(text));
}

// MSVC's conversion of an out-of-range double to a 32-bit integer gives the "integer indefinite".
int32_t truncate_to_int32(double value)
{
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

int64_t truncate_to_int64(double value)
{
    if (!(value > -9223372036854775808.0 && value < 9223372036854775808.0))
        return kMin64;
    return static_cast<int64_t>(value);
}

// The product of two operands of at least 2147483647: the integer parts multiply in 64 bits
// (wrapping) and the fraction is kept apart, written "integer.fraction" with 15 digits.
void big_product(Interp* interp, double a, double b)
{
    double a_whole = 0.0, b_whole = 0.0;
    double a_fraction = std::modf(a, &a_whole);
    double b_fraction = std::modf(b, &b_whole);
    int64_t ia = truncate_to_int64(a_whole);
    int64_t ib = truncate_to_int64(b_whole);
    double cross = a_whole * b_fraction + a_fraction * b_whole;
    double cross_whole = 0.0;
    double fraction = std::modf(cross, &cross_whole) + a_fraction * b_fraction;
    double carry = 0.0;
    fraction = std::modf(fraction, &carry);
    uint64_t whole = wrap_mul(ia, ib) + static_cast<uint64_t>(truncate_to_int64(cross_whole))
        + static_cast<uint64_t>(truncate_to_int64(carry));
    auto digits = static_cast<int64_t>(std::llround(fraction * 1e15));
    if (digits >= 1000000000000000) {
        digits -= 1000000000000000;
        ++whole;
    }
    char text[64];
    size_t length = write_int(text, static_cast<int64_t>(whole));
    text[length++] = '.';
    char fraction_text[24];
    size_t fraction_length = write_int(fraction_text, digits);
    for (size_t pad = fraction_length; pad < 15; ++pad)
        text[length++] = '0';
    for (size_t i = 0; i < fraction_length; ++i)
        text[length++] = fraction_text[i];
    interp->result.assign(text, length);
}

int float_operator(Interp* interp, Op op, char** argv)
{
    std::string_view name = argv[0];
    double a = float_operand(argv[1]);
    double b = float_operand(argv[2]);
    double value = 0.0;
    if (!name.empty() && (name[0] == '&' || name[0] == '|' || name[0] == '^')) {
        // Bitwise in float mode: the texts are read again as decimal integers.
        int64_t x = atol64(argv[1]);
        int64_t y = atol64(argv[2]);
        int64_t bits = name[0] == '&' ? (x & y) : name[0] == '|' ? (x | y) : (x ^ y);
        set_result_number(interp, format_fixed(static_cast<double>(bits), kFixed15));
        return Ok;
    }
    switch (op) {
    case Op::Add:
        value = a + b;
        break;
    case Op::Sub:
        value = a - b;
        break;
    case Op::Mul:
        if (a >= 2147483647.0 && b >= 2147483647.0) {
            big_product(interp, a, b);
            return Ok;
        }
        value = a * b;
        break;
    case Op::Div:
        if (b == 0.0) {
            report_error(interp, "Float division by zero (%s / %s)\n", argv[1], argv[2]);
            set_result(interp, "0");
            return Error;
        }
        value = a / b;
        break;
    case Op::Mod:
        if (b == 0.0)
            return raise_exception(argv[0], "Division by zero");
        value = a - static_cast<double>(truncate_to_int32(a / b)) * b;
        break;
    case Op::Pow:
        value = std::pow(a, b);
        break;
    case Op::Shl:
    case Op::Shr: {
        int64_t x = atol64(argv[1]);
        int64_t y = atol64(argv[2]);
        int64_t bits;
        if (op == Op::Shr)
            bits = x >> (y < 0 || y >= 64 ? 63 : y);
        else
            bits = (y < 0 || y >= 64) ? 0 : static_cast<int64_t>(static_cast<uint64_t>(x) << y);
        value = static_cast<double>(bits);
        break;
    }
    default:
        value = 0.0;
        break;
    }
    set_result_number(interp, format_fixed(value, kFixed15));
    return Ok;
}

// + - * / % ** & | ^ && || << >>: float mode when the first operand (or else the second) is a
// float literal; otherwise 64-bit integers that wrap. A third operand is a width for the shifts.
int kestaCommandOperator(Interp* interp, int argc, char** argv, void*)
{
    if (argc < 3)
        return wrong_args(interp, argc, argv);
    Op op = operator_of(argv[0]);
    int64_t a, b;
    if (read_plain_decimal(argv[1], a) && read_plain_decimal(argv[2], b)) // the loop's usual case
        return integer_operator(interp, op, argv, argc, a, b);
    if (starts_float_literal(argv[1]) || starts_float_literal(argv[2]))
        return float_operator(interp, op, argv);
    return integer_operator(
        interp, op, argv, argc, read_prefixed_integer(argv[1]), read_prefixed_integer(argv[2]));
}

// ---------------------------------------------------------------------------------------------
// Relational operators

enum class Relation { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, Other };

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

// Tests a three-way comparison's sign.
bool holds(Relation relation, int order)
{
    switch (relation) {
    case Relation::Equal:
        return order == 0;
    case Relation::NotEqual:
        return order != 0;
    case Relation::Less:
        return order < 0;
    case Relation::LessEqual:
        return order <= 0;
    case Relation::Greater:
        return order > 0;
    case Relation::GreaterEqual:
        return order >= 0;
    case Relation::Other:
        break;
    }
    return false;
}

template <typename T> int order_of(T a, T b) { return a < b ? -1 : (b < a ? 1 : 0); }

// == != < <= > >=: numbers compare as numbers (floats when either is one), anything else as
// bytes; "-unsigned" compares integers without sign.
int kestaCommandRelational(Interp* interp, int argc, char** argv, void*)
{
    if (argc < 3)
        return wrong_args(interp, argc, argv);
    bool is_unsigned = false;
    for (int i = 3; i < argc; ++i)
        if (std::string_view(argv[i]) == "-unsigned")
            is_unsigned = true;
    Relation relation = relation_of(argv[0]);
    if (int64_t x, y;
        relation != Relation::Other && read_plain_decimal(argv[1], x) && read_plain_decimal(argv[2], y)) {
        int order
            = is_unsigned ? order_of(static_cast<uint64_t>(x), static_cast<uint64_t>(y)) : order_of(x, y);
        set_result_bool(interp, holds(relation, order));
        return Ok;
    }
    std::string_view a = argv[1];
    std::string_view b = argv[2];
    int class_a = classify_number(a);
    int class_b = class_a ? classify_number(b) : 0;
    bool result;
    if (class_a == 0 || class_b == 0) {
        if (a == "{}")
            a = {};
        if (b == "{}")
            b = {};
        int order = a.compare(b); // bytes compare as unsigned characters
        result = holds(relation, order);
    } else if (class_a == 2 || class_b == 2) {
        double x = class_a == 2 ? atof_rules(a) : static_cast<double>(read_prefixed_integer(a));
        double y = class_b == 2 ? atof_rules(b) : static_cast<double>(read_prefixed_integer(b));
        result = holds(relation, order_of(x, y)); // decimal texts never read as NaN
    } else {
        if (relation == Relation::Other) // a renamed operator: refused rather than ending the process
            return report_error(interp, "Unhandled operator '%s' in relational\n", argv[0]);
        int64_t x = read_prefixed_integer(a);
        int64_t y = read_prefixed_integer(b);
        int order
            = is_unsigned ? order_of(static_cast<uint64_t>(x), static_cast<uint64_t>(y)) : order_of(x, y);
        result = holds(relation, order);
    }
    set_result_bool(interp, result);
    return Ok;
}

// ---------------------------------------------------------------------------------------------
// Assignment operators

// The direct value update: the value changes whatever the variable's type, and links see it.
void update_value(Interp* interp, Var* var, std::string_view name, std::string_view text)
{
    if (var->type == VarAuto && set_var(interp, name, text) == 0)
        return;
    var->value.assign(text);
    var->size = static_cast<int>(text.size());
    var->changed = 1;
}

// += -= *= /= &= |= ^=: with an existing variable, its value is the left operand and gets the
// new value; otherwise the name itself is the left operand and nothing is stored.
int kestaCommandAssign(Interp* interp, int argc, char** argv, void*)
{
    if (argc < 3)
        return wrong_args(interp, argc, argv);
    bool is_unsigned = false;
    for (int i = 3; i < argc; ++i)
        if (std::string_view(argv[i]) == "-unsigned")
            is_unsigned = true;
    std::string_view name = argv[0];
    char op = name.size() == 2 && name[1] == '=' ? name[0] : '\0';
    Var* var = kestaGetVar(interp, argv[1]);
    // Held as the value's own text until the new value is written.
    std::string_view left = argv[1];
    if (var) {
        left = var_value(interp, var);
        if (left.empty())
            left = "0";
    }
    std::string_view right = argv[2];
    NumberText text;
    if (starts_float_literal(left) || starts_float_literal(right)) {
        double x = atof_rules(left);
        double y = atof_rules(right);
        double value;
        switch (op) {
        case '+':
            value = x + y;
            break;
        case '-':
            value = x - y;
            break;
        case '*':
            value = x * y;
            break;
        case '/':
            if (y == 0.0)
                return report_error(interp, "%s: Division by zero\n", argv[0]);
            value = x / y;
            break;
        default:
            return report_error(interp, "%s: Unhandled float operator\n", argv[0]);
        }
        text = format_fixed(value, kFixedDefault);
    } else {
        int64_t x = atol64(left);
        int64_t y = atol64(right);
        uint64_t ux = static_cast<uint64_t>(x);
        uint64_t uy = static_cast<uint64_t>(y);
        uint64_t value;
        switch (op) {
        case '+':
            value = ux + uy;
            break;
        case '-':
            value = ux - uy;
            break;
        case '*':
            value = ux * uy;
            break;
        case '/':
            if (y == 0)
                return report_error(interp, "%s: Division by zero\n", argv[0]);
            value = is_unsigned ? ux / uy : static_cast<uint64_t>(quotient(x, y));
            break;
        case '|':
            value = ux | uy;
            break;
        case '&':
            value = ux & uy;
            break;
        case '^':
            value = ux ^ uy;
            break;
        default:
            return report_error(interp, "%s: Unhandled integer operator\n", argv[0]);
        }
        text = is_unsigned ? format_uint(value) : format_int(static_cast<int64_t>(value));
    }
    if (var)
        update_value(interp, var, argv[1], text.view());
    set_result_number(interp, text);
    return Ok;
}

// ---------------------------------------------------------------------------------------------
// Increment and decrement

// ++ -- incr decr: a variable is read by the prefixed reader and stored back; an array element
// must hold a number; a bare number is stepped and returned without storing.
int kestaCommandIncrement(Interp* interp, int argc, char** argv, void*)
{
    if (argc < 2)
        return wrong_args(interp, argc, argv);
    bool is_unsigned = false;
    int width = 0;
    for (int i = 2; i < argc; ++i) {
        std::string_view word = argv[i];
        if (equal_nocase(word, "-unsigned")) {
            is_unsigned = true;
        } else if (equal_nocase(word, "-width") && i + 1 < argc) {
            width = atol32(argv[++i]);
            if (width < 0)
                width = 0;
        }
    }
    int64_t step = argc == 2 ? 1 : atol64(argv[2]); // an option in this place steps by 0
    std::string_view name = argv[0];
    bool up = name == "++" || equal_nocase(name, "incr");
    auto apply = [&](int64_t value) { return up ? wrap_add(value, step) : wrap_sub(value, step); };

    if (Var* var = kestaGetVar(interp, argv[1])) {
        std::string_view current = var_value(interp, var);
        PrefixedInteger read = read_prefixed(current);
        if (!read.ok) {
            std::string copy(current);
            return report_error(interp, "%s: Unknown type %s\n", argv[0], copy.c_str());
        }
        uint64_t value = apply(read.value);
        NumberText text = is_unsigned ? format_uint(value) : format_int(static_cast<int64_t>(value));
        if (set_var(interp, argv[1], text.view()) != 0)
            return Error;
        set_result_number(interp, text);
        return Ok;
    }

    const std::string* element = nullptr;
    if (array_fetch_element(interp, argv[1], &element)) {
        std::string_view current = element ? std::string_view(*element) : std::string_view();
        if (!is_loose_numeric(current) && !is_strict_numeric(current)) {
            std::string copy(current);
            return report_error(interp, "%s: Array argument '%s' is not a number\n", argv[0], copy.c_str());
        }
        uint64_t value = apply(atol64(current));
        NumberText text;
        if (is_unsigned)
            text = format_uint(value);
        else if (width == 0)
            text = format_int(static_cast<int64_t>(value));
        else if (width == 8)
            text = format_int(static_cast<int64_t>(value & 0xFF));
        else if (width == 16)
            text = format_int(static_cast<int64_t>(value & 0xFFFF));
        else if (width == 32)
            text = format_uint(value & 0xFFFFFFFFU);
        // any other width writes nothing
        int code = array_store_element(interp, argv[1], text.view());
        set_result_number(interp, text);
        return code;
    }

    std::string_view word = argv[1];
    if (!is_loose_numeric(word) && !is_strict_numeric(word))
        return report_error(
            interp, "%s: Argument '%s' is neither scalar variable or number\n", argv[0], argv[1]);
    uint64_t value = apply(read_prefixed_integer(word));
    set_result_number(interp, is_unsigned ? format_uint(value) : format_int(static_cast<int64_t>(value)));
    return Ok;
}

// +++ name: the variable's value plus one, stored back; without a variable, the word plus one.
int kestaCommandPreIncrement(Interp* interp, int argc, char** argv, void*)
{
    if (argc < 2)
        return wrong_args(interp, argc, argv);
    Var* var = kestaGetVar(interp, argv[1]);
    std::string_view current = var ? var_value(interp, var) : std::string_view(argv[1]);
    PrefixedInteger read = read_prefixed(current);
    if (!read.ok) {
        std::string copy(current);
        return report_error(interp, "%s: Unknown type %s\n", argv[0], copy.c_str());
    }
    NumberText text = format_int(static_cast<int64_t>(wrap_add(read.value, 1)));
    if (var && set_var(interp, argv[1], text.view()) != 0)
        return Error;
    set_result_number(interp, text);
    return Ok;
}

// ! and ~: the logical not and the 64-bit complement of a number.
int kestaCommandNot(Interp* interp, int argc, char** argv, void*)
{
    bool is_unsigned = false;
    for (int i = 2; i < argc; ++i)
        if (std::string_view(argv[i]) == "-unsigned")
            is_unsigned = true;
    if (argc > 3 && !is_unsigned) // two or more words after the value need "-unsigned" among them
        return wrong_args(interp, argc, argv);
    std::string_view value = argc > 1 ? std::string_view(argv[1]) : std::string_view();
    if (value.empty()) {
        set_result(interp, "1");
        return Ok;
    }
    if (!is_strict_numeric(value) && !is_hex_literal(value))
        return report_error(interp, "%s: Invalid argument '%s'. Expected number\n", argv[0], argv[1]);
    int64_t number = read_prefixed_integer(value);
    if (argv[0][0] == '!') {
        set_result_bool(interp, number == 0);
        return Ok;
    }
    uint64_t complement = ~static_cast<uint64_t>(number);
    set_result_number(
        interp, is_unsigned ? format_uint(complement) : format_int(static_cast<int64_t>(complement)));
    return Ok;
}

// ---------------------------------------------------------------------------------------------
// String comparisons

enum class Compare { Eq, Ne, Lt, Gt, Le, Ge };

// The case-insensitive comparison of the runtime (both sides lowered), limited to `limit`
// bytes; a text ends at its end as at a NUL.
int compare_texts(std::string_view a, std::string_view b, bool nocase, size_t limit)
{
    for (size_t i = 0; i < limit; ++i) {
        unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        if (nocase) {
            x = static_cast<unsigned char>(lower(static_cast<char>(x)));
            y = static_cast<unsigned char>(lower(static_cast<char>(y)));
        }
        if (x != y)
            return x < y ? -1 : 1;
        if (x == 0)
            return 0;
    }
    return 0;
}

bool test_compare(Compare kind, int order)
{
    switch (kind) {
    case Compare::Eq:
        return order == 0;
    case Compare::Ne:
        return order != 0;
    case Compare::Lt:
        return order < 0;
    case Compare::Gt:
        return order > 0;
    case Compare::Le:
        return order <= 0;
    case Compare::Ge:
        return order >= 0;
    }
    return false;
}

bool base_compare(std::string_view stem, Compare& kind)
{
    static constexpr struct {
        std::string_view name;
        Compare kind;
    } kNames[] = {
        { "eq", Compare::Eq },
        { "ne", Compare::Ne },
        { "lt", Compare::Lt },
        { "gt", Compare::Gt },
        { "le", Compare::Le },
        { "ge", Compare::Ge },
    };
    for (const auto& entry : kNames) {
        if (entry.name == stem) {
            kind = entry.kind;
            return true;
        }
    }
    return false;
}

// eq ne lt gt le ge, the "i" forms ignoring case and eqn/nen comparing a count of bytes.
int kestaCommandCompare(Interp* interp, int argc, char** argv, void*)
{
    if (argc < 3)
        return wrong_args(interp, argc, argv);
    bool nocase = false;
    int count_index = 0;
    std::string_view words[3];
    for (int i = 1; i < argc; ++i) {
        std::string_view word = argv[i];
        bool empty = word == "{}" || word == "\"\"";
        if (empty)
            word = {};
        if (i < 3)
            words[i] = word;
        if (empty)
            continue;
        if (equal_nocase(word, "-nocase"))
            nocase = true;
        else if ((word.empty() || word[0] != '-') && i > 2)
            count_index = i;
    }
    std::string_view a = words[1];
    std::string_view b = words[2];
    std::string_view name = argv[0];
    Compare kind;
    bool result;
    if (count_index) {
        if (name != "eqn" && name != "nen")
            return wrong_args(interp, argc, argv);
        int count = atol32(argv[count_index]);
        int order = compare_texts(a, b, nocase, static_cast<size_t>(count < 0 ? 0 : count));
        result = name == "eqn" ? order == 0 : order != 0;
    } else if (nocase) {
        if (!base_compare(name, kind))
            return wrong_args(interp, argc, argv);
        result = test_compare(kind, compare_texts(a, b, true, std::string_view::npos));
    } else if (base_compare(name, kind)) {
        result = test_compare(kind, compare_texts(a, b, false, std::string_view::npos));
    } else if (name.size() == 3 && name[2] == 'i' && base_compare(name.substr(0, 2), kind)) {
        result = test_compare(kind, compare_texts(a, b, true, std::string_view::npos));
    } else {
        return wrong_args(interp, argc, argv);
    }
    set_result_bool(interp, result);
    return Ok;
}

const CommandEntry kEntries[] = {
    { "+", kestaCommandOperator },
    { "-", kestaCommandOperator },
    { "*", kestaCommandOperator },
    { "/", kestaCommandOperator },
    { "**", kestaCommandOperator },
    { ">>", kestaCommandOperator },
    { "<<", kestaCommandOperator },
    { "%", kestaCommandOperator },
    { "&", kestaCommandOperator },
    { "|", kestaCommandOperator },
    { "^", kestaCommandOperator },
    { "&&", kestaCommandOperator },
    { "||", kestaCommandOperator },
    { ">", kestaCommandRelational },
    { ">=", kestaCommandRelational },
    { "<", kestaCommandRelational },
    { "<=", kestaCommandRelational },
    { "==", kestaCommandRelational },
    { "!=", kestaCommandRelational },
    { "*=", kestaCommandAssign },
    { "+=", kestaCommandAssign },
    { "-=", kestaCommandAssign },
    { "/=", kestaCommandAssign },
    { "&=", kestaCommandAssign },
    { "|=", kestaCommandAssign },
    { "^=", kestaCommandAssign },
    { "eq", kestaCommandCompare },
    { "ne", kestaCommandCompare },
    { "lt", kestaCommandCompare },
    { "gt", kestaCommandCompare },
    { "le", kestaCommandCompare },
    { "ge", kestaCommandCompare },
    { "eqi", kestaCommandCompare },
    { "nei", kestaCommandCompare },
    { "lti", kestaCommandCompare },
    { "gti", kestaCommandCompare },
    { "lei", kestaCommandCompare },
    { "gei", kestaCommandCompare },
    { "eqn", kestaCommandCompare },
    { "nen", kestaCommandCompare },
    { "+++", kestaCommandPreIncrement },
    { "++", kestaCommandIncrement },
    { "--", kestaCommandIncrement },
    { "!", kestaCommandNot },
    { "decr", kestaCommandIncrement },
    { "incr", kestaCommandIncrement },
    { "~", kestaCommandNot },
};

} // namespace

extern const CommandFamily kArithCommands { kEntries };

} // namespace kesta

#pragma once
// The arithmetic of the operator commands (+ - * / % ** & | ^ && || << >>) and the relational
// commands (== != < <= > >=) on their two operands, apart from the interpreter: the commands
// report the faults, and the evaluator's arithmetic plans (core/arith_plan.h) compute whole
// nested operator commands with the same functions.

#include "core/kesta.h"
#include "core/numbers.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kesta {

// Other* are names of no operator (a renamed command): 0 in integer mode; in float mode the
// ones that begin with & | ^ still take that bitwise operation.
enum class ArithOp : std::uint8_t {
    Add, Sub, Mul, Div, Mod, Pow, And, Or, Xor, LogicalAnd, LogicalOr, Shl, Shr,
    Other, OtherAnd, OtherOr, OtherXor
};
ArithOp arith_op_of(std::string_view name);

enum class Relation : std::uint8_t { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, Other };
Relation relation_of(std::string_view name);
// Whether a three-way comparison's sign satisfies the relation (false for Other).
inline bool relation_holds(Relation relation, int order)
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

// One operand word: its NUL-terminated text, and its value when the text is a plain decimal
// (read_plain_decimal). arith_value never reads a plain operand's text; relation_value reads
// both texts unless both operands are plain.
struct ArithOperand {
    const char* text = nullptr;
    bool plain = false;
    std::int64_t value = 0;
    // A float literal whose value is known without reading it (a computed result's reading).
    bool has_reading = false;
    double reading = 0.0;
};
// Fills `operand` in place (a copy through a temporary stalls on the partly written fields).
inline void read_operand(ArithOperand& operand, const char* text)
{
    operand.text = text;
    operand.has_reading = false;
    operand.plain = read_plain_decimal(text, operand.value);
}
// The same for a variable's own value.
inline void read_operand(ArithOperand& operand, const std::string& text)
{
    operand.text = text.c_str();
    operand.has_reading = false;
    operand.plain = read_plain_string(text, operand.value);
}
// read_plain_string of a value's text, read once: the answer stays beside the text until it
// changes (while values keep their forms).
inline bool read_plain_value(const Value& value, std::int64_t& out)
{
    if (!forms_enabled())
        return read_plain_string(value.text(), out);
    switch (value.integer_reading(out)) {
    case 1:
        return true;
    case 2:
    case 3:
        return false;
    default:
        break;
    }
    bool plain = read_plain_string(value.text(), out);
    value.keep_integer_reading(plain, out);
    return plain;
}
// Keeps a plain decimal's reading beside the value just given its text (format_int's).
inline void keep_integer(const Value& value, std::int64_t integer)
{
    if (forms_enabled())
        value.keep_integer_reading(true, integer);
}
[[gnu::always_inline]] inline void read_operand(ArithOperand& operand, const Value& value)
{
    operand.text = value.c_str();
    operand.has_reading = false;
    operand.plain = read_plain_value(value, operand.value);
    if (!operand.plain)
        operand.has_reading = value.float_reading(operand.reading);
}
// Keeps a float literal's reading beside the value just given its text.
inline void keep_float(const Value& value, double reading)
{
    if (forms_enabled())
        value.keep_float_reading(reading);
}
// Keeps a computed number's reading beside the value just given its text.
inline void keep_number(const Value& value, const NumberText& number)
{
    if (number.has_reading && number.reading_decimals > 0)
        keep_float(value, number.reading());
}
// A computed number's text as an operand: its reading comes along.
inline void read_operand(ArithOperand& operand, const NumberText& number)
{
    read_operand(operand, number.data);
    operand.has_reading = number.has_reading && !operand.plain;
    if (operand.has_reading)
        operand.reading = number.reading();
}
// A literal word's operand, read once when a plan is made (the plan keeps the word: `text` is
// pointed at it when the operand is used).
inline ArithOperand literal_operand(const char* text)
{
    ArithOperand operand;
    read_operand(operand, text);
    operand.has_reading = !operand.plain && read_float_literal(text, operand.reading);
    operand.text = nullptr;
    return operand;
}
inline ArithOperand arith_operand(const char* text)
{
    ArithOperand operand;
    read_operand(operand, text);
    return operand;
}

// A computed value: a plain decimal held as its number (its text is format_int(value), which
// reads back as the same plain decimal), or a text (NUL-terminated after its length).
struct ArithValue {
    bool plain = false;
    std::int64_t value = 0;
    NumberText text;
    // A float result whose text is left unwritten until asked for (arith_value's `defer`):
    // `reading` is what that text reads back as; `text` holds nothing meanwhile.
    bool deferred = false;
    double unwritten = 0.0; // the number the text is written from
    double reading = 0.0;
    void set_integer(std::int64_t v);
    std::string_view write(); // the text, NUL-terminated, written first for a plain or deferred value
    // The value as an operand of the next operator: a deferred one by its reading alone (its
    // text is null: arith_value reads no text of a float operand but for bitwise and shift
    // operators, see needs_operand_texts).
    void as_operand(ArithOperand& operand) const
    {
        operand.text = nullptr;
        operand.plain = false;
        operand.value = 0;
        operand.has_reading = true;
        operand.reading = reading;
    }
};

// What stops an operator: the command reports it and fails.
enum class ArithFault : std::uint8_t { None, IntegerDivision, FloatDivision, Modulo, PowerOverflow, NegativeShift };

// `op a b` with a width for the shifts (64 unless the command has a third word).
// With `defer`, a float result's text is left unwritten when its reading can be worked out
// without it (out.deferred tells). Two plain operands, the loops' usual case, go straight to
// the integer operators (the other case needs a larger frame to call).
ArithFault integer_value(ArithOp op, std::int64_t a, std::int64_t b, int width, ArithValue& out);
ArithFault mixed_value(ArithOp op, const ArithOperand& a, const ArithOperand& b, int width, ArithValue& out, bool defer);
inline ArithFault arith_value(ArithOp op, const ArithOperand& a, const ArithOperand& b, int width, ArithValue& out,
    bool defer = false)
{
    if (a.plain && b.plain)
        return integer_value(op, a.value, b.value, width, out);
    return mixed_value(op, a, b, width, out, defer);
}
// The operators that are bitwise in float mode (by the name's first character, so the logical
// ones too).
inline bool bitwise_in_float_mode(ArithOp op)
{
    switch (op) {
    case ArithOp::And:
    case ArithOp::Or:
    case ArithOp::Xor:
    case ArithOp::LogicalAnd:
    case ArithOp::LogicalOr:
    case ArithOp::OtherAnd:
    case ArithOp::OtherOr:
    case ArithOp::OtherXor:
        return true;
    default:
        return false;
    }
}
// The operators that read their float operands' texts again (as decimal integers).
inline bool needs_operand_texts(ArithOp op)
{
    return bitwise_in_float_mode(op) || op == ArithOp::Shl || op == ArithOp::Shr;
}
// The sign of x - y, as signed or as unsigned 64-bit integers.
inline int integer_order(std::int64_t x, std::int64_t y, bool is_unsigned)
{
    if (is_unsigned)
        return (static_cast<std::uint64_t>(x) > static_cast<std::uint64_t>(y)) - (static_cast<std::uint64_t>(x) < static_cast<std::uint64_t>(y));
    return (x > y) - (x < y);
}
// relation_value for operands that are not both plain: their texts decide.
bool relation_of_texts(Relation relation, const ArithOperand& a, const ArithOperand& b, bool is_unsigned, bool& holds);
// The relational test; false when the relation is Other and the operands are integers (a
// renamed relational command, which the command refuses). Two plain operands are compared here.
inline bool relation_value(Relation relation, const ArithOperand& a, const ArithOperand& b, bool is_unsigned, bool& holds)
{
    if (relation != Relation::Other && a.plain && b.plain) {
        holds = relation_holds(relation, integer_order(a.value, b.value, is_unsigned));
        return true;
    }
    return relation_of_texts(relation, a, b, is_unsigned, holds);
}

// The quotient truncated toward zero; the one overflowing pair (the most negative value by -1) wraps.
std::int64_t wrapping_quotient(std::int64_t a, std::int64_t b);

// The operator and relational commands, registered by the arithmetic family; the plans check
// that the names they compute still run these.
int operator_command(Interp* interp, int argc, char** argv, void* data);
int relational_command(Interp* interp, int argc, char** argv, void* data);

} // namespace kesta

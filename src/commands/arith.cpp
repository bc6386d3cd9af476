// Prefix arithmetic and comparison: the operator family (+ - * / % ** & | ^ && || << >>), the
// relational operators, the assignment operators, the increments and the string comparisons.
// These run in every loop, so a handler reads its words in place and writes its number into
// a stack buffer; the only allocation is the interpreter result growing.

#include "commands/registry.h"
#include "incw/strings.h"
#include "core/arithmetic.h"
#include "core/numbers.h"
#include "core/script_cache.h"
#include "incw/console.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace kesta {

namespace {

using std::int64_t;
using std::uint64_t;


// The exception report: shown only while diagnostics are on; the command fails and leaves the
// result as it was.
int raise_exception(const char* command, const char* detail)
{
    const ProcessState& ps = process();
    if (ps.options.verbose || ps.debug || ps.step_mode) {
        DiagnosticScope diagnostic;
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

// Whether incr's handler runs as "incr" (in any case) or "++": every other name counts down.
bool counts_up(const char* name)
{
    if (name[0] == 'i' && name[1] == 'n' && name[2] == 'c' && name[3] == 'r' && name[4] == '\0')
        return true; // the usual name, without measuring it
    std::string_view word = name;
    return word == "++" || equal_nocase(word, "incr");
}

uint64_t wrap_add(int64_t a, int64_t b) { return static_cast<uint64_t>(a) + static_cast<uint64_t>(b); }
uint64_t wrap_sub(int64_t a, int64_t b) { return static_cast<uint64_t>(a) - static_cast<uint64_t>(b); }

} // namespace

// + - * / % ** & | ^ && || << >>: float mode when the first operand (or else the second) is a
// float literal; otherwise 64-bit integers that wrap. A third operand is a width for the shifts.
namespace {
// Word `index` of the running command as an operand, its reading kept with its value.
ArithOperand word_operand(Interp* interp, char** argv, int index)
{
    const Interp::CommandWords& w = interp->words;
    if (w.argv != argv || index >= w.argc)
        return arith_operand(argv[index]);
    ArithOperand operand;
    read_operand(operand, *w.values[index]);
    return operand;
}

// The result of an operator command that computed `value`.
void set_arith_result(Interp* interp, ArithValue& value)
{
    set_result(interp, value.write());
    if (value.plain)
        keep_integer(interp->result, value.value);
    else {
        remember_reading(value.text);
        keep_number(interp->result, value.text);
    }
}
} // namespace

int operator_command(Interp* interp, int argc, char** argv, void*)
{
    if (argc < 3)
        return wrong_args(interp, argc, argv);
    ArithOp op = arith_op_of(argv[0]);
    int width = argc > 3 && (op == ArithOp::Shl || op == ArithOp::Shr) ? atol32(argv[3]) : 64;
    ArithValue value;
    switch (arith_value(op, word_operand(interp, argv, 1), word_operand(interp, argv, 2), width, value)) {
    case ArithFault::None:
        set_arith_result(interp, value);
        return Ok;
    case ArithFault::IntegerDivision:
        report_error(interp, "Integer division by zero (%s / %s)\n", argv[1], argv[2]);
        set_result(interp, "0");
        return Error;
    case ArithFault::FloatDivision:
        report_error(interp, "Float division by zero (%s / %s)\n", argv[1], argv[2]);
        set_result(interp, "0");
        return Error;
    case ArithFault::Modulo:
        return raise_exception(argv[0], "Division by zero");
    case ArithFault::PowerOverflow:
        return raise_exception(argv[0], "** Math overflow");
    case ArithFault::NegativeShift:
        return raise_exception(argv[0], "Negative shift argument");
    }
    return Ok;
}

// == != < <= > >=: numbers compare as numbers (floats when either is one), anything else as
// bytes; "-unsigned" compares integers without sign.
int relational_command(Interp* interp, int argc, char** argv, void*)
{
    if (argc < 3)
        return wrong_args(interp, argc, argv);
    bool is_unsigned = false;
    for (int i = 3; i < argc; ++i)
        if (std::string_view(argv[i]) == "-unsigned")
            is_unsigned = true;
    bool holds = false;
    if (!relation_value(relation_of(argv[0]), word_operand(interp, argv, 1), word_operand(interp, argv, 2), is_unsigned,
            holds))
        return report_error(interp, "Unhandled operator '%s' in relational\n", argv[0]); // a renamed operator
    set_result_bool(interp, holds);
    return Ok;
}

namespace {

// An operator or comparison command with two operands at one place in a script: the operation
// is read from its name once. A fault (the handler reports it) or a third word are the handler's.
class CompiledArithmetic final : public CompiledCommand {
public:
    CompiledArithmetic(ArithOp op, Relation relation)
        : m_op(op)
        , m_relation(relation)
    {
    }
    int run(Interp* interp, int argc, char** argv) const override
    {
        if (argc != 3)
            return kDeclined;
        ArithOperand a = word_operand(interp, argv, 1);
        ArithOperand b = word_operand(interp, argv, 2);
        if (m_relation != Relation::Other) {
            bool holds = false;
            if (!relation_value(m_relation, a, b, false, holds))
                return kDeclined;
            set_result_bool(interp, holds);
            return Ok;
        }
        ArithValue value;
        if (arith_value(m_op, a, b, 64, value) != ArithFault::None)
            return kDeclined;
        set_arith_result(interp, value);
        return Ok;
    }

private:
    ArithOp m_op;
    Relation m_relation;
};

std::unique_ptr<const CompiledCommand> compile_arithmetic(std::span<const SiteWord> words)
{
    std::string_view name;
    if (words.size() != 3 || !literal_word(words[0], name))
        return nullptr;
    ArithOp op = arith_op_of(name);
    Relation relation = relation_of(name);
    bool is_operator = op != ArithOp::Other && op != ArithOp::OtherAnd && op != ArithOp::OtherOr
        && op != ArithOp::OtherXor;
    if (!is_operator && relation == Relation::Other)
        return nullptr;
    return std::make_unique<CompiledArithmetic>(is_operator ? op : ArithOp::Other, is_operator ? Relation::Other : relation);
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
            value = is_unsigned ? ux / uy : static_cast<uint64_t>(wrapping_quotient(x, y));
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
    set_result(interp, text);
    return Ok;
}

// ---------------------------------------------------------------------------------------------
// Increment and decrement

// ++ -- incr decr: a variable is read by the prefixed reader and stored back; an array element
// must hold a number; a bare number is stepped and returned without storing.
int kestaCommandIncrement(Interp* interp, int argc, char** argv, void*)
{
    bool is_unsigned = false;
    int width = 0;
    for (int i = 2; i < argc; ++i) {
        if (argv[i][0] != '-') // both options begin with '-'
            continue;
        std::string_view word = argv[i];
        if (equal_nocase(word, "-unsigned")) {
            is_unsigned = true;
        } else if (equal_nocase(word, "-width") && i + 1 < argc) {
            width = atol32(argv[++i]);
            if (width < 0)
                width = 0;
        }
    }
    int64_t step = 1;
    if (argc > 2 && !read_plain_decimal(argv[2], step))
        step = atol64(argv[2]); // an option in this place steps by 0
    bool up = counts_up(argv[0]);
    auto apply = [&](int64_t value) { return up ? wrap_add(value, step) : wrap_sub(value, step); };

    std::string_view var_name = argv[1];
    if (Var* var = word_variable(interp, var_name)) {
        std::string_view current = var->parent ? var_value(interp, var) : std::string_view(var->value);
        PrefixedInteger read;
        bool plain = var->parent ? read_plain_decimal(current.data(), read.value) : read_plain_string(var->value, read.value);
        if (!plain) { // a plain decimal reads the same either way
            read = read_prefixed(current);
            if (!read.ok) {
                std::string copy(current);
                return report_error(interp, "%s: Unknown type %s\n", argv[0], copy.c_str());
            }
        }
        uint64_t value = apply(read.value);
        char digits[24];
        size_t length = is_unsigned ? write_uint(digits, value) : write_int(digits, static_cast<int64_t>(value));
        std::string_view text(digits, length);
        if (assign_var(interp, var, var_name, text) != 0)
            return Error;
        set_result(interp, text);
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
        set_result(interp, text);
        return code;
    }

    std::string_view word = argv[1];
    if (!is_loose_numeric(word) && !is_strict_numeric(word))
        return report_error(
            interp, "%s: Argument '%s' is neither scalar variable or number\n", argv[0], argv[1]);
    uint64_t value = apply(read_prefixed_integer(word));
    set_result(interp, is_unsigned ? format_uint(value) : format_int(static_cast<int64_t>(value)));
    return Ok;
}

// `incr NAME ?STEP?` written with a literal name and a literal decimal step: the variable is
// found through a lookup kept at that place in the script, and a plain decimal value is stepped
// as the handler steps it. Anything else (an element, another type, a value written another
// way, no such variable) is the handler's.
class CompiledIncrement final : public CompiledCommand {
public:
    CompiledIncrement(std::string_view name, int words, bool up, int64_t step)
        : m_name(name)
        , m_words(words)
        , m_up(up)
        , m_step(step)
    {
    }
    int run(Interp* interp, int argc, char**) const override
    {
        if (argc != m_words)
            return kDeclined;
        Var* var = lookup_variable(interp, m_name, &m_slot);
        if (!var || var->type != VarAuto)
            return kDeclined;
        int64_t value;
        const Value* current = var->parent ? plain_value_ref(interp, var) : &var->value; // through a link
        bool plain = current ? read_plain_value(*current, value)
                             : read_plain_decimal(var_value(interp, var).data(), value);
        if (!plain)
            return kDeclined;
        auto next = static_cast<int64_t>(m_up ? wrap_add(value, m_step) : wrap_sub(value, m_step));
        char digits[24];
        std::string_view text(digits, write_int(digits, next));
        if (!var->parent) { // a plain variable of its own: stored as assign_var stores it
            var->value.assign(text);
            var->size = static_cast<int>(text.size());
            var->changed = 1;
            keep_integer(var->value, next);
        } else if (assign_var(interp, var, m_name, text) != 0) {
            return Error;
        } else if (const Value* stored = plain_value_ref(interp, var)) {
            keep_integer(*stored, next);
        }
        set_result(interp, text);
        keep_integer(interp->result, next);
        return Ok;
    }

private:
    std::string m_name;
    int m_words;
    bool m_up;
    int64_t m_step;
    mutable VariableSlot m_slot;
};

std::unique_ptr<const CompiledCommand> compile_increment(std::span<const SiteWord> words)
{
    std::string_view command, name, step_text = "1";
    if (words.size() < 2 || words.size() > 3 || !literal_word(words[0], command) || !literal_word(words[1], name))
        return nullptr;
    if (!plain_variable_name(name))
        return nullptr; // elements, indirect names and quoted words are the handler's
    if (words.size() == 3 && !literal_word(words[2], step_text))
        return nullptr;
    int64_t step;
    if (!read_plain_decimal(step_text, step))
        return nullptr;
    std::string name_of_command(command);
    return std::make_unique<CompiledIncrement>(name, static_cast<int>(words.size()), counts_up(name_of_command.c_str()), step);
}

// +++ name: the variable's value plus one, stored back; without a variable, the word plus one.
int kestaCommandPreIncrement(Interp* interp, int, char** argv, void*)
{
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
    set_result(interp, text);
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
    set_result(
        interp, is_unsigned ? format_uint(complement) : format_int(static_cast<int64_t>(complement)));
    return Ok;
}

// ---------------------------------------------------------------------------------------------
// String comparisons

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

bool base_compare(std::string_view stem, Relation& kind)
{
    static constexpr struct {
        std::string_view name;
        Relation kind;
    } kNames[] = {
        { "eq", Relation::Equal },
        { "ne", Relation::NotEqual },
        { "lt", Relation::Less },
        { "gt", Relation::Greater },
        { "le", Relation::LessEqual },
        { "ge", Relation::GreaterEqual },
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
    bool nocase = false;
    int count_index = 0;
    std::string_view words[3];
    for (int i = 1; i < argc; ++i) {
        std::string_view word = word_text(interp, argv, i); // a long text is not measured again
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
    Relation kind;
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
        result = relation_holds(kind, compare_texts(a, b, true, std::string_view::npos));
    } else if (base_compare(name, kind)) {
        result = relation_holds(kind, compare_texts(a, b, false, std::string_view::npos));
    } else if (name.size() == 3 && name[2] == 'i' && base_compare(name.substr(0, 2), kind)) {
        result = relation_holds(kind, compare_texts(a, b, true, std::string_view::npos));
    } else {
        return wrong_args(interp, argc, argv);
    }
    set_result_bool(interp, result);
    return Ok;
}

const CommandEntry kEntries[] = {
    { "+", operator_command, 0, -1, compile_arithmetic },
    { "-", operator_command, 0, -1, compile_arithmetic },
    { "*", operator_command, 0, -1, compile_arithmetic },
    { "/", operator_command, 0, -1, compile_arithmetic },
    { "**", operator_command, 0, -1, compile_arithmetic },
    { ">>", operator_command, 0, -1, compile_arithmetic },
    { "<<", operator_command, 0, -1, compile_arithmetic },
    { "%", operator_command, 0, -1, compile_arithmetic },
    { "&", operator_command, 0, -1, compile_arithmetic },
    { "|", operator_command, 0, -1, compile_arithmetic },
    { "^", operator_command, 0, -1, compile_arithmetic },
    { "&&", operator_command, 0, -1, compile_arithmetic },
    { "||", operator_command, 0, -1, compile_arithmetic },
    { ">", relational_command, 0, -1, compile_arithmetic },
    { ">=", relational_command, 0, -1, compile_arithmetic },
    { "<", relational_command, 0, -1, compile_arithmetic },
    { "<=", relational_command, 0, -1, compile_arithmetic },
    { "==", relational_command, 0, -1, compile_arithmetic },
    { "!=", relational_command, 0, -1, compile_arithmetic },
    { "*=", kestaCommandAssign, 3, -1 },
    { "+=", kestaCommandAssign, 3, -1 },
    { "-=", kestaCommandAssign, 3, -1 },
    { "/=", kestaCommandAssign, 3, -1 },
    { "&=", kestaCommandAssign, 3, -1 },
    { "|=", kestaCommandAssign, 3, -1 },
    { "^=", kestaCommandAssign, 3, -1 },
    { "eq", kestaCommandCompare, 3, -1 },
    { "ne", kestaCommandCompare, 3, -1 },
    { "lt", kestaCommandCompare, 3, -1 },
    { "gt", kestaCommandCompare, 3, -1 },
    { "le", kestaCommandCompare, 3, -1 },
    { "ge", kestaCommandCompare, 3, -1 },
    { "eqi", kestaCommandCompare, 3, -1 },
    { "nei", kestaCommandCompare, 3, -1 },
    { "lti", kestaCommandCompare, 3, -1 },
    { "gti", kestaCommandCompare, 3, -1 },
    { "lei", kestaCommandCompare, 3, -1 },
    { "gei", kestaCommandCompare, 3, -1 },
    { "eqn", kestaCommandCompare, 3, -1 },
    { "nen", kestaCommandCompare, 3, -1 },
    { "+++", kestaCommandPreIncrement, 2, -1 },
    { "++", kestaCommandIncrement, 2, -1, compile_increment },
    { "--", kestaCommandIncrement, 2, -1, compile_increment },
    { "!", kestaCommandNot },
    { "decr", kestaCommandIncrement, 2, -1 },
    { "incr", kestaCommandIncrement, 2, -1, compile_increment },
    { "~", kestaCommandNot },
};

} // namespace

extern const CommandFamily kArithCommands { kEntries };

} // namespace kesta

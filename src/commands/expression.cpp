// Expression commands: `expr` evaluates infix text left to right after the parenthesiser has
// given it precedence; `calc` and `explain` go through the decomposer's prefix commands;
// `funct` and `arity` reach the function library; `let` assigns; `tokenise` lists words.

#include "expression/expression.h"
#include "commands/registry.h"
#include "core/arithmetic.h"
#include "core/lists.h"
#include "core/numbers.h"
#include "core/script_cache.h"
#include "incw/console.h"
#include "incw/strings.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace kesta {

namespace {

constexpr std::string_view kExprFailure = "Error found in expr. Check expression arguments";

bool has_subscript(std::string_view name)
{
    return name.find('(') != std::string_view::npos && name.find(')') != std::string_view::npos;
}

int kestaCommandExpr(Interp* interp, int argc, char** argv, void*)
{
    interp->expression_error = 0;
    std::string joined;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            joined += ' ';
        joined += argv[i][0] ? argv[i] : "{}";
    }
    std::shared_ptr<const std::string> prepared = parenthesise_cached(joined);
    if (prepared->empty()) {
        interp->result.clear();
        return Ok;
    }
    std::string value;
    int code = expression_evaluate(interp, *prepared, value);
    if (code == Ok || code == Return) {
        if (!value.empty())
            set_result(interp, value);
        return code;
    }
    set_result(interp, kExprFailure);
    return Error;
}

// `expr` compiled where it stands: its words joined as the handler joins them, each substituted
// part (a variable's value, a bracket's result) an operand of the run. A run whose operands are
// all plain decimal numbers replays the plan recorded for their shapes (the sign, a point or
// none) on their texts; a text of one shape is read by the scanner and the parenthesiser as any
// other of that shape is, so the plan takes the steps the handler would take on the joined text.
// Any other run is left to the handler.
class CompiledExpr final : public CompiledCommand {
public:
    struct Operand {
        int word = 0;
        size_t before = 0; // literal text before the operand in its word, and after it
        size_t after = 0;
        std::string variable; // the variable substituted there, when its name is plain
        mutable VariableSlot slot;
    };
    static constexpr size_t kMostOperands = 16;
    static constexpr size_t kMostShapes = 8; // plans kept per place
    static constexpr size_t kLongestOperand = 62;

    int words = 0;
    std::vector<std::string> texts; // per word: its literal text, with an operand's place empty
    std::vector<Operand> operands;

    int run(Interp* interp, int argc, char** argv) const override
    {
        if (argc != words || interp->words.argv != argv)
            return kDeclined;
        std::string_view values[kMostOperands];
        char copies[kMostOperands][kLongestOperand + 2];
        double known[kMostOperands];
        const double* readings[kMostOperands] = {};
        std::uint32_t shapes = 0;
        for (size_t k = 0; k < operands.size(); ++k) {
            const Operand& operand = operands[k];
            const Value& word = *interp->words.values[operand.word];
            if (word.size() < operand.before + operand.after)
                return kDeclined;
            size_t length = word.size() - operand.before - operand.after;
            std::string_view text(word.data() + operand.before, length);
            int shape;
            if (known_reading(interp, operand, word, text, known[k])) {
                // A computed fixed-point number: digits, a point and digits, after '-' when
                // its sign is set.
                readings[k] = &known[k];
                shape = std::signbit(known[k]) ? 3 : 1;
            } else {
                shape = shape_of(text);
            }
            if (shape < 0 || length > kLongestOperand)
                return kDeclined;
            shapes |= static_cast<std::uint32_t>(shape) << (2 * k);
            if (operand.after) { // the operand must end its text
                text.copy(copies[k], length);
                copies[k][length] = '\0';
                text = std::string_view(copies[k], length);
            }
            values[k] = text;
        }
        const ExpressionPlan* plan = plan_for(shapes);
        if (!plan)
            return kDeclined;
        interp->expression_error = 0;
        static std::string value; // kept between runs: a plan runs no script, so no run nests in it
        value.clear();
        PlanAnswer answer;
        if (!run_expression_plan(interp, *plan, value, std::span<const std::string_view>(values, operands.size()),
                std::span<const double* const>(readings, operands.size()), &answer))
            return kDeclined;
        if (!value.empty()) {
            set_result(interp, value);
            if (answer.has_reading)
                keep_float(interp->result, answer.reading);
        }
        return Ok;
    }

private:
    mutable std::vector<std::pair<std::uint32_t, std::shared_ptr<const ExpressionPlan>>> m_plans;

    // Whether the operand's text is known to be a float literal, with its value: the word's
    // own value is such a text, or the text is that of the variable substituted into the word
    // (compared whole: a reading belongs to a text, wherever the text came from).
    static bool known_reading(Interp* interp, const Operand& operand, const Value& word, std::string_view text,
        double& reading)
    {
        if (!operand.before && !operand.after)
            return word.float_reading(reading);
        if (operand.variable.empty())
            return false;
        Var* var = lookup_variable(interp, operand.variable, &operand.slot);
        return var && !var->parent && reads_own_value(var->type) && var->value.float_reading(reading)
            && std::string_view(var->value) == text;
    }

    // 0 digits, 1 digits, a point and digits, 2 and 3 the same after '-'; -1 for any other text.
    static int shape_of(std::string_view text)
    {
        size_t n = text.size();
        size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
        int shape = i ? 2 : 0;
        size_t end = digits_end(text, i);
        if (end == i)
            return -1;
        if (end == n)
            return shape;
        if (text[end] != '.')
            return -1;
        size_t fraction_end = digits_end(text, end + 1);
        return fraction_end > end + 1 && fraction_end == n ? shape | 1 : -1;
    }
    // Where the run of decimal digits from `i` ends: eight bytes at a time while they are all
    // digits (a computed number's fifteen decimals, say), then byte by byte.
    static size_t digits_end(std::string_view text, size_t i)
    {
        for (; i + 8 <= text.size(); i += 8) {
            std::uint64_t chunk;
            std::memcpy(&chunk, text.data() + i, sizeof chunk);
            // Every byte a digit: its high half is 3, and adding 6 keeps it 3.
            if ((chunk & 0xF0F0F0F0F0F0F0F0ULL) != 0x3030303030303030ULL
                || ((chunk + 0x0606060606060606ULL) & 0xF0F0F0F0F0F0F0F0ULL) != 0x3030303030303030ULL)
                break;
        }
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i;
    }

    const ExpressionPlan* plan_for(std::uint32_t shapes) const
    {
        for (const auto& [key, plan] : m_plans)
            if (key == shapes)
                return plan.get();
        if (m_plans.size() >= kMostShapes)
            return nullptr;
        // A number of each operand's shape, written nowhere else, stands in its place.
        std::vector<std::string> stand_ins;
        std::string joined;
        size_t next = 0;
        for (int i = 1; i < words; ++i) {
            if (i > 1)
                joined += ' ';
            const std::string& text = texts[static_cast<size_t>(i)];
            if (next < operands.size() && operands[next].word == i) {
                const Operand& operand = operands[next];
                int shape = static_cast<int>((shapes >> (2 * next)) & 3);
                std::string stand_in = (shape & 2 ? "-" : "") + std::to_string(7919000 + next) + (shape & 1 ? ".5" : "");
                joined.append(text, 0, operand.before);
                joined += stand_in;
                joined.append(text, operand.before);
                stand_ins.push_back(std::move(stand_in));
                ++next;
            } else {
                joined += text.empty() ? "{}" : text;
            }
        }
        std::string prepared = parenthesise(joined);
        std::shared_ptr<const ExpressionPlan> plan = prepared.empty() ? nullptr : record_slot_plan(prepared, stand_ins);
        m_plans.emplace_back(shapes, plan);
        return plan.get();
    }
};

std::unique_ptr<const CompiledCommand> compile_expr(std::span<const SiteWord> words)
{
    auto compiled = std::make_unique<CompiledExpr>();
    compiled->words = static_cast<int>(words.size());
    compiled->texts.resize(words.size());
    for (size_t i = 1; i < words.size(); ++i) {
        const SiteWord& word = words[i];
        if (word.expanding)
            return nullptr;
        std::string& text = compiled->texts[i];
        bool has_operand = false;
        for (const SitePiece& piece : word.pieces) {
            switch (piece.kind) {
            case SitePiece::Kind::Text:
                // Braces, brackets, quotes and escapes are the handler's to read.
                if (piece.text.find_first_of("{}[]\"\\", 0) != std::string_view::npos
                    || piece.text.find('\0') != std::string_view::npos)
                    return nullptr;
                text += piece.text;
                break;
            case SitePiece::Kind::Variable:
            case SitePiece::Kind::Command:
                if (has_operand || compiled->operands.size() >= CompiledExpr::kMostOperands)
                    return nullptr; // two substitutions in one word make one operand text
                has_operand = true;
                compiled->operands.push_back({ static_cast<int>(i), text.size(), 0, {}, {} });
                if (piece.kind == SitePiece::Kind::Variable && plain_variable_name(piece.text))
                    compiled->operands.back().variable = piece.text;
                break;
            case SitePiece::Kind::Other:
                return nullptr;
            }
        }
        if (has_operand)
            compiled->operands.back().after = text.size() - compiled->operands.back().before;
        else if (text.empty())
            return nullptr;
    }
    return compiled;
}

int kestaCommandCalc(Interp* interp, int argc, char** argv, void*)
{
    if (argc < 2)
        return Ok;
    std::string text;
    for (int i = 1; i < argc; ++i)
        text += argv[i]; // max(1, -1) arrives as max(1, and -1): the decomposer splits at the comma
    std::shared_ptr<const std::string> prepared = parenthesise_cached(text);
    std::string prefix;
    if (decompose_expression(interp, *prepared, prefix) != 0) {
        interp->result.clear(); // not the value of a constant part that failed
        return report_error(interp, "%s: Bad expression\n", argv[0]);
    }
    if (prefix.empty())
        return Ok;
    int code = hadroEval(interp, prefix);
    if (code == Error || code == Stop || code == Exit)
        return code; // a failing operator command fails `calc`
    return Ok;
}

int kestaCommandFunct(Interp* interp, int argc, char** argv, void*)
{
    if (function_arity(argv[1]) < 0)
        return report_error(interp, "%s: %s is not a funct\n", argv[0], argv[1]);
    std::string call = "(";
    for (int i = 2; i < argc; ++i) {
        if (i > 2)
            call += ',';
        call += argv[i];
    }
    call += ')';
    std::string value;
    size_t position = 0;
    if (!call_function(interp, argv[1], call, position, value)) {
        interp->result.clear();
        return Error;
    }
    set_result(interp, value);
    return Ok;
}

int kestaCommandArity(Interp* interp, int, char** argv, void*)
{
    // The check ignores case but the lookup is exact, so "SQRT" gives -1.
    long arity = is_function_name(argv[1]) ? function_arity(argv[1]) : -1;
    set_result_format(interp, "%li", arity);
    return Ok;
}

int kestaCommandExplain(Interp* interp, int argc, char** argv, void*)
{
    std::string joined;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            joined += ' ';
        joined += argv[i];
    }
    ProcessState& ps = process();
    int saved_folding = ps.constant_folding;
    ps.constant_folding = 0;
    std::string prefix;
    int failed = decompose_expression(interp, parenthesise(joined), prefix);
    ps.constant_folding = saved_folding;
    if (failed) {
        interp->result.clear();
        return Error;
    }
    set_result(interp, prefix);
    return Ok;
}

// The infix text of `let` evaluated with precedence, as `expr` evaluates it.
int let_expression(Interp* interp, std::string_view text, std::string& value)
{
    std::shared_ptr<const std::string> prepared = parenthesise_cached(text);
    return expression_evaluate(interp, *prepared, value);
}

int kestaCommandLet(Interp* interp, int argc, char** argv, void*)
{
    int op_index = 0;
    for (int i = 2; i < argc && !op_index; ++i) {
        std::string_view w = argv[i];
        if (w == "=" || w == ":=" || w == "++" || w == "--" || w == "+=" || w == "-=")
            op_index = i;
    }
    if (!op_index)
        return wrong_args(interp, argc, argv);
    std::string_view op = argv[op_index];
    int code = Ok;

    std::string value;
    if ((op == "=" || op == ":=") && op_index + 1 < argc) {
        std::string_view first = argv[op_index + 1];
        if (first.size() > 1 && first[0] == '$') {
            std::string_view name = first.substr(1);
            if (has_subscript(name)) {
                const std::string* element = nullptr;
                if (!array_fetch_element(interp, name, &element)) {
                    std::string n(name);
                    return report_error(interp, "%s: Variable '%s' not found\n", argv[0], n.c_str());
                }
                value = element ? *element : std::string();
            } else {
                Var* var = kestaGetVar(interp, name);
                if (!var) {
                    std::string n(name);
                    return report_error(interp, "%s: Variable '%s' not found\n", argv[0], n.c_str());
                }
                value.assign(var_value(interp, var));
            }
        } else if (op == "=") {
            std::string text;
            for (int i = op_index + 1; i < argc; ++i)
                text += argv[i];
            code = let_expression(interp, text, value);
            if (code != Ok)
                return code; // nothing is stored from a failed expression
        } else if (op_index + 2 == argc) {
            value = first;
        } else {
            for (int i = op_index + 1; i < argc; ++i) {
                std::string_view w = argv[i];
                if (i > op_index + 1)
                    value += ' ';
                if (w.size() >= 2 && w.front() == '{' && w.back() == '}')
                    value.append(w.substr(1, w.size() - 2));
                else if (has_blank(w))
                    value.append("{").append(w).append("}");
                else
                    value.append(w);
            }
        }
    }

    for (int t = 1; t < op_index; ++t) {
        std::string_view target = argv[t];
        bool element = has_subscript(target);
        std::string stored;
        if (op == "++" || op == "--") {
            std::string_view current;
            const std::string* fetched = nullptr;
            if (element) {
                if (array_fetch_element(interp, target, &fetched) && fetched)
                    current = *fetched;
            } else if (Var* var = kestaGetVar(interp, target)) {
                current = var_value(interp, var);
            }
            std::uint64_t v = static_cast<std::uint64_t>(atol64(current));
            v = op == "++" ? v + 1 : v - 1; // wraps
            stored = std::string(format_int(static_cast<std::int64_t>(v)).view());
        } else if (op == "+=" || op == "-=") {
            std::string amount;
            code = let_expression(interp, argv[argc - 1], amount);
            if (code != Ok || amount.empty())
                return code;
            std::string_view current;
            const std::string* fetched = nullptr;
            if (element) {
                if (array_fetch_element(interp, target, &fetched) && fetched)
                    current = *fetched;
            } else if (Var* var = kestaGetVar(interp, target)) {
                current = var_value(interp, var);
            }
            double left = atof_rules(current);
            double right = atof_rules(amount);
            stored
                = std::string(format_fixed(op == "+=" ? left + right : left - right, kFixedDefault).view());
        } else {
            stored = value;
        }
        int store_code
            = element ? array_store_element(interp, target, stored) : set_var(interp, target, stored);
        if (store_code != Ok)
            return store_code;
        set_result(interp, stored);
    }
    return code;
}

int kestaCommandTokenise(Interp* interp, int argc, char** argv, void*)
{
    if (argc < 2)
        return Error;
    std::vector<std::string> words;
    split_list(argv[1], words);
    console_printf("%li token(s)\n", static_cast<long>(words.size()));
    console_write(std::string(75, '-'));
    console_write("\n");
    for (size_t i = 0; i < words.size(); ++i)
        console_printf("%i: '%s'\n", static_cast<int>(i), words[i].c_str());
    (void)interp;
    return Ok;
}

const CommandEntry kEntries[] = {
    { "expr", kestaCommandExpr, 2, -1, compile_expr },
    { "calc", kestaCommandCalc },
    { "funct", kestaCommandFunct, 2, -1 },
    { "arity", kestaCommandArity, 2, -1 },
    { "explain", kestaCommandExplain, 2, -1 },
    { "let", kestaCommandLet, 3, -1 },
    { "tokenise", kestaCommandTokenise },
};

} // namespace

extern const CommandFamily kExpressionCommands { kEntries };

} // namespace kesta

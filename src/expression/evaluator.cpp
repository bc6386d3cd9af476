// The infix evaluator and the expression entry. The evaluator has no arithmetic of its own: it
// keeps operands on a stack of texts and runs each operator, as soon as its operands are there,
// as the prefix command of the same name. Precedence comes only from the parenthesiser.

#include "core/numbers.h"
#include "core/parser.h"
#include "expression/expression.h"
#include "expression/internal.h"
#include "expression/scan.h"
#include "incw/console.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace kesta {

using namespace expression_detail;

using expression_detail::Groups;

// The library's entry and the evaluator on a part [begin, end) of a text whose groups are known,
// with the nesting depth of the evaluation that calls them.
bool call_function_at_depth(Interp* interp, std::string_view name, const Groups& groups, size_t& position,
    size_t end, std::string& value, int depth);
bool evaluate_at_depth(Interp* interp, const Groups& groups, size_t begin, size_t end, std::string& value,
    int& error_code, int depth);

namespace expression_detail {

long parenthesis_excess(std::string_view text)
{
    long excess = 0;
    for (char c : text)
        excess += (c == '(') - (c == ')');
    return excess;
}

OperandForm operand_form(std::string_view text, std::string_view& name)
{
    if (text.empty())
        return OperandForm::Other;
    size_t dollar = text.find('$');
    if (dollar == std::string_view::npos) {
        for (char c : text)
            if (is_word_special(c))
                return OperandForm::Other;
        return OperandForm::Plain;
    }
    if (dollar > 1 || (dollar == 1 && text[0] != '-') || dollar + 1 == text.size())
        return OperandForm::Other;
    name = text.substr(dollar + 1);
    for (char c : name)
        if (!is_variable_name_char(c))
            return OperandForm::Other;
    return dollar == 0 ? OperandForm::Variable : OperandForm::NegativeVariable;
}

} // namespace expression_detail

namespace {

constexpr long kEntryLine = 1209; // the fixed internal line number of the sub-expression report

// The word an operand gives its operator's command line once the line is substituted: the text
// itself when the parser takes it as one plain word, a plain variable's value for "$name" (and
// "-" before it for "-$name"). False when only the parser can tell (the line is then built as
// text and evaluated): a missing variable, an element, a typed variable, anything unusual.
bool operand_word(Interp* interp, std::string_view text, std::string& scratch, std::string_view& word)
{
    std::string_view name;
    OperandForm form = operand_form(text, name);
    if (form == OperandForm::Plain) {
        word = text;
        return true;
    }
    if (form == OperandForm::Other || !interp->frame)
        return false;
    Var* var = kestaGetVar(interp, name);
    std::string_view value;
    if (!var || !plain_value(interp, var, value))
        return false;
    if (form == OperandForm::Variable) {
        word = value;
        return true;
    }
    scratch.assign("-");
    scratch.append(value);
    word = scratch;
    return true;
}

// The evaluator's machine for scan_level: operand texts on the stack, each operator run as
// its command as soon as its operands are there.
struct Evaluation {
    Interp* interp;
    std::vector<std::string> stack;
    std::string pending; // the operator waiting for its operands
    std::string buffer; // the operand being read
    bool reading = false;
    int error = 0;

    void push_word(std::string text) { stack.push_back(std::move(text)); }

    // Runs the pending operator when its operands are there. False ends the evaluation.
    bool apply()
    {
        if (pending.empty())
            return true;
        int arity = operator_arity(pending);
        const std::string* operands[2] = { nullptr, nullptr };
        size_t count = 0;
        if (arity == 1) {
            if (pending == ",") { // argument separator: nothing to run
                pending.clear();
                return true;
            }
            if (stack.empty())
                return true;
            operands[0] = &stack.back();
            count = 1;
        } else if (arity == 2) {
            size_t n = stack.size();
            if (n < 2)
                return true;
            operands[0] = &stack[n - 2];
            operands[1] = &stack[n - 1];
            count = 2;
        } else {
            return true;
        }
        // The command line "op a b", run from its words when they need no parsing.
        std::string scratch[2];
        std::string_view words[2];
        bool direct = true;
        for (size_t k = 0; k < count && direct; ++k)
            direct = operand_word(interp, *operands[k], scratch[k], words[k]);
        int code;
        if (direct) {
            code = count == 1 ? eval_words(interp, { pending, words[0] })
                              : eval_words(interp, { pending, words[0], words[1] });
        } else {
            std::string line = pending;
            for (size_t k = 0; k < count; ++k) {
                line += ' ';
                line += *operands[k];
            }
            code = hadroEval(interp, line);
        }
        stack.resize(stack.size() - count);
        if (code == Error || code == Stop || code == Exit) {
            error = code;
            interp->expression_error = code;
            return false;
        }
        stack.push_back(interp->result);
        pending.clear();
        return true;
    }

    void call_function(std::string_view name, const Groups& groups, size_t& position, size_t end, int depth)
    {
        std::string result;
        if (call_function_at_depth(interp, name, groups, position, end, result, depth))
            stack.push_back(std::move(result));
    }

    void sub_expression(const Groups& groups, size_t begin, size_t end, int& error_code, int depth)
    {
        std::string result;
        bool produced = evaluate_at_depth(interp, groups, begin, end, result, error_code, depth);
        if (produced && error_code == 0)
            stack.push_back(std::move(result));
    }

    // Ternary: the condition chooses a branch, which runs as a script.
    bool ternary(const Groups& groups, size_t i, size_t end, std::string& value, int& error_code)
    {
        std::string_view text = groups.text();
        std::int32_t condition = atol32(stack.back());
        stack.pop_back();
        size_t colon = ternary_colon(groups, i, end);
        std::string_view branch = condition != 0
            ? text.substr(i, (colon == std::string_view::npos ? end : colon) - i)
            : (colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1, end - colon - 1));
        std::string script(branch);
        int code = hadroEval(interp, script);
        if (code == Return)
            code = Ok;
        error_code = code;
        value = interp->result;
        return code == Ok;
    }

    // A lone name is a variable's value; a lone "$name" is substituted.
    bool finish_lone(int& error_code)
    {
        std::string& top = stack.back();
        if (Var* var = kestaGetVar(interp, top)) {
            std::string_view current = var_value(interp, var);
            if (!current.empty())
                top.assign(current);
        } else if (std::string scratch; stack.size() == 1 && top.size() > 1 && top[0] == '$') {
            std::string_view word;
            if (operand_word(interp, top, scratch, word)) {
                top.assign(word); // the value "$name" substitutes to
                return true;
            }
            std::string saved = interp->result;
            int code = hadroEval(interp, top, 1);
            if (code != Ok) {
                interp->expression_error = code;
                error_code = code;
                return false;
            }
            top = std::move(interp->result);
            interp->result = std::move(saved);
        }
        return true;
    }

    // The value of a finished level: what is left on the stack, joined by spaces.
    bool finish(std::string& value) const
    {
        if (stack.empty())
            return false;
        value.clear();
        for (size_t k = 0; k < stack.size(); ++k) {
            if (k)
                value += ' ';
            value += stack[k];
        }
        return true;
    }

    void report_empty() { report_error(interp, "expr: Empty expression\n"); }
    void report_too_deep()
    {
        report_error(interp, "expr: Expression nested too deeply (more than %d levels)\n", kMaxExpressionDepth);
    }
    void report_unhandled(const std::string& op, int arity)
    {
        report_error(interp, "expr: Unhandled operator '%s' arity '%i'\n", op.c_str(), arity);
    }
    void report_missing(int arity)
    {
        report_error(interp,
            arity == 1 ? "expr: Missing operand at '%s' (arity %li)\n" : "expr: Missing operand(s) at '%s' (arity %li)\n",
            pending.c_str(), static_cast<long>(arity));
    }
};

} // namespace

bool evaluate_at_depth(Interp* interp, const Groups& groups, size_t begin, size_t end, std::string& value,
    int& error_code, int depth)
{
    Evaluation e { interp, {}, {}, {}, false, 0 };
    return scan_level(e, groups, begin, end, value, error_code, depth);
}

bool evaluate_infix(Interp* interp, std::string_view text, std::string& value, int& error_code)
{
    Groups groups(text);
    return evaluate_at_depth(interp, groups, 0, text.size(), value, error_code, 0);
}

namespace {

// The ']' that closes the command substitution opened at `open`: nested brackets counted,
// braced text and backslash-escaped characters skipped, as the parser reads a command.
size_t bracket_end(std::string_view text, size_t open)
{
    size_t depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\') {
            ++i;
        } else if (c == '{' && i > open) {
            size_t end = find_group_end(text, i);
            if (end == std::string_view::npos)
                return std::string_view::npos;
            i = end;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']') {
            if (--depth == 0)
                return i;
        }
    }
    return std::string_view::npos;
}

} // namespace

int expression_evaluate(Interp* interp, std::string_view text, std::string& out)
{
    assert(out.empty());
    out.clear();
    if (text.empty())
        return interp->expression_error;
    interp->expression_error = 0; // a failure of an earlier expression is not this one's

    // Braces and bracketed commands make a prepared copy; any other text is evaluated as it is.
    std::string prepared;
    bool copied = std::any_of(text.begin(), text.end(), [](char c) { return c == '{' || c == '['; });
    if (copied)
        prepared.reserve(text.size() + 64);
    for (size_t i = 0; copied && i < text.size();) {
        char c = text[i];
        bool escaped = i > 0 && text[i - 1] == '\\';
        if (c == '{' && !escaped) {
            // Braced text passes through unsubstituted; the opening brace is dropped.
            size_t end = find_group_end(text, i);
            size_t stop = end == std::string_view::npos ? text.size() : end + 1;
            prepared.append(text.substr(i + 1, stop - i - 1));
            i = stop;
            continue;
        }
        if (c == '[' && !escaped) {
            size_t end = bracket_end(text, i);
            if (end == std::string_view::npos) {
                std::string t(text);
                report_error(interp, "expr: Missing ']' in '%s'\n", t.c_str());
                interp->expression_error = 1;
                return Error;
            }
            // The command, copied with a terminator as the evaluator's messages read it (on the
            // stack when it is short).
            std::string_view piece = text.substr(i + 1, end - i - 1);
            i = end + 1;
            if (piece.empty()) {
                prepared += ' ';
                continue;
            }
            char short_copy[128];
            std::string long_copy;
            const char* copy = short_copy;
            if (piece.size() < sizeof short_copy) {
                std::memcpy(short_copy, piece.data(), piece.size());
                short_copy[piece.size()] = '\0';
            } else {
                long_copy.assign(piece);
                copy = long_copy.c_str();
            }
            std::string_view command(copy, piece.size());
            bool nested = command.find('[') != std::string_view::npos;
            int code = hadroEval(interp, command);
            bool accepted = code == Ok || code == Continue || (!nested && code == Return);
            if (!accepted) {
                interp->expression_error = code;
                if (code != Return) {
                    const char* name = code_name(code);
                    report_error(interp, "expr@%li: Code %i (%s) returned from sub-expression '%s'\n",
                        kEntryLine, code, name ? name : "unknown", copy);
                }
                return code;
            }
            prepared += interp->result;
            prepared += ' ';
            continue;
        }
        // Up to the next brace or bracket that opens a group, at once.
        size_t next = i + 1;
        while (next < text.size() && !((text[next] == '{' || text[next] == '[') && text[next - 1] != '\\'))
            ++next;
        prepared.append(text.substr(i, next - i));
        i = next;
    }

    std::string_view ready = copied ? std::string_view(prepared) : text;
    if (const ExpressionPlan* plan = expression_plan(ready); plan && run_expression_plan(interp, *plan, out))
        return interp->expression_error;
    if (long excess = parenthesis_excess(ready); excess != 0) {
        if (process().debug || process().options.verbose)
            console_printf("expr: bracket mismatch: '%s' - %i too many %s", std::string(ready).c_str(),
                static_cast<int>(excess > 0 ? excess : -excess), excess > 0 ? "(\n" : ")\n");
        interp->expression_error = 1;
        return Error;
    }

    std::string value;
    int error_code = 0;
    bool produced = evaluate_infix(interp, ready, value, error_code);
    if (error_code != 0)
        interp->expression_error = 1;
    else if (interp->expression_error == 0 && !produced)
        interp->expression_error = 1;
    if (produced && error_code == 0)
        out = std::move(value);
    return interp->expression_error;
}

} // namespace kesta

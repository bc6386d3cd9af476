// The infix evaluator and the expression entry. The evaluator has no arithmetic of its own: it
// keeps operands on a stack of texts and runs each operator, as soon as its operands are there,
// as the prefix command of the same name. Precedence comes only from the parenthesiser.

#include "core/numbers.h"
#include "core/parser.h"
#include "expression/expression.h"
#include "expression/internal.h"
#include "incw/console.h"

#include <cassert>

namespace kesta {

using namespace expression_detail;

using expression_detail::Groups;

// The library's entry and the evaluator on a part [begin, end) of a text whose groups are known,
// with the nesting depth of the evaluation that calls them.
bool call_function_at_depth(Interp* interp, std::string_view name, const Groups& groups, size_t& position,
    size_t end, std::string& value, int depth);
bool evaluate_at_depth(Interp* interp, const Groups& groups, size_t begin, size_t end, std::string& value,
    int& error_code, int depth);

namespace {

constexpr long kEntryLine = 1209; // the fixed internal line number of the sub-expression report

// Characters of a negative operand after its '-': numbers, variables and names.
bool is_negative_operand_char(char c) { return is_operand_char(c); }

struct Evaluation {
    Interp* interp;
    std::vector<std::string> stack;
    std::string pending; // the operator waiting for its operands
    std::string buffer; // the operand being read
    bool reading = false;
    int error = 0;
};

// A character the parser reads as something other than part of a plain word.
bool is_word_special(char c)
{
    switch (c) {
    case ' ':
    case '\t':
    case '\r':
    case '\n':
    case ';':
    case '$':
    case '[':
    case ']':
    case '{':
    case '}':
    case '"':
    case '\\':
    case '\0':
        return true;
    default:
        return false;
    }
}

// The word an operand gives its operator's command line once the line is substituted: the text
// itself when the parser takes it as one plain word, a plain variable's value for "$name" (and
// "-" before it for "-$name"). False when only the parser can tell (the line is then built as
// text and evaluated): a missing variable, an element, a typed variable, anything unusual.
bool operand_word(Interp* interp, std::string_view text, std::string& scratch, std::string_view& word)
{
    if (text.empty())
        return false;
    size_t dollar = text.find('$');
    if (dollar == std::string_view::npos) {
        for (char c : text)
            if (is_word_special(c))
                return false;
        word = text;
        return true;
    }
    if (dollar > 1 || (dollar == 1 && text[0] != '-') || dollar + 1 == text.size() || !interp->frame)
        return false;
    std::string_view name = text.substr(dollar + 1);
    for (char c : name)
        if (!is_variable_name_char(c))
            return false;
    Var* var = kestaGetVar(interp, name);
    if (!var)
        return false;
    Var* target = resolve_link(var);
    if (target->type == VarDictionary || target->type == VarField || target->type == VarStruct)
        return false;
    std::string_view value = var_value(interp, var);
    if (dollar == 0) {
        word = value;
        return true;
    }
    scratch.assign(text.substr(0, dollar));
    scratch.append(value);
    word = scratch;
    return true;
}

// Runs the pending operator when its operands are there. False ends the evaluation.
bool apply(Evaluation& e)
{
    if (e.pending.empty())
        return true;
    int arity = operator_arity(e.pending);
    const std::string* operands[2] = { nullptr, nullptr };
    size_t count = 0;
    if (arity == 1) {
        if (e.pending == ",") { // argument separator: nothing to run
            e.pending.clear();
            return true;
        }
        if (e.stack.empty())
            return true;
        operands[0] = &e.stack.back();
        count = 1;
    } else if (arity == 2) {
        size_t n = e.stack.size();
        if (n < 2)
            return true;
        operands[0] = &e.stack[n - 2];
        operands[1] = &e.stack[n - 1];
        count = 2;
    } else {
        return true;
    }
    // The command line "op a b", run from its words when they need no parsing.
    std::string scratch[2];
    std::string_view words[2];
    bool direct = true;
    for (size_t k = 0; k < count && direct; ++k)
        direct = operand_word(e.interp, *operands[k], scratch[k], words[k]);
    int code;
    if (direct) {
        code = count == 1 ? eval_words(e.interp, { e.pending, words[0] })
                          : eval_words(e.interp, { e.pending, words[0], words[1] });
    } else {
        std::string line = e.pending;
        for (size_t k = 0; k < count; ++k) {
            line += ' ';
            line += *operands[k];
        }
        code = hadroEval(e.interp, line);
    }
    e.stack.resize(e.stack.size() - count);
    if (code == Error || code == Stop || code == Exit) {
        e.error = code;
        e.interp->expression_error = code;
        return false;
    }
    e.stack.push_back(e.interp->result);
    e.pending.clear();
    return true;
}

void push(Evaluation& e, std::string text) { e.stack.push_back(std::move(text)); }

// The value of a finished evaluation: what is left on the stack, joined by spaces.
bool finish(const Evaluation& e, std::string& value)
{
    if (e.stack.empty())
        return false;
    value.clear();
    for (size_t k = 0; k < e.stack.size(); ++k) {
        if (k)
            value += ' ';
        value += e.stack[k];
    }
    return true;
}

// The end of a ternary's true branch: the next ':' outside variable names, quotes and braces.
size_t ternary_colon(const Groups& groups, size_t i, size_t end)
{
    std::string_view text = groups.text();
    while (i < end) {
        char c = text[i];
        if (c == '$') {
            ++i;
            while (i < end && is_operand_char(text[i]))
                ++i; // "$::g" and "$a::b" stay whole
            continue;
        }
        if (c == '"' || c == '{') {
            i = groups.skip(i, end);
            continue;
        }
        if (c == ':')
            return i;
        ++i;
    }
    return std::string_view::npos;
}

} // namespace

bool evaluate_at_depth(Interp* interp, const Groups& groups, size_t begin, size_t end, std::string& value,
    int& error_code, int depth)
{
    error_code = 0;
    if (begin >= end) {
        report_error(interp, "expr: Empty expression\n");
        error_code = Error;
        return false;
    }
    if (depth > kMaxExpressionDepth) {
        report_error(
            interp, "expr: Expression nested too deeply (more than %d levels)\n", kMaxExpressionDepth);
        error_code = Error;
        return false;
    }
    std::string_view text = groups.text();
    Evaluation e { interp, {}, {}, {}, false, 0 };
    auto fail = [&] {
        error_code = e.error;
        return false;
    };

    size_t i = begin;
    const size_t n = end;
    while (i < n) {
        if (e.pending == "?" && !e.stack.empty()) {
            // Ternary: the condition chooses a branch, which runs as a script.
            std::int32_t condition = atol32(e.stack.back());
            e.stack.pop_back();
            size_t colon = ternary_colon(groups, i, n);
            std::string_view branch = condition != 0
                ? text.substr(i, (colon == std::string_view::npos ? n : colon) - i)
                : (colon == std::string_view::npos ? std::string_view()
                                                   : text.substr(colon + 1, n - colon - 1));
            std::string script(branch);
            int code = hadroEval(interp, script);
            if (code == Return)
                code = Ok;
            error_code = code;
            value = interp->result;
            return code == Ok;
        }
        char c = text[i];
        if (c == '"' && !e.reading) {
            size_t stop = groups.skip(i, n);
            e.buffer.append(text.substr(i, stop - i));
            e.reading = true;
            i = stop;
            continue;
        }
        if (is_operand_char(c)) {
            e.buffer += c;
            e.reading = true;
            ++i;
            continue;
        }
        if (c == '-' && !e.reading && i + 1 < n && text[i + 1] != '('
            && (e.stack.empty() || (!e.pending.empty() && e.stack.size() < 2))) {
            size_t stop = i + 1;
            while (stop < n && is_negative_operand_char(text[stop]))
                ++stop;
            push(e, std::string(text.substr(i, stop - i)));
            i = stop;
            if (!apply(e))
                return fail();
            continue;
        }

        if (c == '(' && e.reading && e.buffer[0] == '$') {
            // $name(subscript) is one operand: the element is fetched when the operator's
            // command line is substituted.
            size_t close = groups.end(i, n);
            size_t stop = close == std::string_view::npos ? n : close + 1;
            e.buffer.append(text.substr(i, stop - i));
            i = stop;
            continue;
        }

        // Any other character ends the operand being read.
        if (e.reading) {
            std::string word = std::move(e.buffer);
            e.buffer.clear();
            e.reading = false;
            if (c == '(' && is_letter(word[0])) {
                if (!is_function_name(word)) {
                    e.stack.clear(); // no such function: the scan ends without a value
                    break;
                }
                std::string result;
                size_t position = i;
                if (call_function_at_depth(interp, word, groups, position, n, result, depth + 1))
                    push(e, std::move(result));
                i = position;
                if (!apply(e))
                    return fail();
                continue;
            }
            push(e, std::move(word));
            if (!apply(e))
                return fail();
        } else if (c == '}') {
            push(e, "{}");
            if (!apply(e))
                return fail();
            ++i;
            continue;
        }

        if (c == '(') {
            size_t close = groups.end(i, n);
            size_t inner_end = close == std::string_view::npos ? n : close;
            std::string result;
            int inner_error = 0;
            bool produced
                = evaluate_at_depth(interp, groups, i + 1, inner_end, result, inner_error, depth + 1);
            if (inner_error != 0) {
                e.error = inner_error;
                return fail();
            }
            if (produced)
                push(e, std::move(result));
            i = close == std::string_view::npos ? n : close + 1;
            if (!apply(e))
                return fail();
            continue;
        }
        if (is_blank(c) && e.stack.empty()) {
            // max(1, -1): a '-' after blanks still starts a negative operand.
            size_t j = i;
            while (j < n && is_blank(text[j]))
                ++j;
            if (j < n && text[j] == '-') {
                i = j;
                continue;
            }
        }
        if (e.pending.empty()) {
            std::string op;
            size_t length = 0;
            if (read_operator(text.substr(i, n - i), op, length)) {
                int arity = operator_arity(op);
                if (arity < 1 || arity > 3) {
                    report_error(interp, "expr: Unhandled operator '%s' arity '%i'\n", op.c_str(), arity);
                    error_code = 3;
                    return false;
                }
                e.pending = std::move(op);
                i += length;
                continue;
            }
        }
        ++i;
    }

    if (e.reading) {
        push(e, std::move(e.buffer));
        e.reading = false;
    }
    if (e.pending.empty()) {
        if (!e.stack.empty()) {
            // A lone name is a variable's value; a lone "$name" is substituted.
            std::string& top = e.stack.back();
            if (Var* var = kestaGetVar(interp, top)) {
                std::string_view current = var_value(interp, var);
                if (!current.empty())
                    top.assign(current);
            } else if (std::string scratch; e.stack.size() == 1 && top.size() > 1 && top[0] == '$') {
                std::string_view word;
                if (operand_word(interp, top, scratch, word)) {
                    top.assign(word); // the value "$name" substitutes to
                    return finish(e, value);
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
        }
    } else {
        int arity = operator_arity(e.pending);
        size_t needed = arity == 1 ? 1 : 2;
        if (e.pending == ",") {
            e.pending.clear();
        } else if (arity <= 2 && e.stack.size() >= needed) {
            if (!apply(e))
                return fail();
        } else {
            report_error(interp,
                arity == 1 ? "expr: Missing operand at '%s' (arity %li)\n"
                           : "expr: Missing operand(s) at '%s' (arity %li)\n",
                e.pending.c_str(), static_cast<long>(arity));
            error_code = 4;
            return false;
        }
    }
    return finish(e, value);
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
    bool copied = text.find_first_of("{[") != std::string_view::npos;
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
            std::string command(text.substr(i + 1, end - i - 1));
            i = end + 1;
            if (command.empty()) {
                prepared += ' ';
                continue;
            }
            bool nested = command.find('[') != std::string::npos;
            int code = hadroEval(interp, command);
            bool accepted = code == Ok || code == Continue || (!nested && code == Return);
            if (!accepted) {
                interp->expression_error = code;
                if (code != Return) {
                    const char* name = code_name(code);
                    report_error(interp, "expr@%li: Code %i (%s) returned from sub-expression '%s'\n",
                        kEntryLine, code, name ? name : "unknown", command.c_str());
                }
                return code;
            }
            prepared += interp->result;
            prepared += ' ';
            continue;
        }
        prepared += c;
        ++i;
    }

    std::string_view ready = copied ? std::string_view(prepared) : text;
    long opening = 0;
    long closing = 0;
    for (char c : ready) {
        opening += c == '(';
        closing += c == ')';
    }
    if (opening != closing) {
        if (process().debug || process().options.verbose)
            console_printf("expr: bracket mismatch: '%s' - %i too many %s", std::string(ready).c_str(),
                static_cast<int>(opening > closing ? opening - closing : closing - opening),
                opening > closing ? "(\n" : ")\n");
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

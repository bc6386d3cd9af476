// Expression commands: `expr` evaluates infix text left to right after the parenthesiser has
// given it precedence; `calc` and `explain` go through the decomposer's prefix commands;
// `funct` and `arity` reach the function library; `let` assigns; `tokenise` lists words.

#include "expression/expression.h"
#include "commands/registry.h"
#include "core/lists.h"
#include "core/numbers.h"
#include "incw/console.h"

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
                else if (w.find_first_of(" \t") != std::string_view::npos)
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
    { "expr", kestaCommandExpr, 2, -1 },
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

// Raising and trapping errors: catch, try, error, die, assert, on, and the OS error number.

#include "commands/registry.h"
#include "core/numbers.h"
#include "core/script_cache.h"
#include "incw/console.h"
#include "platform/system.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace kesta {

namespace {

// Sets the quiet flag around one evaluation.
int eval_quietly(Interp* interp, std::string_view script, bool quiet)
{
    // The quiet flag is set to 1 only while the script runs and is cleared to 0 after it, whatever
    // code the evaluation returns.
    ProcessState& ps = process();
    if (quiet)
        ps.quiet = 1;
    int code = eval_word(interp, script);
    if (quiet)
        ps.quiet = 0;
    return code;
}

// Sets the global `name` ("::" and a name) as set_var does, finding it through a lookup kept in
// `slot` (every catch sets the same three).
void set_kept_global(Interp* interp, std::string_view name, VariableSlot& slot, std::string_view text)
{
    // If forms are disabled or the kept lookup finds no variable, this falls back to set_var with
    // the full "::" name.
    if (Var* var = forms_enabled() ? find_variable(interp, name, &slot) : nullptr)
        assign_var(interp, var, name.substr(2), text); // named as set_var names it, without "::"
    else
        set_var(interp, name, text);
}

// Used before a catch or try body runs, so a handler sees only what that body's failure set:
// errorInfo empty, errorCode and errorLine "0".
void reset_error_variables(Interp* interp)
{
    // Static, so each slot keeps its lookup from one call to the next.
    static VariableSlot info, code, line;
    set_kept_global(interp, "::errorInfo", info, "");
    set_kept_global(interp, "::errorCode", code, "0");
    set_kept_global(interp, "::errorLine", line, "0");
}

// argv[1] is the script. Among later words, "-quiet" anywhere sets quiet and the first other word
// names the variable; further words are ignored. Catch itself always returns Ok, with the script's
// code as its integer result.
int kestaCommandCatch(Interp* interp, int argc, char** argv, void*)
{
    const char* variable = nullptr;
    bool quiet = false;
    for (int i = 2; i < argc; ++i) {
        if (std::string_view(argv[i]) == "-quiet")
            quiet = true;
        else if (!variable)
            variable = argv[i];
    }
    // Cleared first because an Ok run with an empty result leaves the variable untouched.
    if (variable)
        set_var(interp, variable, "");
    // The error variables are reset only for the process's main interpreter.
    if (process().interp == interp)
        reset_error_variables(interp);
    std::string_view script = word_text(interp, argv, 1);
    // The error command bumps this count, so a change across the evaluation shows that a failure
    // was reported inside it.
    unsigned reports_before = process().error_reports;
    int code = eval_quietly(interp, script, quiet);
    // Copied before the set_var calls below can change the interpreter's result.
    Value result = interp->result;
    if (code != Ok) {
        std::string message = result;
        // For Error and Stop, the result is kept as the message unless it is empty or a report
        // happened. In either of those cases ::errorMsg supplies it.
        if (code == Error || code == Stop) {
            // A failure that went through the error report left its message in ::errorMsg; a
            // result some command set on the way out must not hide it.
            if (message.empty() || process().error_reports != reports_before) {
                Var* error_message = kestaGetVar(interp, "::errorMsg");
                message = error_message ? std::string(var_value(interp, error_message))
                                        : std::string("catch: Exception accessing errorMsg");
            }
            // Written back so ::errorMsg holds the message chosen above even when it came from the
            // result.
            set_var(interp, "::errorMsg", message);
        }
        // Other non-Ok codes, such as a break, store the plain result.
        if (variable)
            set_var(interp, variable, message);
    } else if (variable && !result.empty()) {
        set_var_value(interp, variable, result);
    }
    set_result_int(interp, code);
    return Ok;
}

// The words after the name are message, errorInfo, errorCode and errorLine, and the table limits
// them to 2 to 5.
int kestaCommandError(Interp* interp, int argc, char** argv, void*)
{
    int code = Error;
    set_var(interp, "::errorMsg", argv[1]);
    ProcessState& ps = process();
    ++ps.error_reports;
    if (ps.options.stacktrace)
        ps.error_trace = ps.stack_trace; // shown if the error ends the script
    if (argc > 2)
        set_var(interp, "::errorInfo", argv[2]);
    if (argc > 3) {
        set_var(interp, "::errorCode", argv[3]);
        std::string_view text = argv[3];
        int number = 0;
        // The whole errorCode word must parse as an int to become the return code: "7" returns 7,
        // while "7x" or an empty word keeps Error.
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (error == std::errc() && end == text.data() + text.size())
            code = number;
    }
    if (argc > 4)
        set_var(interp, "::errorLine", argv[4]);
    // Cleared so the message lives only in ::errorMsg, which is where catch looks when the result
    // is empty.
    interp->result.clear();
    return code;
}

int kestaCommandDie(Interp* interp, int argc, char** argv, void*)
{
    // A first word other than "-code" is unescaped and printed as the message.
    if (argc >= 2 && std::string_view(argv[1]) != "-code") {
        std::string message = unescape(argv[1]);
        DiagnosticScope diagnostic; // a dying script's last words are an error report
        console_printf("%s\n", message.c_str());
        reset_colour();
    }
    const char* status = "1"; // dying is a failure unless the script says otherwise
    // Each "-code value" pair sets the result and the status, so the last pair wins.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string_view(argv[i]) == "-code") {
            set_result(interp, argv[i + 1]);
            status = argv[i + 1];
        }
    return end_script_with(interp, argv[0], status);
}

int kestaCommandTry(Interp* interp, int argc, char** argv, void*)
{
    // The layout is try body catch handler, with options only from the fifth word on.
    if (std::string_view(argv[2]) != "catch")
        return report_error(interp, "%s: Error: Syntax is: try {code} catch {code}\n", argv[0]);
    bool quiet = false;
    for (int i = 4; i < argc; ++i)
        if (std::string_view(argv[i]) == "-quiet")
            quiet = true;
    // Reset before the body, so the handler sees only what the body's failure left.
    reset_error_variables(interp);
    std::string body = argv[1];
    std::string handler = argv[3];
    int code = eval_quietly(interp, body, quiet);
    // Only Error and Stop run the handler. Ok, break and any other code pass through unchanged.
    if (code != Error && code != Stop)
        return code;
    // The handler's own code becomes try's code.
    return eval_quietly(interp, handler, quiet);
}

void print_coloured(int colour, const std::string& text)
{
    set_text_attr(colour);
    console_write(text);
    reset_colour();
}

// argv[1] is stored in a temporary local (default "_") and the test (default "!= $_ 0") is
// evaluated with it. Only a result of exactly "1" passes.
int kestaCommandAssert(Interp* interp, int argc, char** argv, void*)
{
    ProcessState& ps = process();
    // With ndebug set, assertions cost nothing and leave the result as it was.
    if (ps.ndebug)
        return Ok;
    if (argc < 2)
        return wrong_args(interp, argc, argv);
    std::string name = "_";
    long line = -1;
    bool verbose = false, crlf = false, trace = false, unescaping = false;
    std::string value = argv[1];
    std::string test;
    bool have_test = false;
    for (int i = 2; i < argc; ++i) {
        std::string_view word = argv[i];
        if (word == "-var" && i + 1 < argc)
            name = argv[++i];
        else if (word == "-line" && i + 1 < argc)
            line = std::strtol(argv[++i], nullptr, 10);
        else if (word == "-v")
            verbose = true;
        else if (word == "-crlf")
            crlf = true;
        else if (word == "-trace")
            trace = true;
        else if (word == "-unescape")
            unescaping = true;
        else if (i == 2) {
            test = word;
            have_test = true;
        }
    }
    if (!have_test)
        test = "!= $_ 0";
    if (unescaping)
        unescape_in_place(value);
    if (trace) {
        console_printf("assert trace: lvalue '%.40s'...\n", value.c_str());
        console_printf("assert trace: setting var '%.40s'... to lvalue\n", name.c_str());
    }
    // Refusing an existing local means assert never overwrites or removes a caller's variable.
    if (interp->frame->variables.find(name))
        return report_error(interp, "%s: Local variable '%s' already exists\n", argv[0], name.c_str());
    if (set_var(interp, name, value) != 0)
        return report_error(interp, "%s: Failed to set local variable '%s'\n", argv[0], name.c_str());
    // The test is unescaped only after the variable is set, just before it is evaluated.
    if (unescaping)
        unescape_in_place(test);
    if (trace)
        console_printf("assert trace: rvalue: '%.40s'...\n", test.c_str());
    int code = hadroEval(interp, test);
    std::string result = interp->result;
    Var* temporary = interp->frame->variables.find(name);
    // Removal is tried before any outcome is reported, so the temporary does not outlive the
    // assertion.
    bool removed = temporary && interp->frame->variables.remove(temporary);
    if (crlf)
        console_write("\n");
    if (code != Ok) {
        if (!removed)
            report_error(interp, "assert: Failed to unset temporary variable '%s'\n", name.c_str());
        std::string message = "assert: Failed to evaluate '" + test + "'";
        if (line >= 0)
            message += " at line " + std::to_string(line);
        message += "\n";
        return report_error_text(interp, message);
    }
    if (!removed)
        return report_error(interp, "assert: Failed to unset temporary var '%s'\n", name.c_str());
    // A result of "true" or "2" fails just as "0" does.
    if (result == "1") {
        if (verbose) {
            std::string text = "assert: ";
            if (line >= 0)
                text += "Line " + std::to_string(line) + ": ";
            text += "PASS '" + test + "'\r\n";
            print_coloured(0x0A, text);
        }
        set_result(interp, "1");
        return Ok;
    }
    std::string text = std::string(argv[0]) + ": ";
    if (line >= 0)
        text += "Line " + std::to_string(line) + ": ";
    text += "Assertion failed: '" + value + "' != '" + test + "'\n";
    print_coloured(0x0C, text);
    // The message is stored without its trailing newline.
    set_var(interp, "::errorMsg", text.substr(0, text.size() - 1));
    return Error;
}

// argv[1] is a case number that picks argv[number + 1]. For example, "on 2 {a} {b}" runs b.
int kestaCommandOn(Interp* interp, int argc, char** argv, void*)
{
    if (argc < 3)
        return wrong_args(interp, argc, argv);
    // An index word past 64 bits selects no script, like any index past the last one.
    CheckedInteger index = read_checked(argv[1]);
    // Numbers below 1 act as 1, so "on 0 {a} {b}" runs a.
    long long case_number = std::max<long long>(index.value, 1);
    const char* script = nullptr;
    if (index.ok && case_number < argc - 1) {
        long long position = case_number + 1;
        script = argv[position];
        // A chosen word that is itself "-default" gives way to the script after it, or to an empty
        // script if none follows.
        if (std::string_view(script) == "-default")
            script = position + 1 < argc ? argv[position + 1] : "";
    } else {
        // When the number is out of range or unreadable, the last "-default" pair supplies the
        // script.
        for (int i = 2; i + 1 < argc; ++i)
            if (std::string_view(argv[i]) == "-default")
                script = argv[i + 1];
        if (!script)
            return report_error(interp, "%s: Jump %s out of range (%i case) and no default case was found\n", argv[0],
                                argv[1], argc - 1);
    }
    // "this" receives the index word exactly as written, not the clamped number.
    set_var(interp, "this", argv[1]);
    std::string body = script;
    // An empty script succeeds with an empty result.
    if (body.empty()) {
        interp->result.clear();
        return Ok;
    }
    return hadroEval(interp, body);
}

int kestaCommandGetWinError(Interp* interp, int, char**, void*)
{
    set_result_int(interp, platform::last_error());
    return Ok;
}

int kestaCommandWinError(Interp* interp, int argc, char** argv, void*)
{
    // The only form accepted is "win_error clear", which sets the OS error number to zero.
    if (argc != 2 || std::string_view(argv[1]) != "clear")
        return wrong_args(interp, argc, argv);
    platform::set_last_error(0);
    return Ok;
}

// Each entry gives a name, a handler and, where listed, argument-count limits. Entries without
// limits check their arguments themselves.
const CommandEntry kEntries[] = {
    { "catch", kestaCommandCatch, 2, -1 },
    { "die", kestaCommandDie },
    { "error", kestaCommandError, 2, 5 },
    { "assert", kestaCommandAssert },
    { "get_win_error", kestaCommandGetWinError, 1, 1 },
    { "on", kestaCommandOn, 3, -1 },
    { "try", kestaCommandTry, 4, -1 },
    { "win_error", kestaCommandWinError },
};

} // namespace

extern const CommandFamily kErrorCommands { kEntries };

} // namespace kesta

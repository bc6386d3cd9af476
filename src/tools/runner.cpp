/*
 * Runs whole Kesta scripts for the command-line program: it reads a file or standard input,
 * refuses binary or encrypted files, prepares the text, evaluates it in a fresh interpreter and
 * turns the final return code into a process exit status. run_script builds the interpreter and
 * sets argv from a ScriptRun. It then calls prepare_script_text and hadroEval, and finally
 * exit_status, which reports what went wrong through diagnostic. check_script_files and
 * encrypt_script_file serve --check and --encrypt. run_guarded turns an escaping C++ exception
 * into status 3. Console output is flushed before a status is returned, so messages come out in
 * the order they were written.
 */
#include "tools/runner.h"

#include "core/kesta.h"
#include "incw/console.h"
#include "mpp/mpp.h"
#include "platform/fs.h"
#include "platform/crypto.h"
#include "platform/read_file.h"
#include "tools/shell.h"
#include "platform/secret_input.h"
#include "platform/terminal.h"
#include "tools/sealed_text.h"

#include "tools/debugger.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <new>
#include <utility>

namespace kesta {

namespace {

    // vsnprintf truncates any message longer than 2047 characters. The scope marks the write as a
    // diagnostic, which goes to standard error.
    [[gnu::format(printf, 1, 2)]] void diagnostic(const char* format, ...)
    {
        char buffer[2048];
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(buffer, sizeof buffer, format, arguments);
        va_end(arguments);
        DiagnosticScope scope;
        console_write(buffer);
    }

    // Gives an empty string both when the variable does not exist and when it is empty; callers
    // treat the two cases alike.
    std::string global_text(Interp* interp, std::string_view name)
    {
        Var* var = kestaGetVar(interp, name, 0);
        return var ? std::string(var_value(interp, var)) : std::string();
    }

    // An error that ends the script is shown once: the error report has usually shown it
    // where it happened; one raised by `error` (or recorded quietly) is shown here.
    void show_final_error(Interp* interp)
    {
        const ProcessState& ps = process();
        // Nothing is printed when every error report has already been shown, or when verbose,
        // debug and step mode are all off.
        if (ps.shown_error_reports == ps.error_reports || !(ps.options.verbose || ps.debug || ps.step_mode))
            return;
        std::string message = global_text(interp, "errorMsg");
        if (message.empty())
            message = "the script ended with an error";
        std::string line = global_text(interp, "errorLine");
        // "0" stands for no line; the shell resets errorLine to "0" before each command.
        if (!line.empty() && line != "0")
            message += " (line " + line + ")";
        std::string info = global_text(interp, "errorInfo");
        if (!info.empty())
            message += "\n" + info;
        // With stacktrace on, the message goes out bare; otherwise it gets the "Error: " prefix.
        print_error_report(ps.options.stacktrace ? message : "Error: " + message, ps.error_trace);
    }

    // The exit status for the code that ended the script, after saying what went wrong.
    int exit_status(Interp* interp, int code, bool show_result)
    {
        // Ok and Return both mean success, and Exit gives the status that exit or die stored.
        // Every other code yields 1, most of them after one line on standard error.
        switch (code) {
        case Ok:
        case Return:
            // Only -e sets show_result. An empty result prints nothing, not even a blank line.
            if (show_result && !interp->result.empty())
                console_printf("%s\n", interp->result.c_str());
            return 0;
        case Exit:
            return process().exit_status;
        case Error:
            show_final_error(interp);
            return 1;
        case Stop: // the wrong-number-of-arguments report or `stop`
            return 1;
        case Break:
            diagnostic("Error: break outside a loop\n");
            return 1;
        case Continue:
            diagnostic("Error: continue outside a loop\n");
            return 1;
        case Goto:
            diagnostic("Error: goto %s outside a goto_block\n", interp->result.c_str());
            return 1;
        // Any other code, such as one the script defined itself, is named when code_name knows it.
        default:
            if (const char* name = code_name(code))
                diagnostic("Error: return code %d (%s) reached the top of the script\n", code, name);
            else
                diagnostic("Error: return code %d reached the top of the script\n", code);
            return 1;
        }
    }

} // namespace

// A script may hold a stray NUL; an executable, an image, an archive or UTF-16 text has
// several of them near its start.
bool looks_binary(std::string_view text)
{
    // Only the first 4096 bytes are scanned, so the cost does not grow with the file size. Two
    // NULs are enough to refuse: "a\0b" passes, "a\0b\0" does not.
    std::string_view start = text.substr(0, 4096);
    return std::count(start.begin(), start.end(), '\0') > 1;
}

bool read_script_file(const std::string& path, std::string& text, std::string& reason)
{
    // Cleared first, so a true return always comes with an empty reason.
    reason.clear();
    if (!platform::read_whole_file(path, text, reason))
        return false;
    if (looks_binary(text)) {
        // The text is cleared so that a caller ignoring the result still has no binary data to
        // run.
        text.clear();
        reason = kBinaryReason;
        return false;
    }
    return true;
}

// A negative code after a message is a failure. A script of comments alone also gives "empty",
// without a message, and simply does nothing. Parentheses mean nothing to the parser and a
// braced text may hold one alone, so their imbalance only warns.
Preparation prepare_script_text(std::string& text, std::string_view name, int& code)
{
    // Counting diagnostics beforehand lets the PreprocessEmpty case below tell a quiet script of
    // comments from one where the preprocessor printed problems.
    unsigned diagnostics_before = console_diagnostic_count();
    code = prepare_script(text, name);
    // Non-negative codes, an early exit and a parenthesis mismatch all let the script run. Code 0
    // that left no text counts as Empty instead.
    if (code >= 0 || code == PreprocessEarlyExit || code == PreprocessParenthesisMismatch)
        return code == 0 && text.empty() ? Preparation::Empty : Preparation::Ready;
    // PreprocessEmpty with new diagnostics falls through to Failed.
    if (code == PreprocessEmpty && console_diagnostic_count() == diagnostics_before)
        return Preparation::Empty;
    return Preparation::Failed;
}

int run_script(const ScriptRun& run)
{
    Interp interp;
    interp_init(&interp);
    register_core_commands(&interp, 0);
    // words[0] is the program name, and the script name and its arguments follow. With an empty
    // name, neither the name nor the arguments are added.
    std::vector<std::string> words { "kesta" };
    if (!run.name.empty()) {
        words.push_back(run.name);
        words.insert(words.end(), run.arguments.begin(), run.arguments.end());
    }
    // These pointers point into words, which must stay unchanged until set_core_variables returns.
    // The trailing nullptr ends the array the way main's argv ends.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    set_core_variables(&interp, static_cast<int>(words.size()), argv.data());

    // Copied because preparation rewrites the text in place, while ScriptRun holds only a view.
    std::string text(run.text);
    int prepared = 0;
    Preparation preparation = prepare_script_text(text, run.name, prepared);
    if (preparation == Preparation::Failed) {
        diagnostic("kesta: %s not run: %s\n", run.name.empty() ? "script" : run.name.c_str(),
                   preprocess_error_text(prepared));
        console_flush();
        interp_teardown(&interp);
        return 1;
    }
    // Stored after preparation, so dump shows the prepared text, not the text as it was read.
    set_script_text(text); // what `dump` shows
    int code = Ok;
    // An Empty preparation skips evaluation, leaves code as Ok and so gives status 0.
    if (preparation == Preparation::Ready) {
        try {
            code = hadroEval(&interp, text);
        } catch (...) {
            console_flush(); // the evaluator has reported it
            return 3;
        }
    }
    console_flush();
    // The flushes around exit_status put the script's own output before the status messages, and
    // those messages before teardown.
    int status = exit_status(&interp, code, run.show_result);
    console_flush();
    interp_teardown(&interp);
    return status;
}

int run_shell_session()
{
    Interp interp;
    interp_init(&interp);
    register_core_commands(&interp, 0);
    // A writable char array, because set_core_variables takes non-const char*. The only argv entry
    // is the program name, so argc is 1.
    char program[] = "kesta";
    char* argv[] = { program, nullptr };
    set_core_variables(&interp, 1, argv);
    int status = 0;
    try {
        status = run_shell(&interp, shell_host_name(), process().prompt_format);
    } catch (...) {
        console_flush(); // the evaluator has reported it
        return 3;
    }
    console_flush();
    interp_teardown(&interp);
    return status;
}

bool read_script(const std::string& name, std::string& text)
{
    std::string reason;
    if (name == "-") {
        // Standard input is read to its end. A read error only sets the reason, so it is reported
        // below with the shared "cannot read" message.
        if (!platform::Stream::standard_input().read(text, -1))
            reason = "read error";
    } else if (is_sealed_script_name(name)) {
        // Sealed scripts are refused by name before any read, since running one needs a password
        // that only source -password supplies.
        diagnostic("kesta: cannot run '%s': an encrypted script (run it with source -password)\n", name.c_str());
        return false;
    } else if (!read_script_file(name, text, reason)) {
        // A binary file was readable, so its message says "cannot run" rather than "cannot read".
        const char* verb = reason == kBinaryReason ? "run" : "read";
        diagnostic("kesta: cannot %s '%s': %s\n", verb, name.c_str(), reason.c_str());
        return false;
    }
    const char* shown = name == "-" ? "standard input" : name.c_str();
    if (!reason.empty()) {
        diagnostic("kesta: cannot read '%s': %s\n", shown, reason.c_str());
        return false;
    }
    // Standard input skips read_script_file's binary test, so that test is repeated here; files
    // have already passed it.
    if (looks_binary(text)) {
        diagnostic("kesta: cannot run '%s': binary data, not a script\n", shown);
        return false;
    }
    return true;
}

// Each file is checked on its own: a failing file sets status 1, but the files after it are still
// checked.
int check_script_files(const std::vector<std::string>& paths)
{
    int status = 0;
    for (const std::string& path : paths) {
        std::string text;
        if (!read_script(path, text)) {
            status = 1;
            continue;
        }
        // The checks print their findings; they are taken here to be shown with the file's name.
        std::string findings;
        auto collect = [&findings](std::string_view bytes) {
            findings.append(bytes);
            return true;
        };
        ConsoleTarget target;
        target.sink = collect;
        target.diagnostics = collect;
        // The console target is attached only around preprocess, so messages from read_script and
        // the lines printed below go to the normal console.
        console_attach(std::move(target));
        PreprocessContext context;
        context.file_name = path;
        int code = preprocess(text, 0, context);
        console_detach();
        // The same acceptance as prepare_script_text, except that a parenthesis mismatch counts as
        // a problem here, and Empty passes only when nothing was printed.
        if (code >= 0 || code == PreprocessEarlyExit || (code == PreprocessEmpty && findings.empty()))
            continue;
        status = 1;
        std::string_view rest = findings;
        // Splits the findings into lines, dropping a trailing CR and any blank line. "warn
        // x\r\n\nwarn y" for a.kst prints "a.kst: warn x" and "a.kst: warn y".
        while (!rest.empty()) {
            size_t end = rest.find('\n');
            std::string_view line = rest.substr(0, end);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            if (!line.empty())
                console_printf("%s: %.*s\n", path.c_str(), static_cast<int>(line.size()), line.data());
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        }
        // The last line for a file gives the preprocessor's verdict, after its findings.
        console_printf("%s: %s\n", path.c_str(), preprocess_error_text(code));
    }
    console_flush();
    return status;
}

int encrypt_script_file(const std::string& source, const std::string& target)
{
    std::string text, reason;
    // This calls read_script_file directly, so a source whose name ends in .ksx is not refused,
    // and "-" is taken as an ordinary path.
    if (!read_script_file(source, text, reason)) {
        diagnostic("kesta: cannot read '%s': %s\n", source.c_str(), reason.c_str());
        return 1;
    }
    constexpr size_t kMaxPassword = 1024;
    std::string password, again;
    auto wipe = [&] {
        platform::wipe_secret(password.data(), password.size());
        platform::wipe_secret(again.data(), again.size());
    };
    bool read = platform::read_secret_line("Password: ", password, kMaxPassword);
    // A second prompt appears only on a terminal; piped input supplies one line, read once.
    if (read && platform::stdin_is_terminal())
        read = platform::read_secret_line("Password again: ", again, kMaxPassword) && again == password;
    // A read failure or a mismatch is checked first, then an empty password.
    const char* problem = !read ? "no password read, or the two differ" : password.empty() ? "empty password" : nullptr;
    std::string sealed;
    if (!problem && !seal_text(text, password, sealed))
        problem = "encryption failed";
    // Both password buffers are wiped before either of the returns below.
    wipe();
    if (problem) {
        diagnostic("kesta: %s not encrypted: %s\n", source.c_str(), problem);
        return 1;
    }
    // The target is written only after sealing has succeeded, so a failed seal leaves no output
    // file behind.
    if (!platform::replace_file(target, sealed, reason)) {
        diagnostic("kesta: cannot write '%s': %s\n", target.c_str(), reason.c_str());
        return 1;
    }
    return 0;
}

int run_guarded(const char* program, const std::function<int()>& body)
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        diagnostic("%s: out of memory\n", program);
    } catch (const std::exception& exception) {
        diagnostic("%s: internal error: %s\n", program, exception.what());
    } catch (...) {
        diagnostic("%s: internal error\n", program);
    }
    console_flush();
    return 3;
}

} // namespace kesta

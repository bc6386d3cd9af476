/*
 * Runs the interactive read-evaluate loop and builds what it shows: a prompt expanded from a
 * template of $-codes, and a console title naming the account and the current script. Each pass of
 * run_shell rereads the escape setting, builds the prompt and reads a line, edited with
 * command-name completion on a terminal. It then preprocesses the line when enabled, resets the
 * error variables, evaluates the line and prints the return code. The script file name lives in a
 * function-local static that set_script_file_name and script_file_name share, so it lasts across
 * calls.
 */
#include "tools/shell.h"

#include "core/config.h"
#include "core/dates.h"
#include "incw/console.h"
#include "mpp/mpp.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/line_editor.h"
#include "platform/sysinfo.h"

#include <cstdlib>
#include <vector>

namespace kesta {

namespace {

// The account's name; empty when it cannot be read.
std::string account_name()
{
    std::string name;
    platform::user_name(name);
    return name;
}

// Created on first call, so it exists whenever set_script_file_name or script_file_name first
// runs.
std::string& current_script_name()
{
    static std::string name;
    return name;
}

bool equal_ignoring_case(char a, char b)
{
    // Folds ASCII letters only; 32 is the distance from 'A' to 'a'.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(a) == lower(b);
}

bool starts_with_ignoring_case(std::string_view text, std::string_view start)
{
    if (text.size() < start.size())
        return false;
    for (size_t i = 0; i < start.size(); ++i)
        if (!equal_ignoring_case(text[i], start[i]))
            return false;
    return true;
}

// Every occurrence of `code`, in any case, becomes `replacement`, once: the replacement is not
// searched again. A replacement that begins with the code itself is left out.
void replace_code(std::string& prompt, std::string_view code, std::string_view replacement)
{
    // Such a call is skipped and leaves the code in place. That is why build_prompt routes $d
    // through "<D>": its final form, "$dd-$mm-$yyyy", begins with "$d".
    if (starts_with_ignoring_case(replacement, code))
        return;
    std::string out;
    size_t i = 0;
    while (i < prompt.size()) {
        // Matching ignores case, so "$G" becomes ">" as well.
        if (starts_with_ignoring_case(std::string_view(prompt).substr(i), code)) {
            out += replacement;
            i += code.size();
        } else {
            out += prompt[i++];
        }
    }
    prompt = std::move(out);
}

std::vector<std::string> command_names_starting(Interp* interp, std::string_view prefix)
{
    std::vector<std::string> names;
    // Commands come in sorted order, so completions appear alphabetically. The size test drops
    // names shorter than the prefix.
    for (const CommandRecord* command : interp->commands.sorted())
        if (command->name.compare(0, prefix.size(), prefix) == 0 && command->name.size() >= prefix.size())
            names.push_back(command->name);
    return names;
}

bool has_escape_sequence(std::string_view line)
{
    // The four two-character sequences: a backslash followed by t, a backslash, a double quote or
    // n.
    for (std::string_view pair : { "\\t", "\\\\", "\\\"", "\\n" })
        if (line.find(pair) != std::string_view::npos)
            return true;
    return false;
}

// One line from standard input: edited on a terminal, read plainly otherwise.
bool read_shell_line(Interp* interp, const std::string& prompt, std::string& line)
{
    if (!platform::line_editing_available()) {
        // Without line editing, the prompt is flushed so that it shows before the blocking read.
        console_printf("%s ", prompt.c_str());
        console_flush();
        return platform::read_plain_line(line);
    }
    console_flush();
    std::string shown = prompt + " ";
    platform::LineCompleter completer
        = [interp](std::string_view prefix) { return command_names_starting(interp, prefix); };
    if (!platform::edit_line(shown, line, completer)) {
        // At end of input, the console's screen model still records the prompt that the editor
        // drew.
        console_follow(shown + "\n");
        return false;
    }
    console_follow(shown + line + "\n"); // the editor drew them; the screen model follows
    // Only lines read through the editor go into its history.
    platform::remember_line(line);
    return true;
}

} // namespace

void set_script_file_name(std::string_view name) { current_script_name().assign(name); }
const std::string& script_file_name() { return current_script_name(); }
// Always empty, so $h expands to nothing.
std::string_view shell_host_name() { return {}; }

std::string build_prompt(Interp* interp, std::string_view host_name, std::string_view prompt_template)
{
    std::string prompt(prompt_template);
    // The order matters: date and time codes become tokens before expand_date_tokens runs. The
    // directory and account name are inserted afterwards, so their text is not taken for date
    // tokens.
    replace_code(prompt, "$s", " ");
    replace_code(prompt, "$c", "(");
    replace_code(prompt, "$f", ")");
    replace_code(prompt, "$g", ">");
    replace_code(prompt, "$h", host_name);
    replace_code(prompt, "$d", "<D>");
    // Trace: "$d" becomes "<D>", then "$dd-$mm-$yyyy", which expand_date_tokens fills with the
    // local date.
    replace_code(prompt, "<D>", "$dd-$mm-$yyyy");
    replace_code(prompt, "$t", "<T>");
    replace_code(prompt, "<T>", "$hh:$ii:$ss");
    prompt = expand_date_tokens(prompt, platform::local_now());
    replace_code(prompt, "$k", std::to_string(interp->command_counter));
    replace_code(prompt, "$l", "<");
    std::string directory = platform::current_directory();
    if (!directory.empty()) {
        replace_code(prompt, "$p", directory);
        // $n is replaced only when the second character is ':': "C:\work" gives "C"; otherwise $n
        // stays as written.
        if (directory.size() > 1 && directory[1] == ':')
            replace_code(prompt, "$n", directory.substr(0, 1));
    }
    replace_code(prompt, "$u", account_name());
    replace_code(prompt, "$_", "\n");
    return prompt;
}

std::string console_title_text(std::string_view script_name)
{
    std::string title;
    if (platform::running_as_root())
        title = "Kesta [Elevated]";
    else if (platform::user_is_administrator())
        title = "Kesta  [Administrator]";
    else
        title = "Kesta " + account_name();
    title += " - ";
    if (script_name.empty())
        title += "<No file>";
    else
        title += script_name.substr(0, 80);
    return title;
}

void show_console_title(std::string_view script_name) { set_title(console_title_text(script_name)); }

int run_shell(Interp* interp, std::string_view host_name, const std::string& prompt_template)
{
    Options& o = options();
    int code = Ok;
    long exit_number = 0;
    std::string line;
    for (;;) {
        // Reread on every pass, so a setting changed by the previous command takes effect.
        // Autoexec forces escapes off again.
        config_flag("BackslashEscapes", o.escape);
        if (o.autoexec)
            o.escape = 0;
        interp->last_substitution_code = 0;
        reset_colour();
        std::string prompt = build_prompt(interp, host_name, prompt_template);
        show_console_title(script_file_name());
        if (!read_shell_line(interp, prompt, line)) {
            // End of input ends the shell with status 0.
            console_write("fgets returned NULL in CLI\n");
            console_flush();
            return 0;
        }
        if (!line.empty() && o.preprocessor) {
            PreprocessContext context;
            context.host_name = host_name;
            // Only a positive preprocessor result leads to the number-literal pass.
            if (preprocess(line, 1, context) > 0)
                number_literal_pass(line);
        }
        if (!line.empty()) {
            if (!o.escape && has_escape_sequence(line))
                console_write(
                    "Note: Backslash escapes are disabled in the CLI with autoexec ON + escape OFF\n");
            // The error variables are reset before each command, so the values left afterwards
            // belong to that command.
            set_var(interp, "::errorCode", "0");
            set_var(interp, "::errorInfo", "");
            set_var(interp, "::errorLine", "0");
            set_var(interp, "::errorMsg", "");
            code = hadroEval(interp, line);
            reset_colour();
            if (o.autoexec)
                o.escape = 0;
            if (!interp->result.empty())
                exit_number = std::atol(interp->result.c_str());
            if (code == Exit) {
                console_flush();
                return static_cast<int>(exit_number);
            }
            if (o.echo && !interp->result.empty()) {
                console_write(std::string_view(interp->result));
                console_write("\n");
            }
        }
        // Printed after every line, empty ones included; after an empty line, code still holds the
        // previous command's value.
        console_printf("[%d:%s]\n", code, return_code_name(interp, code));
        console_flush();
    }
}

} // namespace kesta

// kesta: runs a script file in a fresh interpreter, or reads a script from standard input.

#include "core/kesta.h"
#include "incw/console.h"
#include "platform/system.h"
#include "platform/terminal.h"
#include "tools/debugger.h"
#include "tools/runner.h"
#include "tools/shell.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Kept apart from 1 (a script failure) and 3 (an exception that escaped), so the caller can tell a
// bad command line from a failed run.
constexpr int kUsageError = 2;

// Help goes to standard output and ends with status 0, because it is a request and not an error.
void print_help()
{
    std::fputs("Usage: kesta [FILE [ARG...]]\n"
               "       kesta - [ARG...]\n"
               "       kesta -e SCRIPT [ARG...]\n"
               "       kesta --check FILE...\n"
               "       kesta --encrypt FILE OUTPUT.ksx\n"
               "       kesta --profile FILE [ARG...]\n"
               "\n"
               "Runs the Kesta Tcl script FILE in a fresh interpreter. Inside the script argv0 and\n"
               "argv(0) name the script, argv(1)... hold the ARGs and argc counts the script and\n"
               "its ARGs. With \"-\", or without FILE, the script is read from standard input;\n"
               "without FILE on a terminal, the interactive shell runs instead.\n"
               "Errors and warnings go to standard error.\n"
               "\n"
               "Exit status: the code given to `exit` or `die -code` (1 for `die` without one),\n"
               "1 when the script cannot be read or prepared, ended with an error, or a break,\n"
               "continue or goto reached its top level, 2 for a wrong command line, otherwise 0.\n"
               "\n"
               "  -e SCRIPT  run SCRIPT and print the result it leaves (argv0 is \"-e\")\n"
               "  --check    only preprocess each FILE and run the source checks on it;\n"
               "             print what they find with the file's name, exit 1 on a problem\n"
               "  --encrypt  write OUTPUT.ksx, FILE encrypted with a password read from the\n"
               "             terminal (typed twice, not shown) or the first line of piped input;\n"
               "             `source`, `load` and `run` take it with -password\n"
               "  --profile  run FILE with profiling on, then show on standard error the\n"
               "             calls and time of each command\n"
               "  --version  show the version\n"
               "  --help     show this text\n",
        stdout);
}

// Writes one line to standard error and gives back the usage status, so each mode check in
// kesta_main can return its result in one statement.
int usage_error(const char* text)
{
    std::fprintf(stderr, "kesta: %s (kesta --help shows the usage)\n", text);
    return kUsageError;
}

// Returns 1 when reading fails, after read_script has already said why; otherwise it returns
// run_script's status.
int run_file(const std::string& name, std::vector<std::string> arguments)
{
    std::string script;
    if (!kesta::read_script(name, script))
        return 1;
    kesta::ScriptRun run;
    run.text = script;
    run.name = name;
    run.arguments = std::move(arguments);
    // Standard input has no file name, so only a real path is stored as the name that
    // script_file_name later returns.
    if (name != "-")
        kesta::set_script_file_name(name);
    return kesta::run_script(run);
}

// Only the first word chooses a mode, and every mode returns at once. Later words are never taken
// as options and stay with the script: "kesta a.kst -e x" runs a.kst with argv(1) "-e" and argv(2)
// "x".
int kesta_main(int argc, char** argv)
{
    std::vector<std::string> words(argv + 1, argv + argc);
    // With no words, first is empty, so every mode comparison below fails and control reaches the
    // no-argument path at the end.
    std::string_view first = words.empty() ? std::string_view() : std::string_view(words[0]);
    std::vector<std::string> rest(words.begin() + (words.empty() ? 0 : 1), words.end());
    if (first == "--help" || first == "-h") {
        print_help();
        return 0;
    }
    if (first == "--version") {
        std::printf("kesta %s\n", kesta::kVersion);
        return 0;
    }
    if (first == "--check") {
        if (rest.empty())
            return usage_error("--check needs at least one FILE");
        return kesta::check_script_files(rest);
    }
    if (first == "--encrypt") {
        if (rest.size() != 2)
            return usage_error("--encrypt needs a FILE and an OUTPUT");
        return kesta::encrypt_script_file(rest[0], rest[1]);
    }
    if (first == "-e") {
        if (rest.empty())
            return usage_error("-e needs a SCRIPT");
        kesta::ScriptRun run;
        run.text = rest.front();
        run.name = "-e";
        // Words after SCRIPT become argv(1)...; the name "-e" serves as argv0.
        run.arguments.assign(rest.begin() + 1, rest.end());
        run.show_result = true;
        return kesta::run_script(run);
    }
    if (first == "--profile") {
        if (rest.empty())
            return usage_error("--profile needs a FILE");
        std::string name = rest.front();
        // The file name is dropped so that rest holds only the script's own arguments.
        rest.erase(rest.begin());
        kesta::profiling_on();
        int status = run_file(name, rest);
        // Profiling is switched off before the report is printed. The DiagnosticScope sends the
        // report out as diagnostic output, on standard error.
        kesta::profiling_off();
        kesta::DiagnosticScope diagnostic;
        kesta::print_profile_report();
        return status;
    }
    // Lets a script whose name starts with '-' run: "kesta -- -x.kst" runs the file "-x.kst"
    // instead of reporting an unknown option.
    if (first == "--") {
        if (rest.empty())
            return usage_error("-- needs a FILE");
        first = rest.front();
        std::string name(first);
        rest.erase(rest.begin());
        return run_file(name, rest);
    }
    // A lone "-" has size 1, so it is not an option here; it falls through to run_file as standard
    // input.
    if (first.size() > 1 && first.front() == '-')
        return usage_error(("unknown option '" + std::string(first) + "'").c_str());
    // A first word left over at this point is a path. The test on words also sends an empty first
    // argument to run_file rather than to the shell.
    if (!first.empty() || !words.empty())
        return run_file(std::string(first), rest);
    // With no arguments at all, a terminal gets the interactive shell, while piped input is read
    // as a script.
    if (kesta::platform::stdin_is_terminal())
        return kesta::run_shell_session();
    std::string script;
    if (!kesta::read_script("-", script))
        return 1;
    // run.name stays empty, so run_script gives the script no argv beyond the program name.
    kesta::ScriptRun run;
    run.text = script;
    return kesta::run_script(run);
}

} // namespace

int main(int argc, char** argv)
{
    // The outer guard covers the allocator tuning and the stack setup. The inner guard catches
    // exceptions from kesta_main on the large stack itself, so they never have to pass out through
    // run_with_large_stack.
    int status = kesta::run_guarded("kesta", [&] {
        kesta::platform::tune_allocator();
        return kesta::platform::run_with_large_stack(
            [&] { return kesta::run_guarded("kesta", [&] { return kesta_main(argc, argv); }); });
    });
    // Buffered console output is flushed on every path, the status-3 paths included, before the
    // process ends.
    kesta::console_flush();
    return status;
}

#pragma once
// Running a whole script in a fresh interpreter, as the `kesta` program does.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kesta {

struct ScriptRun {
    std::string_view text;
    std::string name; // argv0 and argv(0), and the name in messages; empty: no argv at all
    std::vector<std::string> arguments; // argv(1)...
    bool show_result = false; // print the result the script leaves, as `kesta -e` does
};

// Prepares and runs the script; returns the process exit status: the code given to `exit` or
// `die`, 1 when preparing failed or the script ended with an error or a stray break, continue
// or goto (each reported on standard error), 3 after an exception, else 0.
int run_script(const ScriptRun& run);

// Runs the interactive shell in a fresh interpreter; returns the process exit status: the
// number given to `exit`, 0 at the end of input, 3 after an exception.
int run_shell_session();
// Reads a script file's bytes: false with the reason when it cannot be read or holds binary
// data ("binary data, not a script"). Shared by the program and the loaders (`source`, `load`).
bool read_script_file(const std::string& path, std::string& text, std::string& reason);
inline constexpr std::string_view kBinaryReason = "binary data, not a script";
// Whether a text holds binary data rather than a script.
bool looks_binary(std::string_view text);

// How a script's text is prepared before it runs, for the program and the loaders alike: the
// preprocessor and the number-literal pass (see prepare_script). Failed after the preprocessor's
// findings (the text is left as it was); Empty when nothing is left to run; `code` is the
// preprocessor's own value.
enum class Preparation { Ready, Empty, Failed };
Preparation prepare_script_text(std::string& text, std::string_view name, int& code);

// Reads a script to run: false after one line on standard error that says why it cannot be
// (missing, a directory, unreadable, binary). `name` is the path; "-" is standard input.
bool read_script(const std::string& name, std::string& text);

// Runs only the preprocessor and its source checks over each file, printing what they find
// with the file's name. Returns 1 when any file has a problem, else 0.
int check_script_files(const std::vector<std::string>& paths);

// Writes `target` as the encrypted form of the script file `source` (see tools/sealed_text.h),
// with a password read from standard input: typed twice without echo on a terminal, else the
// first line. Returns the exit status: 0, or 1 after saying why on standard error.
int encrypt_script_file(const std::string& source, const std::string& target);

// Runs a program's body so that no C++ exception leaves it: one escaping is reported on
// standard error with the program's name, and the status is 3.
int run_guarded(const char* program, const std::function<int()>& body);

} // namespace kesta

#pragma once
// skewprint: reads its switches, assembles a script from the fragments it carries and the
// argument, and evaluates it in an embedded interpreter, which draws the expression's value.

#include <string>
#include <string_view>
#include <vector>

namespace kesta::host {

inline constexpr size_t kMaxParameters = 100;

enum ExitCode : int {
    ExitSuccess = 0, // help shown, script echoed or evaluated (whatever it returned)
    ExitTooManyParameters = 1,
    ExitFailure = 3, // preprocessing failed, or an exception was caught
};

struct Switches {
    bool help = false; // "/?" or "/H": shown at once, later words unread
    bool too_many = false; // a 101st parameter: later words unread
    bool echo = false; // "/ECHO": print the script instead of running it
    bool preprocess = true; // "/NP" turns it off
    std::vector<std::string> parameters; // the words that are not switches, in order
};

// Reads argv[1] onward; "/?" is compared exactly, the other switches ignoring case.
Switches scan_switches(int argc, const char* const* argv);

// The fragments, byte for byte.
extern const std::string_view kPreamble;
extern const std::string_view kDiagonal;
extern const std::string_view kDefaultArgument;
extern const std::string_view kMainFragment;

// The parameters joined by spaces between double quotes, nothing escaped.
std::string argument_text(const std::vector<std::string>& parameters);
// Preamble, diagonal, the argument text (or the default argument), main fragment.
std::string build_script(const std::vector<std::string>& parameters);

std::vector<std::string> help_lines(); // the title bar first
int show_help();

// The whole program; returns its exit code.
int skewprint_main(int argc, char** argv);

} // namespace kesta::host

#pragma once
// The debugger: the single-step prompt the evaluator shows before each command while step mode
// is on, the profiler behind its profiling hooks, the variable listing, the value-kind test and
// the highlighting line printer. The commands that drive them live in commands/debug.cpp.

#include "core/kesta.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kesta {

// Puts the step prompt, the profiler and the highlighting printer in the evaluator's and the
// console's hooks. Nothing runs through them until step mode or profiling is switched on.
void install_debugger();

// The step prompt for the command about to run: Ok lets it run; Stop ends the script.
int step_prompt(Interp* interp, int argc, char** argv);

// The text a listing shows for a variable: its value, or the text its type's reader gives.
std::string shown_value(Interp* interp, Var* var);

// The variable listing of `vars`.
struct VarsListing {
    std::string pattern; // glob, case-blind; empty: every name
    bool has_pattern = false;
    bool wide = false;
    bool constants = false;
    bool plain = true;
    CallFrame* frame = nullptr; // null: the current frame
    bool quiet = false; // print nothing
    bool names = false; // collect the names instead of printing
};
// Prints (unless quiet or collecting names) and returns the variables that match, in the
// frame's order.
std::vector<Var*> list_variables(Interp* interp, const VarsListing& listing, const char* command);

// The profiler: calls and time per command name while profiling is on.
struct ProfileEntry {
    std::string name;
    std::uint64_t calls = 0;
    std::uint64_t total_us = 0; // with the commands it ran
    std::uint64_t own_us = 0; // without them
};
void profiling_on();
void profiling_off();
void profile_clear();
// Most time first (with the commands run inside), then by name.
std::vector<ProfileEntry> profile_entries();
void print_profile_report();

// The text `dump` without a variable gives: the script being run, when one was recorded.
void set_script_text(std::string_view text);
const std::string* script_text();

// The highlighting line printer (see console.h for its arguments).
void highlight_line(bool reset, const std::vector<std::string>& keywords, std::string_view text,
    bool mark_line_ends, int keyword_attribute, int background, int string_attribute);

} // namespace kesta

#pragma once
// The interactive shell: reads command lines from standard input and evaluates each in an
// interpreter, with a prompt before each line and a status line ("[0:ok]") after it.

#include "core/kesta.h"

#include <string>
#include <string_view>

namespace kesta {

// Runs lines until one ends with `exit` or standard input runs out. Returns the exit number:
// the last non-empty result read as a whole number (what `exit N` leaves), or 0 at the end of
// input. On a terminal lines are edited, with history and completion of command names. The
// template is read afresh for every prompt, so that `prompt` changes it (given by reference).
int run_shell(Interp* interp, std::string_view host_name, const std::string& prompt_template);

// The prompt that `prompt_template` gives now ("$u@$h$s$k$g": user, "@", host, a space, the
// command counter, ">").
std::string build_prompt(Interp* interp, std::string_view host_name, std::string_view prompt_template);

// The console title shown before each prompt: who runs the program, then the script file name.
std::string console_title_text(std::string_view script_name);
void show_console_title(std::string_view script_name);

// The script file being run, which the title names; empty while none is.
void set_script_file_name(std::string_view name);
const std::string& script_file_name();

// The host-name text the prompt's "$h" shows: empty, so "$h" disappears from the prompt.
std::string_view shell_host_name();

} // namespace kesta

#pragma once
// Running a whole script in a fresh interpreter, as the `kesta` program does.

#include <string>
#include <string_view>

namespace kesta {

// Both return the process exit status: the code given to `exit`, 1 after an error, else 0.
int run_script_file(const char* path, int argc, char** argv);
int run_script_text(std::string_view script, const char* name, int argc, char** argv);
// Reads a whole file; false when it cannot be read.
bool read_text_file(const char* path, std::string& out);

} // namespace kesta

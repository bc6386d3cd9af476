#pragma once
// Reading a password: from the terminal without echo, or a line of piped standard input.

#include <string>

namespace kesta::platform {

// Reads one line of standard input into `out` (which the caller wipes after use). On a terminal
// the prompt goes to standard error and the typed characters are not shown. False at the end of
// input, on a read error, or for a line longer than `max` bytes.
bool read_secret_line(const char* prompt, std::string& out, size_t max);

} // namespace kesta::platform

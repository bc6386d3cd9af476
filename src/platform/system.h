#pragma once
// Process-level services from the operating system.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kesta::platform {

std::string executable_path();
// 'NAME=value' entries of the environment, in the order the system keeps them.
std::vector<std::string> environment();
std::string user_config_dir(); // $XDG_CONFIG_HOME or ~/.config; empty when unknown
bool file_exists(const std::string& path);
int last_error(); // the operating system's last error number
void set_last_error(int number);
// Blocks the calling thread for `ms` milliseconds (nothing for 0 or less).
void sleep_ms(int ms);
// Milliseconds on a clock that never goes back, counted from system start.
std::uint64_t monotonic_ms();
// Runs `body` on a thread whose stack is large enough for deep script recursion.
int run_with_large_stack(const std::function<int()>& body);
// Sets the memory allocator up for an interpreter, whose big texts are made and dropped again
// and again: blocks of up to 32 MB come from the heap and freed memory is kept for reuse (up
// to 128 MB), instead of being mapped from and handed back to the system every time.
void tune_allocator();

} // namespace kesta::platform

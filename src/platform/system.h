#pragma once
// Process-level services from the operating system.

#include <functional>
#include <string>
#include <vector>

namespace kesta::platform {

std::string executable_path();
// 'NAME=value' entries of the environment, in the order the system keeps them.
std::vector<std::string> environment();
std::string user_config_dir(); // $XDG_CONFIG_HOME or ~/.config; empty when unknown
bool file_exists(const std::string& path);
// Runs `body` on a thread whose stack is large enough for deep script recursion.
int run_with_large_stack(const std::function<int()>& body);

} // namespace kesta::platform

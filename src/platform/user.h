#pragma once
// Who runs the program: the account's name and its rights.

#include <string>

namespace kesta::platform {

std::string user_name(); // the account name; empty when it cannot be read
bool process_elevated(); // running with the rights of the superuser
// The account belongs to a group that may act as the superuser ("sudo", "wheel" or "admin").
bool user_is_administrator();

} // namespace kesta::platform

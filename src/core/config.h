#pragma once
// The configuration file: section "Config" with the option keys.

#include <string>
#include <string_view>

namespace kesta {

std::string config_file_path(); // empty when none is found
bool config_read(std::string_view section, std::string_view key, std::string& value);
// Reads a key as on/off; false when the key is absent.
bool config_flag(std::string_view key, int& flag);

} // namespace kesta

#pragma once
// Standard error, written directly (standard output belongs to the console layer).

#include <string_view>

namespace kesta::platform {

// False when the bytes could not all be written.
bool write_stderr(std::string_view bytes);

} // namespace kesta::platform

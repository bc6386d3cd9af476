#pragma once
// Writing to a Windows console: text as UTF-16, and the escape sequences the terminal layer
// makes (colours, cursor moves, clears, the cursor's visibility, the title) carried out with the
// console API, so that consoles without escape-sequence support show them too.

#include <string_view>
#include <windows.h>

namespace kesta::platform::win32 {

// True when the handle is a console screen buffer.
bool is_console(HANDLE handle);
// Writes `bytes` (UTF-8 text with escape sequences) to the console; false when it failed.
bool write_console(HANDLE handle, std::string_view bytes);

} // namespace kesta::platform::win32

#pragma once
// Shared objects loaded at run time: the plug-in libraries that add commands.

#include <string>

namespace kesta::platform {

// An open shared object; null when loading failed.
using LibraryHandle = void*;

// Loads the shared object at `path` (always a path: the system's own search is never used).
// Null on failure, with the loader's words for why in `reason`.
LibraryHandle open_library(const std::string& path, std::string& reason);
// The address of an exported symbol, or null when the library has none of that name.
void* library_symbol(LibraryHandle library, const char* name);
void close_library(LibraryHandle library);

// What a plug-in's file name ends in when a script names it without one: ".so" (".dll" on
// Windows).
const char* library_suffix();

} // namespace kesta::platform

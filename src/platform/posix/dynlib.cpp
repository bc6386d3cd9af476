#include "platform/dynlib.h"

#include <dlfcn.h>

namespace kesta::platform {

LibraryHandle open_library(const std::string& path, std::string& reason)
{
    // A name without a slash would send dlopen through the system's library folders.
    std::string shown = path.find('/') == std::string::npos ? "./" + path : path;
    void* library = ::dlopen(shown.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* error = ::dlerror();
        reason = error ? error : "unknown error";
    }
    return library;
}

void* library_symbol(LibraryHandle library, const char* name)
{
    ::dlerror();
    return ::dlsym(library, name);
}

void close_library(LibraryHandle library)
{
    if (library)
        ::dlclose(library);
}

const char* library_suffix() { return ".so"; }

} // namespace kesta::platform

// Plug-in libraries on Windows: LoadLibraryExW on a full path, so the system's search for a
// bare name (the program's folder, the current folder, PATH) never picks a library.
#include "platform/dynlib.h"

#include "platform/win32/wide_text.h"

#include <windows.h>

namespace kesta::platform {

namespace {

    // The system's words for an error number, without the line end it ends them with.
    std::string error_text(DWORD error)
    {
        wchar_t* buffer = nullptr;
        DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                | FORMAT_MESSAGE_IGNORE_INSERTS,
            nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
        std::string text = length ? from_wide(std::wstring_view(buffer, length)) : std::string();
        if (buffer)
            LocalFree(buffer);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
            text.pop_back();
        if (text.empty())
            text = "error " + std::to_string(error);
        return text;
    }

} // namespace

LibraryHandle open_library(const std::string& path, std::string& reason)
{
    wchar_t full[MAX_PATH * 4];
    std::wstring wide = to_wide(path);
    DWORD length = GetFullPathNameW(wide.c_str(), MAX_PATH * 4, full, nullptr);
    if (length == 0 || length >= MAX_PATH * 4) {
        reason = error_text(GetLastError());
        return nullptr;
    }
    // The library's own folder is searched for the libraries it needs, as the loader does for
    // a program.
    UINT old_mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE library = LoadLibraryExW(full, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    DWORD error = GetLastError();
    SetErrorMode(old_mode);
    if (!library)
        reason = error_text(error);
    return reinterpret_cast<LibraryHandle>(library);
}

void* library_symbol(LibraryHandle library, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void close_library(LibraryHandle library)
{
    if (library)
        FreeLibrary(static_cast<HMODULE>(library));
}

const char* library_suffix() { return ".dll"; }

} // namespace kesta::platform

// Process-level services on Windows.
#include "platform/system.h"

#include <cstdlib>
#include <cstring>
#include <thread>
#include <windows.h>

namespace kesta::platform {

std::string executable_path()
{
    char buffer[MAX_PATH * 4];
    DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    if (n == 0 || n >= sizeof buffer)
        return {};
    return std::string(buffer, n);
}

std::vector<std::string> environment()
{
    std::vector<std::string> entries;
    char* block = GetEnvironmentStringsA();
    if (!block)
        return entries;
    for (const char* entry = block; *entry; entry += std::strlen(entry) + 1)
        if (*entry != '=') // the hidden "=C:=C:\..." entries hold each drive's current folder
            entries.emplace_back(entry);
    FreeEnvironmentStringsA(block);
    return entries;
}

std::string user_config_dir()
{
    if (const char* appdata = std::getenv("APPDATA"); appdata && *appdata)
        return appdata;
    if (const char* profile = std::getenv("USERPROFILE"); profile && *profile)
        return std::string(profile) + "\\AppData\\Roaming";
    return {};
}

bool file_exists(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int last_error() { return static_cast<int>(GetLastError()); }

void set_last_error(int number) { SetLastError(static_cast<DWORD>(number)); }

void sleep_ms(int ms)
{
    if (ms > 0)
        Sleep(static_cast<DWORD>(ms));
}

std::uint64_t monotonic_ms() { return GetTickCount64(); }

int run_with_large_stack(const std::function<int()>& body)
{
    // Procedures nest 5000 deep and each level is several evaluator frames. The stack is reserved,
    // not committed, so only what deep recursion touches is used.
    struct Call {
        const std::function<int()>* body;
        int result = 0;
    } call { &body };
    constexpr SIZE_T kStackSize = SIZE_T(1) << 30;
    HANDLE thread = CreateThread(
        nullptr, kStackSize,
        [](void* argument) -> DWORD {
            auto* c = static_cast<Call*>(argument);
            c->result = (*c->body)();
            return 0;
        },
        &call, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!thread)
        return body(); // no thread to be had: run on this stack
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return call.result;
}

void tune_allocator() { } // the system heap keeps freed blocks for reuse by itself

} // namespace kesta::platform

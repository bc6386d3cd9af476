/*
 * Writes bytes to standard error through win32::write_console when it is a console, otherwise with
 * WriteFile in pieces of at most 64 KiB; any failed or zero-byte write returns false.
 */
#include "platform/streams.h"
#include "platform/win32/console_writer.h"

namespace kesta::platform {

bool write_stderr(std::string_view bytes)
{
    HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr)
        return false;
    if (win32::is_console(handle))
        return win32::write_console(handle, bytes);
    while (!bytes.empty()) {
        DWORD chunk = bytes.size() > 65536 ? 65536 : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0)
            return false;
        bytes.remove_prefix(written);
    }
    return true;
}

} // namespace kesta::platform

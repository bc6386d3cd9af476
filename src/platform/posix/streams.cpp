/*
 * Writes a whole byte string to standard error, retrying after signal interruptions and continuing
 * after partial writes; false on any other failure or a zero-byte write.
 */
#include "platform/streams.h"

#include <cerrno>
#include <unistd.h>

namespace kesta::platform {

bool write_stderr(std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t n = ::write(STDERR_FILENO, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

} // namespace kesta::platform

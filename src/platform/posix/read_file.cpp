/*
 * Reads files in 64 KiB chunks through open and read, retrying after EINTR and refusing
 * directories. read_file_pieces passes each chunk to a callback as it arrives and reports only
 * success or failure. read_whole_file gathers everything into one string and gives the error text
 * on failure.
 */
#include "platform/read_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kesta::platform {

// Each piece points into a local buffer and is valid only during that call to `consume`. After a
// read error, pieces already passed stay consumed.
bool read_file_pieces(const std::string& path, const std::function<void(std::string_view piece)>& consume)
{
    int fd;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    struct stat info;
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return false;
    }
    char buffer[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        consume(std::string_view(buffer, static_cast<size_t>(n)));
    }
    ::close(fd);
    return ok;
}

bool read_whole_file(const std::string& path, std::string& out, std::string& reason)
{
    // On a read failure `out` may hold the part already read.
    out.clear();
    int fd;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    struct stat info;
    // An fstat failure here is ignored and reading goes on.
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        reason = std::strerror(EISDIR);
        return false;
    }
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            reason = std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

} // namespace kesta::platform

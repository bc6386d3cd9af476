/*
 * Reads a file in binary mode through stdio, either handing each chunk of up to 64 KiB to a
 * callback or collecting the whole file into a string. A directory is rejected before opening, and
 * FileCloser closes the FILE on every return path.
 */
#include "platform/read_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace kesta::platform {

namespace {

    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    bool is_directory(const std::string& path)
    {
        struct _stat64 info;
        return _stat64(path.c_str(), &info) == 0 && (info.st_mode & _S_IFDIR);
    }

} // namespace

bool read_file_pieces(const std::string& path, const std::function<void(std::string_view piece)>& consume)
{
    if (is_directory(path))
        return false;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return false;
    char buffer[65536];
    for (;;) {
        size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
        if (n > 0)
            consume(std::string_view(buffer, n));
        // A short read means end of file or an error, and ferror tells them apart; an empty file
        // never calls consume and still returns true.
        if (n < sizeof buffer)
            return !std::ferror(file.get());
    }
}

bool read_whole_file(const std::string& path, std::string& out, std::string& reason)
{
    out.clear();
    if (is_directory(path)) {
        reason = "Is a directory";
        return false;
    }
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        // reason takes the C library's message for the errno left by the failed call.
        reason = std::strerror(errno);
        return false;
    }
    char buffer[65536];
    for (;;) {
        size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
        out.append(buffer, n);
        if (n < sizeof buffer)
            break;
    }
    if (std::ferror(file.get())) {
        reason = std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace kesta::platform

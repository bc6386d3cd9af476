// Open files as the runtime's buffered streams, for every system: only the flag that keeps a
// file from children, the text mode, the lock around a line read and the 64-bit seek differ.

#include "platform/fs.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace kesta::platform {

namespace {

#ifdef _WIN32
    constexpr const char* kNotInherited = "N";
    constexpr bool kTextMode = true; // "t" turns line ends into CR LF and back
    void lock(std::FILE* file) { _lock_file(file); }
    void unlock(std::FILE* file) { _unlock_file(file); }
    int next_byte(std::FILE* file) { return _getc_nolock(file); }
    int seek_to(std::FILE* file, long long offset, int whence) { return _fseeki64(file, offset, whence); }
    long long position(std::FILE* file) { return _ftelli64(file); }
    long long file_size(std::FILE* file)
    {
        struct _stati64 info;
        return _fstati64(_fileno(file), &info) == 0 && (info.st_mode & _S_IFREG) ? info.st_size : -1;
    }
#else
    constexpr const char* kNotInherited = "e";
    constexpr bool kTextMode = false; // "t" means nothing here
    void lock(std::FILE* file) { flockfile(file); }
    void unlock(std::FILE* file) { funlockfile(file); }
    int next_byte(std::FILE* file) { return getc_unlocked(file); }
    int seek_to(std::FILE* file, long long offset, int whence) { return ::fseeko(file, static_cast<off_t>(offset), whence); }
    long long position(std::FILE* file) { return static_cast<long long>(::ftello(file)); }
    long long file_size(std::FILE* file)
    {
        struct stat info;
        return ::fstat(::fileno(file), &info) == 0 && S_ISREG(info.st_mode) ? static_cast<long long>(info.st_size) : -1;
    }
#endif

    // fopen's modes: r, w or a, then any of "+", "b" and "t".
    bool clean_mode(std::string_view mode, std::string& out)
    {
        if (mode.empty() || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a'))
            return false;
        out = mode[0];
        for (char c : mode.substr(1)) {
            if (c == '+' || c == 'b' || (c == 't' && kTextMode))
                out += c;
            else if (c != 't')
                return false;
        }
        return true;
    }

} // namespace

Stream::~Stream()
{
    if (m_file && !m_standard)
        std::fclose(m_file);
}

std::unique_ptr<Stream> Stream::open(const std::string& path, std::string_view mode, bool& access_denied)
{
    access_denied = false;
    std::string clean;
    if (!clean_mode(mode, clean)) {
        errno = EINVAL;
        return nullptr;
    }
    std::FILE* file = std::fopen(path.c_str(), (clean + kNotInherited).c_str()); // not inherited by children
    if (!file) {
        access_denied = errno == EACCES || errno == EPERM;
        return nullptr;
    }
    return std::unique_ptr<Stream>(new Stream(file, false));
}

Stream& Stream::standard_input()
{
    static Stream input(stdin, true);
    return input;
}

Stream::Line Stream::read_line(std::string& out, size_t max)
{
    out.clear();
    size_t count = 0;
    bool any = false;
    // The bytes go to the text a chunk at a time: one append per byte costs more than the read.
    char chunk[256];
    size_t held = 0;
    lock(m_file);
    int c = 0;
    while (count < max) {
        c = next_byte(m_file);
        if (c == EOF)
            break;
        any = true;
        if (c == '\n')
            break;
        if (c == '\r')
            continue;
        chunk[held++] = static_cast<char>(c);
        if (held == sizeof chunk) {
            out.append(chunk, held);
            held = 0;
        }
        ++count;
    }
    out.append(chunk, held);
    bool fault = c == EOF && std::ferror(m_file);
    unlock(m_file);
    if (fault && !any)
        return Line::Fault;
    return any ? Line::Read : Line::End;
}

bool Stream::read(std::string& out, long long count)
{
    // Room for the rest of a plain file at once: growing by doubling would hold up to three
    // times the file while the last copy is made.
    long long size = file_size(m_file);
    long long here = size >= 0 ? position(m_file) : -1;
    if (here >= 0 && size > here) {
        long long rest = size - here;
        if (count >= 0 && count < rest)
            rest = count;
        out.reserve(out.size() + static_cast<size_t>(rest) + 1);
    }
    while (count != 0) {
        // Into the room already there when there is some; else through a buffer, so that the
        // read that finds the end does not grow the text.
        char buffer[4096];
        size_t spare = out.capacity() - out.size();
        bool direct = spare > sizeof buffer;
        size_t want = direct ? spare - 1 : sizeof buffer;
        if (count > 0 && static_cast<unsigned long long>(count) < want)
            want = static_cast<size_t>(count);
        size_t got;
        if (direct) {
            size_t start = out.size();
            out.resize(start + want);
            got = std::fread(out.data() + start, 1, want, m_file);
            out.resize(start + got);
        } else {
            got = std::fread(buffer, 1, want, m_file);
            out.append(buffer, got);
        }
        if (count > 0)
            count -= static_cast<long long>(got);
        if (got < want)
            return !std::ferror(m_file);
    }
    return true;
}

bool Stream::write(std::string_view bytes)
{
    return std::fwrite(bytes.data(), 1, bytes.size(), m_file) == bytes.size();
}

bool Stream::flush() { return std::fflush(m_file) == 0; }

bool Stream::seek(long long offset, int origin)
{
    int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
    return seek_to(m_file, offset, whence) == 0;
}

long long Stream::tell() { return position(m_file); }

bool Stream::at_end() { return std::feof(m_file) != 0; }

bool Stream::close()
{
    if (m_standard)
        return false;
    bool ok = std::fclose(m_file) == 0;
    m_file = nullptr;
    return ok;
}

} // namespace kesta::platform

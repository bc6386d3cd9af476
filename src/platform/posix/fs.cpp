/*
 * Wraps POSIX file-system calls in functions that report success as a bool and, where a `reason`
 * string is taken, fill it with the error text. Whole-file writes and copies never write the
 * target directly. They create an exclusive temporary file in the same folder, write it fully,
 * fsync and close it, then rename it over the target, so the target holds either its old or its
 * new content. On any failure the temporary file is unlinked. The remaining functions are thin
 * wrappers for status, listings, permissions, free space and file-system kind. The path helpers at
 * the end treat only '/' as a separator, with a single root "/" and no drive prefix.
 */
#include "platform/fs.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/vfs.h>
#endif

namespace kesta::platform {

namespace {

    // Every `reason` set in this file comes from here except in make_directories, which uses the
    // error_code's own message.
    std::string reason_text(int number) { return std::strerror(number); }


    // Keeps writing until every byte is out, retrying after EINTR and after short writes. On
    // failure it returns false with errno set; a write that returns 0 is turned into EIO so
    // callers never read a stale errno.
    bool write_all(int fd, std::string_view bytes)
    {
        while (!bytes.empty()) {
            ssize_t n = ::write(fd, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                if (n == 0)
                    errno = EIO;
                return false;
            }
            bytes.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }

    std::string folder_of(const std::string& path)
    {
        // "a/b/c" gives "a/b", "/c" gives "/", and "c" gives ".". A trailing slash counts as the
        // last one, so "a/b/" gives "a/b".
        size_t slash = path.find_last_of('/');
        if (slash == std::string::npos)
            return ".";
        return slash == 0 ? "/" : path.substr(0, slash);
    }

    // Bumped for every name, so two names made within the same clock tick still differ.
    unsigned g_temp_counter = 0;

    std::string random_letters()
    {
        auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        // Seeds from the monotonic clock, the process id shifted into the high half, and the
        // counter. Each of the eight rounds below mixes the value with shifts, xors and a
        // multiply, then takes x % 26 as one lowercase letter.
        std::uint64_t x = now ^ (static_cast<std::uint64_t>(::getpid()) << 32) ^ (++g_temp_counter * 0x9e3779b97f4a7c15ull);
        std::string letters;
        for (int i = 0; i < 8; ++i) {
            x ^= x >> 33;
            x *= 0xff51afd7ed558ccdull;
            x ^= x >> 29;
            letters += static_cast<char>('a' + x % 26);
        }
        return letters;
    }

    // A new file beside `path`, opened for writing; its name in `temp`. -1 on failure.
    int open_temp_beside(const std::string& path, std::string& temp, mode_t mode)
    {
        std::string folder = folder_of(path);
        // Only a name clash (EEXIST) leads to another try. Any other error returns at once with
        // errno intact. After 100 clashes the result is -1 with errno still EEXIST.
        for (int attempt = 0; attempt < 100; ++attempt) {
            // The name is dot-prefixed and sits in the target's own folder, so the later rename
            // stays within one file system.
            temp = folder + "/.kesta-" + random_letters() + ".tmp";
            int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd >= 0 || errno != EEXIST)
                return fd;
        }
        return -1;
    }

    // Moves a finished temporary file over `path`; on any failure the temporary file goes.
    bool finish_temp(int fd, const std::string& temp, const std::string& path, bool ok, std::string& reason)
    {
        // An EINVAL from fsync means the file cannot be synced; that alone does not fail the
        // write.
        if (ok && ::fsync(fd) != 0 && errno != EINVAL)
            ok = false;
        // errno is captured before close so the reported reason is the first failure, from the
        // write or the fsync, and not one from a later call.
        int saved = errno;
        // A close failure is recorded only if everything before it succeeded.
        if (::close(fd) != 0 && ok) {
            ok = false;
            saved = errno;
        }
        if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
            ok = false;
            saved = errno;
        }
        // The target is untouched here, because rename either never ran or failed. Only the
        // temporary file is removed.
        if (!ok) {
            ::unlink(temp.c_str());
            reason = reason_text(saved);
        }
        return ok;
    }

} // namespace

// Missing covers an empty path and any stat failure, including permission denied. stat follows
// symlinks, so a link to a directory reports Directory. Anything that is not a directory, such as
// a device or fifo, reports File.
PathKind path_kind(const std::string& path)
{
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return PathKind::Missing;
    return S_ISDIR(st.st_mode) ? PathKind::Directory : PathKind::File;
}

bool file_status(const std::string& path, FileStatus& status, std::string& reason)
{
    struct stat st {};
    // stat follows symlinks. On failure `status` is left as it was.
    if (::stat(path.c_str(), &st) != 0) {
        reason = reason_text(errno);
        return false;
    }
    status.size = static_cast<std::uint64_t>(st.st_size);
    status.atime = st.st_atime;
    status.mtime = st.st_mtime;
    status.ctime = st.st_ctime;
    status.dev = st.st_dev;
    status.ino = st.st_ino;
    status.rdev = st.st_rdev;
    status.mode = st.st_mode;
    status.nlink = static_cast<unsigned>(st.st_nlink);
    status.uid = st.st_uid;
    status.gid = st.st_gid;
    status.is_directory = S_ISDIR(st.st_mode);
    return true;
}

// Appends to `entries` without clearing it, and the final sort covers entries already there too.
// An empty path lists ".". An entry whose fstatat fails keeps DirEntry's default size, time and
// kind.
bool list_directory(const std::string& path, std::vector<DirEntry>& entries)
{
    DIR* dir = ::opendir(path.empty() ? "." : path.c_str());
    if (!dir)
        return false;
    while (dirent* item = ::readdir(dir)) {
        std::string name = item->d_name;
        if (name == "." || name == "..")
            continue;
        DirEntry entry;
        entry.name = name;
        struct stat st {};
        // Resolves the name relative to the open directory's descriptor, so no joined path is
        // built. Flag 0 follows symlinks.
        if (::fstatat(::dirfd(dir), item->d_name, &st, 0) == 0) {
            entry.is_directory = S_ISDIR(st.st_mode);
            entry.size = static_cast<std::uint64_t>(st.st_size);
            entry.mtime = st.st_mtime;
        }
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    // The comparison is bytewise, so "B" sorts before "a".
    std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return true;
}

bool make_directory(const std::string& path, std::string& reason)
{
    // The process umask reduces 0777.
    if (::mkdir(path.c_str(), 0777) == 0)
        return true;
    reason = reason_text(errno);
    return false;
}

bool make_directories(const std::string& path, std::string& reason)
{
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error) {
        reason = error.message();
        return false;
    }
    // Confirms the result is a directory; this can return false without setting `reason`.
    return path_kind(path) == PathKind::Directory;
}

bool remove_directory(const std::string& path, std::string& reason)
{
    if (::rmdir(path.c_str()) == 0)
        return true;
    reason = reason_text(errno);
    return false;
}

bool remove_file(const std::string& path, std::string& reason)
{
    if (::unlink(path.c_str()) == 0)
        return true;
    reason = reason_text(errno);
    return false;
}

bool rename_path(const std::string& from, const std::string& to, std::string& reason)
{
    if (::rename(from.c_str(), to.c_str()) == 0)
        return true;
    reason = reason_text(errno);
    return false;
}

// The new file takes the old file's permission bits when the target exists; otherwise it gets 0666
// less the umask.
bool replace_file(const std::string& path, std::string_view bytes, std::string& reason)
{
    std::string temp;
    int fd = open_temp_beside(path, temp, 0666);
    if (fd < 0) {
        reason = reason_text(errno);
        return false;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        ::fchmod(fd, st.st_mode & 07777); // a replaced file keeps its permissions
    bool ok = write_all(fd, bytes);
    return finish_temp(fd, temp, path, ok, reason);
}

bool append_file(const std::string& path, std::string_view bytes, std::string& reason)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) {
        reason = reason_text(errno);
        return false;
    }
    // The end offset is recorded before writing so a failed append can be cut back to it.
    off_t old_length = ::lseek(fd, 0, SEEK_END);
    // The fsync means success is reported only once the data has been handed to storage.
    bool ok = write_all(fd, bytes) && ::fsync(fd) == 0;
    if (!ok) {
        reason = reason_text(errno);
        // `reason` is taken before ftruncate, which could change errno. The truncate result itself
        // is ignored.
        if (old_length >= 0 && ::ftruncate(fd, old_length) != 0) { } // the old length, as far as it goes
    }
    ::close(fd);
    return ok;
}

bool copy_file(const std::string& from, const std::string& to, std::string& reason)
{
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        reason = reason_text(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
        // When fstat fails, the zeroed `st` makes S_ISDIR false, so errno from fstat is reported.
        reason = reason_text(S_ISDIR(st.st_mode) ? EISDIR : errno);
        ::close(in);
        return false;
    }
    std::string temp;
    // The file is created with 0600 and then given the source's permission bits just below.
    int out = open_temp_beside(to, temp, 0600);
    if (out < 0) {
        reason = reason_text(errno);
        ::close(in);
        return false;
    }
    ::fchmod(out, st.st_mode & 07777);
    bool ok = true;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (!write_all(out, std::string_view(buffer, static_cast<size_t>(n)))) {
            ok = false;
            break;
        }
    }
    // close could overwrite errno. It is saved and restored so finish_temp reports the read or
    // write error.
    int saved = errno;
    ::close(in);
    errno = saved;
    return finish_temp(out, temp, to, ok, reason);
}

bool move_file(const std::string& from, const std::string& to, std::string& reason)
{
    if (::rename(from.c_str(), to.c_str()) == 0)
        return true;
    // Only EXDEV, a move across file systems, falls back to copy-then-remove. If the copy succeeds
    // but the removal fails, both files exist and false is returned.
    if (errno != EXDEV) {
        reason = reason_text(errno);
        return false;
    }
    return copy_file(from, to, reason) && remove_file(from, reason);
}

std::string current_directory()
{
    std::error_code error;
    std::string path = std::filesystem::current_path(error).string();
    // The result is an empty string when the current directory cannot be read.
    return error ? std::string() : path;
}

bool change_directory(const std::string& path) { return !path.empty() && ::chdir(path.c_str()) == 0; }

std::string absolute_path(const std::string& path)
{
    std::error_code error;
    // Makes the path absolute, then resolves symlinks and dot segments for the part that exists.
    // If that fails, it falls back to purely lexical normalisation.
    std::filesystem::path full = std::filesystem::weakly_canonical(std::filesystem::absolute(path.empty() ? "." : path, error), error);
    if (error)
        full = std::filesystem::absolute(path.empty() ? "." : path, error).lexically_normal();
    std::string text = full.string();
    // Drops trailing slashes but keeps a lone root, so "/a/b/" gives "/a/b" and "/" stays "/".
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

bool read_link(const std::string& path, std::string& target)
{
    std::vector<char> buffer(4096);
    ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    // readlink does not null-terminate. A result that fills the whole 4096-byte buffer may be
    // truncated, so it is reported as failure.
    if (n < 0 || static_cast<size_t>(n) >= buffer.size())
        return false;
    target.assign(buffer.data(), static_cast<size_t>(n));
    return true;
}

bool is_symlink(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// access checks the real user and group ids.
bool may_execute(const std::string& path) { return path_kind(path) == PathKind::File && ::access(path.c_str(), X_OK) == 0; }

bool may_read(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }
bool may_write(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

bool disk_free(const std::string& path, std::uint64_t& bytes)
{
    struct statvfs vfs {};
    if (::statvfs(path.empty() ? "." : path.c_str(), &vfs) != 0)
        return false;
    // f_bavail counts blocks free for unprivileged users. For example, 1000 blocks of 4096 bytes
    // gives 4096000.
    bytes = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    return true;
}

int disk_type(const std::string& path)
{
    struct stat st {};
    // The result is 1 when the path cannot be stat'ed. It is 3 for all others, except the Linux
    // file-system kinds matched below.
    if (::stat(path.c_str(), &st) != 0)
        return 1;
#ifdef __linux__
    struct statfs fs {};
    if (::statfs(path.c_str(), &fs) == 0) {
        switch (static_cast<unsigned long>(fs.f_type)) {
        case 0x01021994: // tmpfs
        case 0x858458f6: // ramfs
            return 6;
        case 0x6969: // nfs
        case 0xff534d42: // cifs
        case 0xfe534d42: // smb2
        case 0x517b: // smb
        case 0x65735546: // fuse (sshfs and friends)
            return 4;
        case 0x9660: // iso9660
        case 0x15013346: // udf
            return 5;
        default:
            break;
        }
    }
#endif
    return 3;
}

std::string temp_directory()
{
    // "temp" is checked before TMPDIR. A value is used only if it names an existing directory;
    // otherwise the result is "/tmp".
    for (const char* name : { "temp", "TMPDIR" }) {
        const char* value = std::getenv(name);
        if (value && *value && path_kind(value) == PathKind::Directory)
            return value;
    }
    return "/tmp";
}

std::string make_temp_file(const std::string& folder, const std::string& prefix)
{
    std::string base = folder;
    // An empty folder gives a name relative to the current directory.
    if (!base.empty() && base.back() != '/')
        base += '/';
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The name is the folder, then the prefix, then eight random letters. The file is left
        // empty with mode 0600, and an empty string means 100 clashes or another open error.
        std::string path = base + prefix + random_letters();
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST)
            break;
    }
    return {};
}

bool input_is_terminal() { return ::isatty(STDIN_FILENO) == 1; }

} // namespace kesta::platform

namespace kesta::platform {

std::string path_from_script(std::string_view word)
{
    std::string path(word);
    // Every backslash becomes a slash.
    for (char& c : path)
        if (c == '\\')
            c = '/'; // scripts written for Windows keep working
    return path;
}

bool is_separator(char c) { return c == '/'; }
char preferred_separator() { return '/'; }
// The result is 1 for a path starting with '/' and 0 otherwise.
size_t root_length(std::string_view path) { return !path.empty() && path[0] == '/' ? 1 : 0; }
size_t drive_length(std::string_view) { return 0; }
bool is_root_path(std::string_view path) { return path == "/"; }
std::vector<std::string> volume_roots() { return { "/" }; }

} // namespace kesta::platform

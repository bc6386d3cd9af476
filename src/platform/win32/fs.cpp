// Files, directories and disks on Windows: the runtime library's streams and the Win32 file,
// directory and volume calls. Paths are used as the system takes them: backslashes and forward
// slashes both separate, and a drive letter may lead.
#include "platform/fs.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <direct.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

namespace kesta::platform {

namespace {

    // The system's words for an error number of GetLastError.
    std::string system_reason(DWORD number)
    {
        char buffer[512];
        DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, number,
            0, buffer, sizeof buffer, nullptr);
        // Strips the trailing line end, spaces and full stop that system messages carry. If
        // nothing is left, the result falls back to "Error N".
        while (length > 0 && (buffer[length - 1] == '\n' || buffer[length - 1] == '\r' || buffer[length - 1] == ' ' || buffer[length - 1] == '.'))
            --length;
        if (length == 0)
            return "Error " + std::to_string(number);
        return std::string(buffer, length);
    }

    std::string last_reason() { return system_reason(GetLastError()); }


    std::string folder_of(const std::string& path)
    {
        // Worked cases: "C:\a\b.txt" gives "C:\a", "C:\x" gives "C:\", "\x" gives "\", "C:x" gives
        // "C:", and "x" gives ".".
        size_t slash = path.find_last_of("/\\");
        if (slash == std::string::npos)
            return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : ".";
        return slash == 0 || (slash == 2 && path[1] == ':') ? path.substr(0, slash + 1) : path.substr(0, slash);
    }

    // Counted up on every name, so two names made in the same clock tick still differ.
    unsigned g_temp_counter = 0;

    std::string random_letters()
    {
        auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        // Mixes the clock, the process id and the counter, then stirs the value eight times to
        // pick eight letters from a to z. Collisions are left to callers, which retry.
        std::uint64_t x = now ^ (static_cast<std::uint64_t>(GetCurrentProcessId()) << 32)
            ^ (++g_temp_counter * 0x9e3779b97f4a7c15ull);
        std::string letters;
        for (int i = 0; i < 8; ++i) {
            x ^= x >> 33;
            x *= 0xff51afd7ed558ccdull;
            x ^= x >> 29;
            letters += static_cast<char>('a' + x % 26);
        }
        return letters;
    }

    // A new file beside `path`, opened for writing; its name in `temp`.
    HANDLE create_temp_beside(const std::string& path, std::string& temp)
    {
        std::string folder = folder_of(path);
        std::string base = folder;
        // A separator is added unless the folder already ends in one or in ':'. For example, "C:"
        // stays "C:", so the file lands in that drive's current directory.
        if (base.back() != '\\' && base.back() != '/' && base.back() != ':')
            base += '\\';
        // Only a name clash is retried, up to 100 times. Any other error returns at once, and its
        // GetLastError is still there for the caller's reason.
        for (int attempt = 0; attempt < 100; ++attempt) {
            temp = base + ".kesta-" + random_letters() + ".tmp";
            // CREATE_NEW fails if the name exists. Share mode 0 keeps everyone else out while the
            // file is being written.
            HANDLE file = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
                return file;
        }
        return INVALID_HANDLE_VALUE;
    }

    bool write_all(HANDLE file, std::string_view bytes)
    {
        while (!bytes.empty()) {
            DWORD chunk = bytes.size() > (1u << 20) ? (1u << 20) : static_cast<DWORD>(bytes.size());
            DWORD written = 0;
            // WriteFile may write less than asked, so the view advances by what was actually
            // written.
            if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0)
                return false;
            bytes.remove_prefix(written);
        }
        return true;
    }

    // Moves a finished temporary file over `path`; on any failure the temporary file goes.
    bool finish_temp(HANDLE file, const std::string& temp, const std::string& path, bool ok, std::string& reason)
    {
        // The write error is captured before FlushFileBuffers and CloseHandle can overwrite
        // GetLastError.
        DWORD error = ok ? 0 : GetLastError();
        if (ok && !FlushFileBuffers(file)) {
            ok = false;
            error = GetLastError();
        }
        // The handle was opened with no sharing, so it must be closed before the file can be
        // moved.
        CloseHandle(file);
        // The target changes only after all bytes are written and flushed, so any earlier failure
        // leaves the old file in place.
        if (ok && !MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            ok = false;
            error = GetLastError();
        }
        if (!ok) {
            DeleteFileA(temp.c_str());
            reason = system_reason(error);
        }
        return ok;
    }

    std::int64_t unix_seconds(const FILETIME& time)
    {
        ULARGE_INTEGER value;
        value.LowPart = time.dwLowDateTime;
        value.HighPart = time.dwHighDateTime;
        // FILETIME counts 100-nanosecond ticks, so dividing by 10,000,000 gives seconds.
        return static_cast<std::int64_t>((value.QuadPart - 116444736000000000ULL) / 10000000ULL);
    }

    // A path without the trailing separators that stat refuses ("C:\" and "\" keep theirs).
    std::string trimmed(const std::string& path)
    {
        std::string text = path;
        // For example, "C:\dir\\" becomes "C:\dir". "C:\" stays as it is, and the size guard keeps
        // a lone "\".
        while (text.size() > 1 && (text.back() == '\\' || text.back() == '/') && !(text.size() == 3 && text[1] == ':'))
            text.pop_back();
        return text;
    }

} // namespace

PathKind path_kind(const std::string& path)
{
    // An empty path is Missing without asking the system. Any existing thing that is not a
    // directory counts as File.
    if (path.empty())
        return PathKind::Missing;
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return PathKind::Missing;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Directory : PathKind::File;
}

bool file_status(const std::string& path, FileStatus& status, std::string& reason)
{
    struct _stat64 st {};
    if (_stat64(trimmed(path).c_str(), &st) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    status.size = static_cast<std::uint64_t>(st.st_size);
    status.atime = st.st_atime;
    status.mtime = st.st_mtime;
    status.ctime = st.st_ctime;
    status.dev = static_cast<std::uint64_t>(st.st_dev);
    status.ino = st.st_ino;
    status.rdev = static_cast<std::uint64_t>(st.st_rdev);
    status.mode = st.st_mode;
    status.nlink = static_cast<unsigned>(st.st_nlink);
    status.uid = static_cast<unsigned>(st.st_uid);
    status.gid = static_cast<unsigned>(st.st_gid);
    status.is_directory = (st.st_mode & _S_IFDIR) != 0;
    return true;
}

bool list_directory(const std::string& path, std::vector<DirEntry>& entries)
{
    // An empty path lists ".". "C:" becomes "C:*", which lists that drive's current directory.
    std::string pattern = path.empty() ? std::string(".") : path;
    if (pattern.back() != '\\' && pattern.back() != '/' && pattern.back() != ':')
        pattern += '\\';
    pattern += '*';
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND && path_kind(path.empty() ? "." : path) == PathKind::Directory;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        DirEntry entry;
        entry.name = name;
        entry.is_directory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // The 64-bit size is joined from its high and low halves.
        entry.size = (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        entry.mtime = unix_seconds(found.ftLastWriteTime);
        entries.push_back(std::move(entry));
    } while (FindNextFileA(search, &found));
    FindClose(search);
    // entries is appended to, not cleared, and everything in it, earlier contents included, is
    // sorted by a case-sensitive byte comparison of names.
    std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return true;
}

bool make_directory(const std::string& path, std::string& reason)
{
    if (CreateDirectoryA(path.c_str(), nullptr))
        return true;
    reason = last_reason();
    return false;
}

bool make_directories(const std::string& path, std::string& reason)
{
    if (path_kind(path) == PathKind::Directory)
        return true;
    std::string text = trimmed(path);
    size_t slash = text.find_last_of("/\\");
    // Recursion stops at "\x" and "C:\x". For "C:\a\b", it makes "C:\a" first and then "C:\a\b".
    if (slash != std::string::npos && slash > 0 && !(slash == 2 && text[1] == ':')) {
        std::string parent = text.substr(0, slash);
        if (path_kind(parent) == PathKind::Missing && !make_directories(parent, reason))
            return false;
    }
    // Already existing is accepted, for example when another creator won a race, but only if the
    // name is then really a directory.
    if (CreateDirectoryA(text.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS)
        return path_kind(text) == PathKind::Directory;
    reason = last_reason();
    return false;
}

bool remove_directory(const std::string& path, std::string& reason)
{
    if (RemoveDirectoryA(path.c_str()))
        return true;
    reason = last_reason();
    return false;
}

bool remove_file(const std::string& path, std::string& reason)
{
    if (DeleteFileA(path.c_str()))
        return true;
    reason = last_reason();
    return false;
}

bool rename_path(const std::string& from, const std::string& to, std::string& reason)
{
    // As rename on other systems: an existing file at the target is replaced.
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING))
        return true;
    reason = last_reason();
    return false;
}

// The bytes go to a temporary file beside path, which replaces path only once it is complete.
bool replace_file(const std::string& path, std::string_view bytes, std::string& reason)
{
    std::string temp;
    HANDLE file = create_temp_beside(path, temp);
    if (file == INVALID_HANDLE_VALUE) {
        reason = last_reason();
        return false;
    }
    bool ok = write_all(file, bytes);
    return finish_temp(file, temp, path, ok, reason);
}

bool append_file(const std::string& path, std::string_view bytes, std::string& reason)
{
    // OPEN_ALWAYS creates a missing file. Readers may share the file while the append runs.
    HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        reason = last_reason();
        return false;
    }
    LARGE_INTEGER old_length {};
    // The old length is kept so that a failed append can be cut back to it.
    GetFileSizeEx(file, &old_length);
    LARGE_INTEGER end {};
    SetFilePointerEx(file, end, nullptr, FILE_END);
    bool ok = write_all(file, bytes) && FlushFileBuffers(file);
    if (!ok) {
        // The reason is taken before the truncating calls overwrite GetLastError.
        reason = last_reason();
        if (SetFilePointerEx(file, old_length, nullptr, FILE_BEGIN))
            SetEndOfFile(file); // the old length, as far as it goes
    }
    CloseHandle(file);
    return ok;
}

bool copy_file(const std::string& from, const std::string& to, std::string& reason)
{
    if (path_kind(from) == PathKind::Directory) {
        // Copying a directory is refused with the system's access-denied text.
        reason = system_reason(ERROR_ACCESS_DENIED);
        return false;
    }
    // Through a temporary file beside the target, so that a failed copy leaves the old target.
    std::string temp;
    HANDLE probe = create_temp_beside(to, temp);
    if (probe == INVALID_HANDLE_VALUE) {
        reason = last_reason();
        return false;
    }
    // The temporary file only reserves a unique name. CopyFileA, told not to fail when the target
    // exists, then overwrites it.
    CloseHandle(probe);
    if (!CopyFileA(from.c_str(), temp.c_str(), FALSE)) {
        reason = last_reason();
        DeleteFileA(temp.c_str());
        return false;
    }
    if (!MoveFileExA(temp.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        reason = last_reason();
        DeleteFileA(temp.c_str());
        return false;
    }
    return true;
}

bool move_file(const std::string& from, const std::string& to, std::string& reason)
{
    // Allowing a copy lets the move cross volumes, by copying and then deleting the source.
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED))
        return true;
    reason = last_reason();
    return false;
}

std::string current_directory()
{
    char buffer[MAX_PATH * 4];
    DWORD length = GetCurrentDirectoryA(sizeof buffer, buffer);
    // A length at least as large as the buffer means the path did not fit. That case returns an
    // empty string, just like a failed call.
    if (length == 0 || length >= sizeof buffer)
        return {};
    return std::string(buffer, length);
}

// An empty path is refused without calling the system.
bool change_directory(const std::string& path) { return !path.empty() && SetCurrentDirectoryA(path.c_str()); }

std::string absolute_path(const std::string& path)
{
    char buffer[MAX_PATH * 4];
    DWORD length = GetFullPathNameA(path.empty() ? "." : path.c_str(), sizeof buffer, buffer, nullptr);
    // On failure, the input comes back unchanged.
    if (length == 0 || length >= sizeof buffer)
        return path;
    std::string text(buffer, length);
    // Trailing backslashes are removed, except from a drive root such as "C:\".
    while (text.size() > 1 && text.back() == '\\' && !(text.size() == 3 && text[1] == ':'))
        text.pop_back();
    return text;
}

bool read_link(const std::string&, std::string&) { return false; } // shortcuts are not followed here

bool is_symlink(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    // True for any reparse point, not only symbolic links.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool may_execute(const std::string& path)
{
    if (path_kind(path) != PathKind::File)
        return false;
    // The extension is taken after the last dot anywhere in the path. So "a.b\tool" gives
    // ".b\tool" and false, while "Run.BAT" gives true.
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos)
        return false;
    std::string extension = path.substr(dot);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".exe" || extension == ".com" || extension == ".bat" || extension == ".cmd";
}

// Mode 4 asks the runtime library about read permission only.
bool may_read(const std::string& path) { return _access(path.c_str(), 4) == 0; }

bool may_write(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    // Only the read-only attribute is checked. A missing path gives false.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_READONLY);
}

bool disk_free(const std::string& path, std::uint64_t& bytes)
{
    ULARGE_INTEGER available;
    // An empty path asks about the current drive. The result is the space available to the calling
    // user.
    if (!GetDiskFreeSpaceExA(path.empty() ? nullptr : path.c_str(), &available, nullptr, nullptr))
        return false;
    bytes = available.QuadPart;
    return true;
}

int disk_type(const std::string& path)
{
    // A missing path or an unknown volume gives 1, the same value GetDriveTypeA uses for a path
    // with no root directory.
    if (path_kind(path) == PathKind::Missing)
        return 1;
    char root[MAX_PATH];
    if (!GetVolumePathNameA(path.c_str(), root, sizeof root))
        return 1;
    return static_cast<int>(GetDriveTypeA(root));
}

std::string temp_directory()
{
    // temp is tried before TMP. A variable counts only if it names an existing directory.
    for (const char* name : { "temp", "TMP" }) {
        const char* value = std::getenv(name);
        if (value && *value && path_kind(value) == PathKind::Directory)
            return value;
    }
    if (path_kind("c:\\temp") == PathKind::Directory)
        return "c:\\temp";
    return "c:\\";
}

std::string make_temp_file(const std::string& folder, const std::string& prefix)
{
    // Makes an empty file with a new name and leaves it for the caller. A failure other than a
    // name clash stops early and returns an empty string.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = join_path(folder, prefix + random_letters());
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            return path;
        }
        if (GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    return {};
}

bool input_is_terminal()
{
    DWORD mode;
    // GetConsoleMode succeeds only on a console handle, so redirected input gives false.
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

} // namespace kesta::platform

namespace kesta::platform {

std::string path_from_script(std::string_view word) { return std::string(word); } // the system takes both separators

bool is_separator(char c) { return c == '\\' || c == '/'; }
char preferred_separator() { return '\\'; }

size_t drive_length(std::string_view path)
{
    // Needs a letter before the colon, so "1:" has no drive part.
    return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])) ? 2 : 0;
}

size_t root_length(std::string_view path)
{
    // Worked cases: "C:\x" gives 3, "C:x" gives 2, "\x" gives 1, and "\\srv\share\x" gives 12,
    // which covers the share's closing separator. "\\srv" alone is all root.
    size_t drive = drive_length(path);
    if (drive)
        return path.size() > 2 && is_separator(path[2]) ? 3 : 2;
    if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) { // a share: two separators, server, share
        size_t server_end = path.find_first_of("\\/", 2);
        if (server_end == std::string_view::npos)
            return path.size();
        size_t share_end = path.find_first_of("\\/", server_end + 1);
        return share_end == std::string_view::npos ? path.size() : share_end + 1;
    }
    return !path.empty() && is_separator(path[0]) ? 1 : 0;
}

bool is_root_path(std::string_view path)
{
    // Only a single separator or a drive root like "C:\" counts. Share roots do not.
    if (path.size() == 1)
        return is_separator(path[0]);
    return path.size() == 3 && drive_length(path) == 2 && is_separator(path[2]);
}

std::vector<std::string> volume_roots()
{
    std::vector<std::string> roots;
    DWORD drives = GetLogicalDrives();
    for (int letter = 0; letter < 26; ++letter) {
        if (!(drives & (1u << letter)))
            continue;
        std::string root = std::string(1, static_cast<char>('A' + letter)) + ":\\";
        UINT type = GetDriveTypeA(root.c_str());
        // Only drive types from removable through RAM disk are kept, each written with a forward
        // slash, as in "C:/".
        if (type >= DRIVE_REMOVABLE && type <= DRIVE_RAMDISK)
            roots.push_back(root.substr(0, 2) + "/");
    }
    return roots;
}

} // namespace kesta::platform

#pragma once
// Files, directories and disks: the narrow layer the file commands stand on.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kesta::platform {

// An open byte stream (a file, or standard input). Not copyable; closes itself when dropped.
class Stream {
public:
    enum class Line { Read, End, Fault };

    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Reads up to `max` characters of one line into `out` (carriage returns dropped, the line
    // feed not stored); the rest of a longer line comes with the next read. End only when no
    // character at all was read.
    Line read_line(std::string& out, size_t max);
    // Appends up to `count` bytes (all that is left with count < 0); false on a read fault.
    bool read(std::string& out, long long count);
    bool write(std::string_view bytes);
    bool flush();
    bool seek(long long offset, int origin); // origin 0 start, 1 current, 2 end
    long long tell(); // -1 when the stream has no position
    bool at_end();
    bool close(); // false when the last writes could not be completed
    bool is_standard_input() const { return m_standard; }

    static std::unique_ptr<Stream> open(const std::string& path, std::string_view mode, bool& access_denied);
    static Stream& standard_input();

private:
    Stream(std::FILE* file, bool standard)
        : m_file(file)
        , m_standard(standard)
    {
    }
    std::FILE* m_file;
    bool m_standard;
};

// Paths as scripts write them. On POSIX systems "/" separates, and a backslash a script writes
// is read as "/" too. On Windows a backslash and "/" both separate, and a drive letter with a
// colon may lead; joined paths use backslashes.
std::string path_from_script(std::string_view word); // the path the system is given for a word
bool is_separator(char c);
char preferred_separator(); // what joined paths use
// The length of the root that starts a path, 0 for a relative one: "/" on POSIX; on Windows a
// drive and a separator, a drive alone, a separator alone, or a network share's server and name.
size_t root_length(std::string_view path);
size_t drive_length(std::string_view path); // 2 for a leading drive letter and colon (Windows)
// Splits a path at its last separator into the folder ("" when there is none; a root keeps its
// separator) and the last part. Shared by both systems (paths.cpp).
void split_path(std::string_view path, std::string& folder, std::string& name);
std::string join_path(std::string_view folder, std::string_view name); // with the folder's own separator
std::string unix_form(std::string path); // every separator written as "/"
bool is_root_path(std::string_view path); // "/"; on Windows a lone separator or a drive's root
std::vector<std::string> volume_roots(); // "/"; on Windows each drive as its letter, ":" and "/"

enum class PathKind { Missing, File, Directory };
PathKind path_kind(const std::string& path); // links followed

struct FileStatus {
    std::uint64_t size = 0;
    std::int64_t atime = 0, mtime = 0, ctime = 0;
    std::uint64_t dev = 0, ino = 0, rdev = 0;
    unsigned mode = 0, nlink = 0, uid = 0, gid = 0;
    bool is_directory = false;
};
bool file_status(const std::string& path, FileStatus& status, std::string& reason);

struct DirEntry {
    std::string name;
    bool is_directory = false;
    std::uint64_t size = 0;
    std::int64_t mtime = 0;
};
// The entries of a folder, "." and ".." left out, sorted by name. False when it cannot be read.
bool list_directory(const std::string& path, std::vector<DirEntry>& entries);

// Each of these returns false on failure with the system's words for why in `reason`.
bool make_directory(const std::string& path, std::string& reason);
bool make_directories(const std::string& path, std::string& reason); // every missing level
bool remove_directory(const std::string& path, std::string& reason);
bool remove_file(const std::string& path, std::string& reason);
bool rename_path(const std::string& from, const std::string& to, std::string& reason);

// Writes `bytes` as the whole new content of `path`: through a temporary file in the target's
// folder renamed into place, so a failure leaves the old file whole.
bool replace_file(const std::string& path, std::string_view bytes, std::string& reason);
// Appends `bytes`; on a failure the file is cut back to its old length.
bool append_file(const std::string& path, std::string_view bytes, std::string& reason);
// Copies a file the same safe way (the source's permissions kept).
bool copy_file(const std::string& from, const std::string& to, std::string& reason);
// Renames, or across file systems copies and then removes the source.
bool move_file(const std::string& from, const std::string& to, std::string& reason);

std::string current_directory();
bool change_directory(const std::string& path);
// The absolute form of a path with "." and ".." worked out (links resolved where the path exists).
std::string absolute_path(const std::string& path);
bool read_link(const std::string& path, std::string& target);
bool is_symlink(const std::string& path);
bool may_execute(const std::string& path); // an existing plain file that may be run
bool may_read(const std::string& path);
bool may_write(const std::string& path);
bool disk_free(const std::string& path, std::uint64_t& bytes);
// A drive type number for the file system holding `path`: 1 no such path, 2 removable,
// 3 fixed, 4 remote, 5 CD, 6 RAM.
int disk_type(const std::string& path);
std::string temp_directory();
// Creates a new empty file `folder/prefix` plus eight random letters; the path, or empty.
std::string make_temp_file(const std::string& folder, const std::string& prefix);
bool input_is_terminal();

} // namespace kesta::platform

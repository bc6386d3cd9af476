#pragma once
// Reading a whole file a piece at a time, for commands that digest a file without holding it.

#include <functional>
#include <string>
#include <string_view>

namespace kesta::platform {

// Hands the file's bytes to `consume` in order, in pieces of at most a few tens of kilobytes.
// False when the file cannot be opened or a read fails (pieces already handed stay handed).
bool read_file_pieces(const std::string& path, const std::function<void(std::string_view piece)>& consume);

// Reads a whole file into `out`. False when it cannot be opened or read (a directory
// included); then `reason` holds the system's words for why ("Is a directory").
bool read_whole_file(const std::string& path, std::string& out, std::string& reason);

} // namespace kesta::platform

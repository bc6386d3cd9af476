// Splitting and joining paths, the same on every system once separators and roots are known.
#include "platform/fs.h"

namespace kesta::platform {

void split_path(std::string_view path, std::string& folder, std::string& name)
{
    size_t root = root_length(path);
    size_t last = std::string_view::npos;
    for (size_t i = path.size(); i > root; --i)
        if (is_separator(path[i - 1])) {
            last = i - 1;
            break;
        }
    if (last == std::string_view::npos) { // nothing after the root holds a separator
        folder.assign(path.substr(0, root));
        name.assign(path.substr(root));
        return;
    }
    folder.assign(path.substr(0, last));
    name.assign(path.substr(last + 1));
}

std::string join_path(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    if (path.empty())
        return std::string(name);
    char separator = preferred_separator();
    for (char c : path) // a folder written with "/" on Windows is continued with "/"
        if (is_separator(c))
            separator = c;
    if (!is_separator(path.back()) && path.size() != drive_length(path))
        path += separator;
    path += name;
    return path;
}

std::string unix_form(std::string path)
{
    for (char& c : path)
        if (is_separator(c))
            c = '/';
    return path;
}

} // namespace kesta::platform

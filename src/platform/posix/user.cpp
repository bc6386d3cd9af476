/*
 * Reports the effective user's login name, whether the process runs as root, and whether any
 * supplementary group is named sudo, wheel or admin. Lookups use the reentrant password and group
 * calls with a fixed 16384-byte buffer; a failed lookup gives an empty name or skips that group.
 */
#include "platform/user.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <string_view>
#include <vector>

namespace kesta::platform {

std::string user_name()
{
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return found->pw_name;
    return {};
}

bool process_elevated() { return geteuid() == 0; }

bool user_is_administrator()
{
    int count = getgroups(0, nullptr);
    // No supplementary groups, or a failed call, gives false.
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    count = getgroups(count, groups.data());
    std::vector<char> buffer(16384);
    for (int i = 0; i < count; ++i) {
        group entry {};
        group* found = nullptr;
        if (getgrgid_r(groups[static_cast<size_t>(i)], &entry, buffer.data(), buffer.size(), &found) != 0
            || !found)
            continue;
        std::string_view name = found->gr_name ? found->gr_name : "";
        if (name == "sudo" || name == "wheel" || name == "admin")
            return true;
    }
    return false;
}

} // namespace kesta::platform

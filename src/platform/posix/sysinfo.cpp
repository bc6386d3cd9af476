// System facts on Linux: accounts from the password and group databases, memory from /proc,
// the version from uname, the network from getifaddrs, /proc/net/route and the resolver
// configuration.
#include "platform/sysinfo.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <grp.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <map>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sstream>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace kesta::platform {

namespace {

// Returns the file's whole contents, or an empty string when it cannot be opened, so /proc parsers
// find no fields and fall back to their failure values.
std::string read_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The number after "key:" in a /proc status text (kB there), or -1.
long long proc_field(const std::string& text, std::string_view key)
{
    size_t at = 0;
    while ((at = text.find(key, at)) != std::string::npos) {
        // A match counts only at the start of a line and directly before a colon, so a key never
        // matches inside another key; strtoll skips the spaces after the colon and stops at " kB",
        // so "Private_Clean:   12 kB" gives 12.
        if ((at == 0 || text[at - 1] == '\n') && at + key.size() < text.size()
            && text[at + key.size()] == ':')
            return std::strtoll(text.c_str() + at + key.size() + 1, nullptr, 10);
        // Steps past the rejected match so the search moves on.
        at += key.size();
    }
    return -1;
}

// Scratch space for the reentrant account lookups: four times the size the system suggests for
// password entries, or 16384 bytes when it reports none; group lookups use the same size.
std::vector<char> lookup_buffer()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    return std::vector<char>(size > 0 ? static_cast<size_t>(size) * 4 : 16384);
}

// Name of the group with this id; false when the lookup fails or no such group exists.
bool group_name_of(gid_t gid, std::string& name)
{
    std::vector<char> buffer = lookup_buffer();
    group entry {};
    group* found = nullptr;
    if (getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return false;
    name = found->gr_name;
    return true;
}

// The buffer starts zeroed, so a failed conversion yields an empty string.
std::string dotted(const in_addr& address)
{
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

bool is_loopback(const ifaddrs* entry) { return (entry->ifa_flags & IFF_LOOPBACK) != 0; }

// Maps a link-layer hardware type to a numeric adapter type: Ethernet-type links with a wireless
// directory under /sys/class/net give 71, other Ethernet links 6, PPP links 23, anything else 1.
int adapter_type(const std::string& name, unsigned short hardware_type)
{
    switch (hardware_type) {
    case ARPHRD_ETHER: {
        struct stat info;
        return stat(("/sys/class/net/" + name + "/wireless").c_str(), &info) == 0 ? 71 : 6;
    }
    case ARPHRD_PPP:
        return 23;
    default:
        return 1;
    }
}

// The default route's gateway per interface.
std::map<std::string, std::string> default_gateways()
{
    std::map<std::string, std::string> gateways;
    std::istringstream lines(read_text("/proc/net/route"));
    std::string line;
    std::getline(lines, line); // the heading
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name, destination, gateway, flags;
        // Lines with fewer than four fields are skipped.
        if (!(fields >> name >> destination >> gateway >> flags))
            continue;
        if (destination != "00000000" || !(std::strtoul(flags.c_str(), nullptr, 16) & 0x2))
            continue;
        in_addr address {};
        // On a little-endian machine "0101A8C0" parses to a word whose bytes in memory are C0 A8
        // 01 01, which dotted prints as 192.168.1.1.
        address.s_addr
            = static_cast<in_addr_t>(std::strtoul(gateway.c_str(), nullptr, 16)); // kept in memory order
        // emplace keeps the first default route listed for an interface.
        gateways.emplace(name, dotted(address));
    }
    return gateways;
}

} // namespace

// False only when the variable is unset; a set but empty variable gives true with an empty value.
bool get_environment_variable(std::string_view name, std::string& value)
{
    const char* found = std::getenv(std::string(name).c_str());
    if (!found)
        return false;
    value = found;
    return true;
}

bool set_environment_variable(std::string_view name, std::string_view value)
{
    // Rejects names setenv cannot take: empty, containing '=', or with an embedded NUL that c_str
    // would cut short.
    if (name.empty() || name.find('=') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return false;
    // The last argument 1 replaces any existing value.
    return setenv(std::string(name).c_str(), std::string(value).c_str(), 1) == 0;
}

// Login name of the effective user, not the real one.
bool user_name(std::string& name)
{
    std::vector<char> buffer = lookup_buffer();
    passwd entry {};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return false;
    name = found->pw_name;
    return true;
}

// Looks the name up first as a user, then as a group, so a name that is both gives the user form:
// "S-1-22-1-" plus the uid, or "S-1-22-2-" plus the gid; uid 1000 gives "S-1-22-1-1000".
bool account_identifier(std::string_view account, std::string& identifier)
{
    std::string name(account);
    std::vector<char> buffer = lookup_buffer();
    passwd user {};
    passwd* found_user = nullptr;
    if (getpwnam_r(name.c_str(), &user, buffer.data(), buffer.size(), &found_user) == 0 && found_user) {
        identifier = "S-1-22-1-" + std::to_string(found_user->pw_uid);
        return true;
    }
    group entry {};
    group* found_group = nullptr;
    if (getgrnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found_group) == 0 && found_group) {
        identifier = "S-1-22-2-" + std::to_string(found_group->gr_gid);
        return true;
    }
    return false;
}

bool running_as_root() { return geteuid() == 0; }

// True for effective root, or when the effective group or any supplementary group is named sudo,
// wheel or admin.
bool user_is_administrator()
{
    if (geteuid() == 0)
        return true;
    int count = getgroups(0, nullptr);
    // One spare slot keeps the vector non-empty even for a zero count; a failed first call (-1) is
    // treated as zero.
    std::vector<gid_t> groups(static_cast<size_t>(count > 0 ? count : 0) + 1);
    count = getgroups(count, groups.data());
    // Drops unused slots, or all of them when the second call fails.
    groups.resize(static_cast<size_t>(count > 0 ? count : 0));
    // The effective group is added because getgroups need not list it; a duplicate only repeats
    // one lookup.
    groups.push_back(getegid());
    for (gid_t gid : groups) {
        std::string name;
        if (group_name_of(gid, name) && (name == "sudo" || name == "wheel" || name == "admin"))
            return true;
    }
    return false;
}

unsigned long process_id() { return static_cast<unsigned long>(getpid()); }

// The kernel thread id, which equals process_id on the main thread.
unsigned long thread_id() { return static_cast<unsigned long>(gettid()); }

// Reads /proc/meminfo values in kB and converts them to bytes; false only when MemTotal or
// MemAvailable is missing, while missing swap lines count as zero in the page totals.
bool memory_status(MemoryStatus& status)
{
    std::string info = read_text("/proc/meminfo");
    long long total = proc_field(info, "MemTotal");
    long long available = proc_field(info, "MemAvailable");
    if (total < 0 || available < 0)
        return false;
    long long swap_total = proc_field(info, "SwapTotal");
    long long swap_free = proc_field(info, "SwapFree");
    status.total_physical = static_cast<std::uint64_t>(total) * 1024;
    status.available_physical = static_cast<std::uint64_t>(available) * 1024;
    status.total_page
        = status.total_physical + static_cast<std::uint64_t>(swap_total > 0 ? swap_total : 0) * 1024;
    status.available_page
        = status.available_physical + static_cast<std::uint64_t>(swap_free > 0 ? swap_free : 0) * 1024;
    rlimit limit {};
    // The virtual total is the address-space limit when one is set, else a fixed size: 2^47 bytes
    // on 64-bit builds, 3 GiB otherwise.
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        status.total_virtual = limit.rlim_cur;
    else
        status.total_virtual = sizeof(void*) == 8 ? std::uint64_t(1) << 47 : std::uint64_t(3) << 30;
    // Available virtual space is that total minus this process's mapped size (VmSize), floored at
    // zero.
    long long mapped = proc_field(read_text("/proc/self/status"), "VmSize");
    std::uint64_t used = static_cast<std::uint64_t>(mapped > 0 ? mapped : 0) * 1024;
    status.available_virtual = used < status.total_virtual ? status.total_virtual - used : 0;
    return true;
}

// Resident size in bytes of process pid, or of this one when pid is not positive: the second statm
// field counts pages, so 300 pages of 4096 bytes give 1228800; -3 when the file cannot be read or
// parsed.
long long resident_bytes(long pid)
{
    std::string path = pid > 0 ? "/proc/" + std::to_string(pid) + "/statm" : "/proc/self/statm";
    std::istringstream fields(read_text(path));
    long long size = 0, resident = 0;
    if (!(fields >> size >> resident))
        return -3;
    return resident * sysconf(_SC_PAGESIZE);
}

// Private memory in kB from smaps_rollup (clean plus dirty); when that file or a field is missing,
// statm's resident minus shared pages is used instead, e.g. (500 - 100) pages of 4 kB give 1600.
long long private_resident_kilobytes()
{
    std::string rollup = read_text("/proc/self/smaps_rollup");
    long long clean = proc_field(rollup, "Private_Clean");
    long long dirty = proc_field(rollup, "Private_Dirty");
    if (clean >= 0 && dirty >= 0)
        return clean + dirty;
    std::istringstream fields(read_text("/proc/self/statm"));
    long long size = 0, resident = 0, shared = 0;
    if (!(fields >> size >> resident >> shared))
        return -1;
    return (resident - shared) * (sysconf(_SC_PAGESIZE) / 1024);
}

// known stays false only when uname fails. The leading numbers of the release fill major, minor
// and build until a non-digit or a missing dot: "5.15.0-91-generic" gives 5, 15, 0, and "6.1"
// gives 6, 1 with build left as it was.
SystemVersion system_version()
{
    SystemVersion version;
    utsname names {};
    if (uname(&names) != 0)
        return version;
    version.known = true;
    version.name = names.sysname;
    int* parts[] = { &version.major, &version.minor, &version.build };
    const char* at = names.release;
    for (int* part : parts) {
        if (*at < '0' || *at > '9')
            break;
        char* end = nullptr;
        *part = static_cast<int>(std::strtol(at, &end, 10));
        at = end;
        if (*at != '.')
            break;
        ++at;
    }
    // A 64-bit build always reports true; a 32-bit build does when the machine name contains "64".
    version.is_64bit = sizeof(void*) == 8 || std::strstr(names.machine, "64") != nullptr;
    return version;
}

// A line needs a keyword and one more word; lines starting with # or ; are skipped, and only the
// first argument is used, so "search a.example b.example" sets the domain to a.example.
void read_resolver_configuration(std::string_view text, NetworkParameters& parameters)
{
    std::istringstream lines { std::string(text) };
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string keyword, first;
        if (!(words >> keyword >> first) || keyword[0] == '#' || keyword[0] == ';')
            continue;
        if (keyword == "nameserver")
            parameters.dns_servers.push_back(first);
        else if (keyword == "domain" || keyword == "search")
            parameters.domain = first; // the last of the two wins, as for the resolver
    }
}

NetworkParameters network_parameters()
{
    NetworkParameters parameters;
    char host[256] = {};
    // One byte is held back in a zeroed buffer, so a name cut at 255 bytes still ends in a NUL.
    if (gethostname(host, sizeof host - 1) == 0)
        parameters.host_name = host;
    read_resolver_configuration(read_text("/etc/resolv.conf"), parameters);
    return parameters;
}

// getifaddrs lists one entry per interface and address family; entries are merged by name, the
// packet entry giving type and hardware address and the first IPv4 entry address and netmask, then
// index and default gateway are added and the result is sorted by index.
std::vector<NetworkAdapter> network_adapters()
{
    std::vector<NetworkAdapter> adapters;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return adapters;
    std::map<std::string, NetworkAdapter> by_name;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_name || is_loopback(entry))
            continue;
        // The map entry is made before the address check, so an interface with no address still
        // appears.
        NetworkAdapter& adapter = by_name[entry->ifa_name];
        adapter.name = entry->ifa_name;
        if (!entry->ifa_addr)
            continue;
        if (entry->ifa_addr->sa_family == AF_PACKET) {
            const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
            adapter.type = adapter_type(adapter.name, link->sll_hatype);
            // A hardware length larger than the address field yields an empty hardware address
            // instead of reading past it.
            size_t length = link->sll_halen <= sizeof link->sll_addr ? link->sll_halen : 0;
            adapter.hardware_address.assign(link->sll_addr, link->sll_addr + length);
        } else if (entry->ifa_addr->sa_family == AF_INET && adapter.ip_address.empty()) {
            adapter.ip_address = dotted(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr);
            if (entry->ifa_netmask)
                adapter.netmask = dotted(reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask)->sin_addr);
        }
    }
    // The merged adapters hold copied strings, so the list can be freed before they are used.
    freeifaddrs(list);
    std::map<std::string, std::string> gateways = default_gateways();
    for (auto& [name, adapter] : by_name) {
        adapter.index = if_nametoindex(name.c_str());
        if (auto found = gateways.find(name); found != gateways.end())
            adapter.gateway = found->second;
        adapters.push_back(std::move(adapter));
    }
    // The map ordered adapters by name; this reorders them by interface index.
    std::sort(adapters.begin(), adapters.end(),
        [](const NetworkAdapter& a, const NetworkAdapter& b) { return a.index < b.index; });
    return adapters;
}

// True as soon as one non-loopback interface is both up and running; false when the list cannot be
// read.
bool network_present()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool present = false;
    for (const ifaddrs* entry = list; entry && !present; entry = entry->ifa_next)
        present = !is_loopback(entry) && (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING);
    freeifaddrs(list);
    return present;
}

// Fills 16 random bytes, retrying when interrupted and continuing after short reads, and returns
// false if getrandom fails; then forces the high nibble of byte 6 to 4 and the top two bits of
// byte 8 to binary 10, the random-UUID version and variant layout.
bool new_guid(unsigned char bytes[16])
{
    size_t got = 0;
    while (got < 16) {
        ssize_t n = getrandom(bytes + got, 16 - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    return true;
}

} // namespace kesta::platform

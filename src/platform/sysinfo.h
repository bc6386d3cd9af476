#pragma once
// Facts about the machine, the user and this process: memory, accounts and rights, the system's
// version, the network's configuration.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kesta::platform {

// Environment variables of this process (children inherit them).
bool get_environment_variable(std::string_view name, std::string& value);
// False for an empty name, one holding "=", or a refusal by the system.
bool set_environment_variable(std::string_view name, std::string_view value);

// Accounts and rights.
bool user_name(std::string& name); // the user this process runs as
// The account's security identifier in text: the system's own on Windows; on POSIX systems
// "S-1-22-1-<uid>" for a user, "S-1-22-2-<gid>" for a group. False when no account has that name.
bool account_identifier(std::string_view account, std::string& identifier);
bool running_as_root(); // effective user id 0; on Windows an elevated token
// Root, or a member of a group whose members may act as root ("sudo", "wheel", "admin"); on
// Windows a token holding the Administrators group.
bool user_is_administrator();

unsigned long process_id();
unsigned long thread_id();

// Memory in bytes. Physical from /proc/meminfo (available: MemAvailable); the page-file pair
// adds swap to physical; virtual is this process's address space (its limit, else the user
// address space) and what it has not mapped yet.
struct MemoryStatus {
    std::uint64_t total_physical = 0;
    std::uint64_t available_physical = 0;
    std::uint64_t total_page = 0;
    std::uint64_t available_page = 0;
    std::uint64_t total_virtual = 0;
    std::uint64_t available_virtual = 0;
};
bool memory_status(MemoryStatus& status);
// Resident bytes of process `pid` (0: this one); -3 when the process cannot be read.
long long resident_bytes(long pid);
// Kilobytes of this process's resident memory that no other process shares; -1 when unknown.
long long private_resident_kilobytes();

// The running system, from uname: its name ("Linux"), the release's first three numbers and
// whether the machine is 64-bit. On Windows the name is "Windows " and the version's name.
struct SystemVersion {
    std::string name;
    int major = 0;
    int minor = 0;
    int build = 0;
    bool is_64bit = false;
    bool known = false;
};
SystemVersion system_version();

// The resolver's and the host's names.
struct NetworkParameters {
    std::string host_name;
    std::string domain; // "domain", else the first "search" entry of the resolver configuration
    std::vector<std::string> dns_servers; // the resolver's name servers, in order
};
NetworkParameters network_parameters();
// Reads the resolver configuration's text (the format of /etc/resolv.conf) into `parameters`.
void read_resolver_configuration(std::string_view text, NetworkParameters& parameters);

// A network interface other than loopback, as getifaddrs (the IP helper on Windows) reports it.
struct NetworkAdapter {
    std::string name; // "eth0"; on Windows the adapter's identifier
    unsigned index = 0;
    int type = 1; // 6 Ethernet, 71 wireless, 23 point-to-point, 1 anything else
    std::vector<unsigned char> hardware_address; // empty when it has none
    std::string ip_address; // the first IPv4 address and its mask, dotted
    std::string netmask;
    std::string gateway; // the default route's gateway through it, from /proc/net/route
};
std::vector<NetworkAdapter> network_adapters(); // ordered by index
bool network_present(); // some adapter is up

// 16 random bytes, the version and variant bits of a random identifier set.
bool new_guid(unsigned char bytes[16]);

} // namespace kesta::platform

// Facts about the machine, the user and this process on Windows: the account and its token,
// memory status, the version from ntdll, the network configuration from the IP helper.
#include "platform/sysinfo.h"

#include "platform/win32/wide_text.h"

// The IP helper's headers need Winsock's, which the lean Windows header leaves out.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <iphlpapi.h>
#include <objbase.h>
#include <psapi.h>
#include <sddl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace kesta::platform {

namespace {

    class TokenHandle {
    public:
        // The thread token is opened with the access check made as the process (the TRUE
        // argument); without impersonation the process token is used, and null remains when both
        // fail.
        TokenHandle()
        {
            // A thread impersonating someone acts with that account's rights.
            if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &m_handle)
                && !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &m_handle))
                m_handle = nullptr;
        }
        ~TokenHandle()
        {
            if (m_handle)
                CloseHandle(m_handle);
        }
        TokenHandle(const TokenHandle&) = delete;
        TokenHandle& operator=(const TokenHandle&) = delete;
        HANDLE get() const { return m_handle; }

    private:
        HANDLE m_handle = nullptr;
    };

    std::string dotted(const sockaddr* address)
    {
        // Anything but an IPv4 address yields an empty string.
        if (!address || address->sa_family != AF_INET)
            return {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(address);
        // The address is in network order; after ntohl the top byte is the first number, so
        // 0xC0A8010A gives 192.168.1.10.
        unsigned long value = ntohl(in->sin_addr.s_addr);
        return std::to_string((value >> 24) & 255) + "." + std::to_string((value >> 16) & 255) + "."
            + std::to_string((value >> 8) & 255) + "." + std::to_string(value & 255);
    }

    std::string mask_of_length(unsigned length)
    {
        // A prefix length of 24 gives 0xFFFFFF00, that is 255.255.255.0. Lengths 0 and 32 or more
        // are handled apart, since shifting a 32-bit value by 32 is undefined.
        unsigned long mask = length == 0 ? 0 : length >= 32 ? 0xFFFFFFFFul : (0xFFFFFFFFul << (32 - length)) & 0xFFFFFFFFul;
        return std::to_string((mask >> 24) & 255) + "." + std::to_string((mask >> 16) & 255) + "."
            + std::to_string((mask >> 8) & 255) + "." + std::to_string(mask & 255);
    }

    // The adapter list as the IP helper reports it; null when it cannot.
    std::unique_ptr<unsigned char[]> adapter_list()
    {
        // Gateways are included and anycast and multicast addresses left out.
        ULONG flags = GAA_FLAG_INCLUDE_GATEWAYS | GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST;
        ULONG size = 16384;
        for (int attempt = 0; attempt < 4; ++attempt) {
            auto buffer = std::make_unique<unsigned char[]>(size);
            // On ERROR_BUFFER_OVERFLOW the call stores the needed size in size, so the next
            // attempt allocates that; after four attempts it gives up.
            ULONG status = GetAdaptersAddresses(
                AF_UNSPEC, flags, nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.get()), &size);
            if (status == ERROR_SUCCESS)
                return buffer;
            if (status != ERROR_BUFFER_OVERFLOW)
                return nullptr;
        }
        return nullptr;
    }

    // The names the version numbers are known by.
    std::string version_name(int major, int minor)
    {
        struct Known {
            int major, minor;
            const char* name;
        };
        static constexpr Known kNames[] = { { 3, 1, "NT" }, { 3, 51, "NT" }, { 4, 0, "NT" }, { 4, 1, "98" },
            { 4, 9, "ME" }, { 5, 0, "2000" }, { 5, 1, "XP" }, { 5, 2, "2003/XP64" }, { 6, 0, "Vista/Server 2008" },
            { 6, 1, "7/Server 2008R2" }, { 6, 2, "8/Server 2012" }, { 6, 3, "8.1/Server 2012R2" },
            { 6, 4, "10/Server 2016" }, { 6, 5, "12/Server 2019" }, { 10, 0, "10/Server 2016" } };
        // An unlisted major and minor pair gives Unknown Version.
        for (const Known& known : kNames)
            if (known.major == major && known.minor == minor)
                return known.name;
        return "Unknown Version";
    }

} // namespace

bool get_environment_variable(std::string_view name, std::string& value)
{
    // Empty names and names with an embedded NUL are refused, since a C string would cut them
    // short.
    if (name.empty() || name.find('\0') != std::string_view::npos)
        return false;
    std::wstring wide;
    if (!wide_environment_variable(to_wide(name).c_str(), wide))
        return false;
    value = from_wide(wide);
    return true;
}

bool set_environment_variable(std::string_view name, std::string_view value)
{
    // = separates name from value in an environment block, so it cannot appear in a name; NUL is
    // refused in either part.
    if (name.empty() || name.find('=') != std::string_view::npos || name.find('\0') != std::string_view::npos
        || value.find('\0') != std::string_view::npos)
        return false;
    std::wstring wide_name = to_wide(name);
    std::wstring wide_value = to_wide(value);
    // The runtime's copy (getenv) and the system's (children, GetEnvironmentVariable) both change.
    _wputenv_s(wide_name.c_str(), wide_value.c_str());
    // The _wputenv_s result is ignored; only SetEnvironmentVariableW decides the return value.
    return SetEnvironmentVariableW(wide_name.c_str(), wide_value.c_str()) != 0;
}

bool user_name(std::string& name)
{
    wchar_t buffer[257];
    // 256 characters plus the terminator.
    DWORD size = 257;
    if (!GetUserNameW(buffer, &size) || size == 0)
        return false;
    name = from_wide(std::wstring_view(buffer, size - 1)); // the count includes the terminator
    return true;
}

bool account_identifier(std::string_view account, std::string& identifier)
{
    if (account.empty())
        return false;
    std::wstring wide = to_wide(account);
    DWORD sid_size = 0, domain_size = 0;
    SID_NAME_USE use;
    // This first call only sizes the buffers: it fails but sets sid_size and domain_size, and a
    // zero SID size means the account was not found.
    LookupAccountNameW(nullptr, wide.c_str(), nullptr, &sid_size, nullptr, &domain_size, &use);
    if (sid_size == 0)
        return false;
    auto sid = std::make_unique<unsigned char[]>(sid_size);
    std::wstring domain(domain_size + 1, L'\0');
    if (!LookupAccountNameW(nullptr, wide.c_str(), sid.get(), &sid_size, domain.data(), &domain_size, &use))
        return false;
    wchar_t* text = nullptr;
    // The system allocates the text form of the SID, so it is freed with LocalFree once copied.
    if (!ConvertSidToStringSidW(sid.get(), &text))
        return false;
    identifier = from_wide(text);
    LocalFree(text);
    return true;
}

bool running_as_root()
{
    HANDLE token = nullptr;
    // The process token is used, not the thread's, so impersonation does not affect the answer;
    // any failure reads as not elevated.
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    TOKEN_ELEVATION elevation {};
    DWORD size = 0;
    bool elevated = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size)
        && elevation.TokenIsElevated != 0;
    CloseHandle(token);
    return elevated;
}

bool user_is_administrator()
{
    // Unlike running_as_root, TokenHandle honours impersonation.
    TokenHandle token;
    if (!token.get())
        return false;
    SID_IDENTIFIER_AUTHORITY nt_authority = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    // The built-in Administrators group SID, from the NT authority with two sub-authorities; it is
    // released with FreeSid.
    if (!AllocateAndInitializeSid(&nt_authority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0,
            0, 0, 0, 0, &administrators))
        return false;
    DWORD size = 0;
    // A first call with no buffer reports the needed size; the groups are then read into a buffer
    // of that size.
    GetTokenInformation(token.get(), TokenGroups, nullptr, 0, &size);
    bool member = false;
    if (size > 0) {
        auto buffer = std::make_unique<unsigned char[]>(size);
        auto* groups = reinterpret_cast<TOKEN_GROUPS*>(buffer.get());
        if (GetTokenInformation(token.get(), TokenGroups, groups, size, &size))
            for (DWORD i = 0; i < groups->GroupCount && !member; ++i)
                member = EqualSid(groups->Groups[i].Sid, administrators) != 0; // held even while UAC withholds it
    }
    FreeSid(administrators);
    return member;
}

unsigned long process_id() { return GetCurrentProcessId(); }

unsigned long thread_id() { return GetCurrentThreadId(); }

bool memory_status(MemoryStatus& status)
{
    MEMORYSTATUSEX memory {};
    memory.dwLength = sizeof memory;
    if (!GlobalMemoryStatusEx(&memory))
        return false;
    status.total_physical = memory.ullTotalPhys;
    status.available_physical = memory.ullAvailPhys;
    status.total_page = memory.ullTotalPageFile;
    status.available_page = memory.ullAvailPageFile;
    status.total_virtual = memory.ullTotalVirtual;
    status.available_virtual = memory.ullAvailVirtual;
    return true;
}

long long resident_bytes(long pid)
{
    // A positive pid opens that process; zero or less means the current one, whose pseudo-handle
    // is not closed.
    HANDLE process = pid > 0
        ? OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, static_cast<DWORD>(pid))
        : GetCurrentProcess();
    if (!process)
        return -3;
    PROCESS_MEMORY_COUNTERS counters {};
    counters.cb = sizeof counters;
    bool read = GetProcessMemoryInfo(process, &counters, sizeof counters) != 0;
    if (pid > 0)
        CloseHandle(process);
    // Failure to open or read gives -3; otherwise the working set in bytes.
    return read ? static_cast<long long>(counters.WorkingSetSize) : -3;
}

long long private_resident_kilobytes()
{
    SYSTEM_INFO system {};
    GetSystemInfo(&system);
    // Starts with 512 KiB for the page list and tries up to six times.
    size_t size = 524288;
    for (int attempt = 0; attempt < 6; ++attempt) {
        auto buffer = std::make_unique<unsigned char[]>(size);
        auto* pages = reinterpret_cast<PSAPI_WORKING_SET_INFORMATION*>(buffer.get());
        if (QueryWorkingSet(GetCurrentProcess(), pages, static_cast<DWORD>(size))) {
            long long unshared = 0;
            for (ULONG_PTR i = 0; i < pages->NumberOfEntries; ++i)
                if (!pages->WorkingSetInfo[i].Shared)
                    ++unshared;
            // Counts pages not shared with other processes and converts to KiB: 1000 unshared
            // 4096-byte pages give 1000 × 4 = 4000.
            return unshared * static_cast<long long>(system.dwPageSize / 1024);
        }
        if (GetLastError() != ERROR_BAD_LENGTH)
            break;
        // On ERROR_BAD_LENGTH the header still holds the entry count; the buffer is at least
        // doubled and given a quarter more than needed, in case the working set grows before the
        // retry.
        size_t needed = sizeof(PSAPI_WORKING_SET_INFORMATION)
            + static_cast<size_t>(pages->NumberOfEntries) * sizeof(PSAPI_WORKING_SET_BLOCK);
        size = std::max(size * 2, needed + needed / 4);
    }
    // Without the page list (wine has none): the bytes committed to this process alone, else the
    // whole working set, shared pages too.
    PROCESS_MEMORY_COUNTERS_EX counters {};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
            sizeof counters))
        return -1;
    // Both values are returned in KiB; -1 means this query failed too.
    return static_cast<long long>((counters.PrivateUsage ? counters.PrivateUsage : counters.WorkingSetSize) / 1024);
}

SystemVersion system_version()
{
    SystemVersion version;
    // GetVersionEx answers what the program's manifest claims; ntdll tells the truth.
    using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
    // ntdll is loaded in every process, so GetModuleHandleW suffices; RtlGetVersion is found by
    // name and returns 0 on success.
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    auto get_version = ntdll
        ? reinterpret_cast<RtlGetVersionFunction>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
        : nullptr;
    OSVERSIONINFOW info {};
    info.dwOSVersionInfoSize = sizeof info;
    // If it cannot be called or fails, version comes back with known unset.
    if (!get_version || get_version(&info) != 0)
        return version;
    version.known = true;
    version.major = static_cast<int>(info.dwMajorVersion);
    version.minor = static_cast<int>(info.dwMinorVersion);
    version.build = static_cast<int>(info.dwBuildNumber);
    // Version 10.0, for example, gives Windows 10/Server 2016.
    version.name = "Windows " + version_name(version.major, version.minor);
    version.is_64bit = sizeof(void*) == 8; // a 64-bit program runs only on a 64-bit system
    return version;
}

void read_resolver_configuration(std::string_view, NetworkParameters&)
{
    // The resolver's settings come from the IP helper; there is no configuration text to read.
}

NetworkParameters network_parameters()
{
    NetworkParameters parameters;
    ULONG size = 0;
    // The first call with no buffer should report ERROR_BUFFER_OVERFLOW and the size; otherwise
    // only the computer name is filled in.
    if (GetNetworkParams(nullptr, &size) != ERROR_BUFFER_OVERFLOW || size == 0) {
        wchar_t name[MAX_COMPUTERNAME_LENGTH + 1];
        DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
        if (GetComputerNameW(name, &length))
            parameters.host_name = from_wide(std::wstring_view(name, length));
        return parameters;
    }
    auto buffer = std::make_unique<unsigned char[]>(size);
    auto* info = reinterpret_cast<FIXED_INFO*>(buffer.get());
    if (GetNetworkParams(info, &size) != ERROR_SUCCESS)
        return parameters;
    parameters.host_name = info->HostName;
    parameters.domain = info->DomainName;
    // DNS servers form a linked list starting with the entry inside FIXED_INFO; empty entries are
    // skipped.
    for (const IP_ADDR_STRING* server = &info->DnsServerList; server; server = server->Next)
        if (server->IpAddress.String[0])
            parameters.dns_servers.emplace_back(server->IpAddress.String);
    return parameters;
}

std::vector<NetworkAdapter> network_adapters()
{
    std::vector<NetworkAdapter> adapters;
    std::unique_ptr<unsigned char[]> buffer = adapter_list();
    if (!buffer)
        return adapters;
    for (auto* entry = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.get()); entry; entry = entry->Next) {
        if (entry->IfType == IF_TYPE_SOFTWARE_LOOPBACK)
            continue;
        NetworkAdapter adapter;
        adapter.name = entry->AdapterName ? entry->AdapterName : "";
        adapter.index = entry->IfIndex;
        adapter.type = static_cast<int>(entry->IfType);
        adapter.hardware_address.assign(entry->PhysicalAddress, entry->PhysicalAddress + entry->PhysicalAddressLength);
        // Only the first IPv4 unicast address is kept, with its mask built from the on-link prefix
        // length; IPv6 addresses are passed over.
        for (auto* unicast = entry->FirstUnicastAddress; unicast; unicast = unicast->Next) {
            if (unicast->Address.lpSockaddr && unicast->Address.lpSockaddr->sa_family == AF_INET) {
                adapter.ip_address = dotted(unicast->Address.lpSockaddr);
                adapter.netmask = mask_of_length(unicast->OnLinkPrefixLength);
                break;
            }
        }
        // Likewise only the first IPv4 gateway is kept.
        for (auto* gateway = entry->FirstGatewayAddress; gateway; gateway = gateway->Next) {
            if (gateway->Address.lpSockaddr && gateway->Address.lpSockaddr->sa_family == AF_INET) {
                adapter.gateway = dotted(gateway->Address.lpSockaddr);
                break;
            }
        }
        adapters.push_back(std::move(adapter));
    }
    // Sorting by interface index makes the order independent of how the IP helper lists adapters.
    std::sort(adapters.begin(), adapters.end(),
        [](const NetworkAdapter& a, const NetworkAdapter& b) { return a.index < b.index; });
    return adapters;
}

bool network_present()
{
    std::unique_ptr<unsigned char[]> buffer = adapter_list();
    if (!buffer)
        return false;
    // True as soon as one non-loopback adapter is operationally up.
    for (auto* entry = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.get()); entry; entry = entry->Next)
        if (entry->IfType != IF_TYPE_SOFTWARE_LOOPBACK && entry->OperStatus == IfOperStatusUp)
            return true;
    return false;
}

bool new_guid(unsigned char bytes[16])
{
    GUID guid {};
    if (CoCreateGuid(&guid) != S_OK)
        return false;
    // In the order the text shows them: the first three fields big-endian.
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(guid.Data1 >> (24 - 8 * i));
    bytes[4] = static_cast<unsigned char>(guid.Data2 >> 8);
    bytes[5] = static_cast<unsigned char>(guid.Data2);
    bytes[6] = static_cast<unsigned char>(guid.Data3 >> 8);
    bytes[7] = static_cast<unsigned char>(guid.Data3);
    // Data4 is already a byte array and is copied as is; with Data1 0x11223344, bytes 0 to 3 are
    // 11 22 33 44.
    std::memcpy(bytes + 8, guid.Data4, 8);
    return true;
}

} // namespace kesta::platform

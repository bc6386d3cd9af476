// TCP client connections on Windows: Winsock 2, started once for the process, with
// non-blocking sockets waited on by select (which, unlike WSAPoll on older systems, reports a
// refused connection).
#include "platform/net.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <cstdint>

namespace kesta::platform {

namespace {

    bool winsock_ready()
    {
        // Winsock is started on the first call only and the result is cached, so a failed start is
        // never retried.
        static const bool ready = [] {
            WSADATA data;
            return WSAStartup(MAKEWORD(2, 2), &data) == 0;
        }();
        return ready;
    }

    // Connection keeps its socket as an integer; this casts it back to Winsock's SOCKET.
    SOCKET handle_of(std::intptr_t socket) { return static_cast<SOCKET>(socket); }

    // Waits until `socket` can be written (or `reading`: read) or `timeout_ms` has passed. 1 ready
    // (errors show as readiness; the next call reports them), 0 timed out, -1 failed.
    int wait_for(SOCKET socket, bool reading, int timeout_ms)
    {
        // The socket goes in the exception set too, where select reports a failed non-blocking
        // connect.
        fd_set ready, failed;
        FD_ZERO(&ready);
        FD_ZERO(&failed);
        FD_SET(socket, &ready);
        FD_SET(socket, &failed);
        // timeout_ms is split into seconds and microseconds: 2500 becomes 2 seconds and 500000
        // microseconds. Winsock ignores select's first argument, hence 0.
        timeval limit { timeout_ms / 1000, (timeout_ms % 1000) * 1000 };
        int n = select(0, reading ? &ready : nullptr, reading ? nullptr : &ready, &failed, &limit);
        if (n > 0)
            return 1;
        return n == 0 ? 0 : -1;
    }

    // Connects a non-blocking socket, waiting at most `timeout_ms`. 0, or the error number
    // (WSAETIMEDOUT when the time ran out).
    int connect_within(SOCKET socket, const sockaddr* address, int length, int timeout_ms)
    {
        // A non-blocking connect normally fails at once with WSAEWOULDBLOCK; an immediate success
        // or any other error is returned directly.
        if (connect(socket, address, length) == 0)
            return 0;
        int error = WSAGetLastError();
        if (error != WSAEWOULDBLOCK && error != WSAEINPROGRESS)
            return error;
        int ready = wait_for(socket, false, timeout_ms);
        if (ready == 0)
            return WSAETIMEDOUT;
        if (ready < 0)
            return WSAGetLastError();
        // Writability alone does not say whether the connect succeeded, so SO_ERROR is read: 0 for
        // connected, else the reason it failed.
        int result = 0;
        int size = sizeof result;
        if (getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&result), &size) != 0)
            return WSAGetLastError();
        return result;
    }

    // Errors meaning the connection was ended; send_all and receive report them as
    // Transfer::Closed rather than Failed.
    bool is_reset(int error) { return error == WSAECONNRESET || error == WSAECONNABORTED || error == WSAESHUTDOWN; }

} // namespace

Connection::~Connection()
{
    if (handle_of(m_socket) != INVALID_SOCKET)
        closesocket(handle_of(m_socket));
}

ConnectStatus Connection::open(const std::string& host, const std::string& service, int timeout_ms,
    std::unique_ptr<Connection>& connection, int& error)
{
    if (!winsock_ready()) {
        error = WSASYSNOTREADY;
        return ConnectStatus::SocketFailed;
    }
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* addresses = nullptr;
    // AF_UNSPEC lets the resolver return IPv4 and IPv6 addresses; getaddrinfo's own code is passed
    // back with ResolveFailed.
    int resolved = getaddrinfo(host.c_str(), service.c_str(), &hints, &addresses);
    if (resolved != 0) {
        error = resolved;
        return ConnectStatus::ResolveFailed;
    }
    bool had_socket = false;
    int socket_error = 0;
    // Addresses are tried in the order returned, each with its own full timeout, so the total wait
    // can reach timeout_ms times the number of addresses.
    for (addrinfo* address = addresses; address; address = address->ai_next) {
        SOCKET s = WSASocketW(address->ai_family, address->ai_socktype, address->ai_protocol, nullptr, 0,
            WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT); // children never hold the connection
        if (s == INVALID_SOCKET) {
            socket_error = WSAGetLastError(); // an address family this system lacks: the next may do
            continue;
        }
        had_socket = true;
        u_long nonblocking = 1;
        if (ioctlsocket(s, FIONBIO, &nonblocking) == 0
            && connect_within(s, address->ai_addr, static_cast<int>(address->ai_addrlen), timeout_ms) == 0) {
            freeaddrinfo(addresses);
            connection.reset(new Connection(static_cast<std::intptr_t>(s)));
            return ConnectStatus::Connected;
        }
        closesocket(s);
    }
    freeaddrinfo(addresses);
    // With no socket ever created, the last creation error is reported; otherwise Unreachable
    // comes with error 0 and the per-address connect errors are not kept.
    if (!had_socket) {
        error = socket_error;
        return ConnectStatus::SocketFailed;
    }
    error = 0;
    return ConnectStatus::Unreachable;
}

Transfer Connection::send_all(std::string_view bytes, int timeout_ms, int& error)
{
    SOCKET s = handle_of(m_socket);
    while (!bytes.empty()) {
        // Each send is capped at 1 MiB so the length fits send's int parameter.
        int piece = bytes.size() > 0x100000 ? 0x100000 : static_cast<int>(bytes.size());
        int n = send(s, bytes.data(), piece, 0);
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
            continue;
        }
        int failure = WSAGetLastError();
        if (n < 0 && failure != WSAEWOULDBLOCK) {
            error = failure;
            return is_reset(failure) ? Transfer::Closed : Transfer::Failed;
        }
        // timeout_ms applies to each wait for writability separately, not to the whole transfer.
        int ready = wait_for(s, false, timeout_ms);
        if (ready == 0)
            return Transfer::TimedOut;
        if (ready < 0) {
            error = WSAGetLastError();
            return Transfer::Failed;
        }
    }
    return Transfer::Done;
}

Transfer Connection::receive(std::string& out, size_t max, int idle_ms, int& error)
{
    SOCKET s = handle_of(m_socket);
    // At most 1 MiB is read per call, appended to out rather than replacing it.
    if (max > 0x100000)
        max = 0x100000;
    for (;;) {
        int ready = wait_for(s, true, idle_ms);
        if (ready == 0)
            return Transfer::TimedOut;
        if (ready < 0) {
            error = WSAGetLastError();
            return Transfer::Failed;
        }
        size_t start = out.size();
        out.resize(start + max);
        int n = recv(s, out.data() + start, static_cast<int>(max), 0);
        // out is grown for the read, then shrunk to what recv delivered, so on close or failure it
        // returns to its earlier length.
        out.resize(start + (n > 0 ? static_cast<size_t>(n) : 0));
        if (n > 0)
            return Transfer::Done;
        if (n == 0)
            return Transfer::Closed;
        int failure = WSAGetLastError();
        // A spurious readiness or an interrupted call goes back to waiting.
        if (failure == WSAEWOULDBLOCK || failure == WSAEINTR)
            continue;
        error = failure;
        return is_reset(failure) ? Transfer::Closed : Transfer::Failed;
    }
}

} // namespace kesta::platform

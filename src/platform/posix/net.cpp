/*
 * Opens TCP client connections and moves bytes over them with per-call timeouts, using
 * non-blocking sockets and poll. Connection::open resolves the host and tries each address in
 * order with a bounded connect. It hands back a Connection that owns the first socket to connect.
 * send_all and receive poll whenever the socket would block, and report a Transfer status with any
 * errno in `error`. The destructor closes the socket.
 */
#include "platform/net.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

namespace kesta::platform {

namespace {

    std::int64_t now_ms()
    {
        timespec ts {};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        // The monotonic clock, so changes to the wall clock do not stretch or cut a wait.
        return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    }

    // Waits until `socket` is ready for `events` or `timeout_ms` has passed, across signals.
    // 1 ready, 0 timed out, -1 failed (errno set).
    int wait_for(int socket, short events, int timeout_ms)
    {
        // The deadline is fixed once, so retries after EINTR wait only for the time left. For
        // example, a 500 ms wait interrupted at 200 ms polls for 300 ms more. A negative timeout
        // acts as zero, not as poll's infinite wait.
        std::int64_t deadline = now_ms() + timeout_ms;
        for (;;) {
            pollfd entry { socket, events, 0 };
            std::int64_t left = deadline - now_ms();
            if (left < 0)
                left = 0;
            int n = poll(&entry, 1, static_cast<int>(left));
            if (n > 0)
                return 1; // errors and hang-ups show as readiness; the next call reports them
            if (n == 0)
                return 0;
            if (errno != EINTR)
                return -1;
        }
    }

    // Connects a non-blocking socket, waiting at most `timeout_ms`. 0, or the error number
    // (ETIMEDOUT when the time ran out).
    int connect_within(int socket, const sockaddr* address, socklen_t length, int timeout_ms)
    {
        if (connect(socket, address, length) == 0)
            return 0;
        // EINTR is treated like EINPROGRESS, since the connection attempt goes on in the
        // background.
        if (errno != EINPROGRESS && errno != EINTR)
            return errno;
        int ready = wait_for(socket, POLLOUT, timeout_ms);
        if (ready == 0)
            return ETIMEDOUT;
        if (ready < 0)
            return errno;
        int error = 0;
        socklen_t size = sizeof error;
        // SO_ERROR gives the outcome of the background connect; 0 means connected.
        if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
            return errno;
        return error;
    }

} // namespace

Connection::~Connection()
{
    if (m_socket >= 0)
        close(m_socket);
}

ConnectStatus Connection::open(const std::string& host, const std::string& service, int timeout_ms,
                               std::unique_ptr<Connection>& connection, int& error)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* addresses = nullptr;
    int resolved = getaddrinfo(host.c_str(), service.c_str(), &hints, &addresses);
    if (resolved != 0) {
        // This is a getaddrinfo code, not an errno value.
        error = resolved;
        return ConnectStatus::ResolveFailed;
    }
    bool had_socket = false;
    int socket_error = 0;
    // Each address gets the full timeout, so the total wait can reach the number of addresses
    // times timeout_ms.
    for (addrinfo* address = addresses; address; address = address->ai_next) {
        int fd = socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                        address->ai_protocol);
        if (fd < 0) {
            socket_error = errno; // an address family this system lacks: the next address may do
            continue;
        }
        had_socket = true;
        if (connect_within(fd, address->ai_addr, address->ai_addrlen, timeout_ms) == 0) {
            freeaddrinfo(addresses);
            connection.reset(new Connection(fd));
            return ConnectStatus::Connected;
        }
        close(fd);
    }
    freeaddrinfo(addresses);
    // SocketFailed is used only when no socket could be made at all, with the last errno.
    // Unreachable means sockets were made but none connected; the individual connect errors are
    // dropped and `error` is 0.
    if (!had_socket) {
        error = socket_error;
        return ConnectStatus::SocketFailed;
    }
    error = 0;
    return ConnectStatus::Unreachable;
}

Transfer Connection::send_all(std::string_view bytes, int timeout_ms, int& error)
{
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes a closed peer give EPIPE instead of raising SIGPIPE.
        ssize_t n = send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            error = errno;
            return errno == EPIPE || errno == ECONNRESET ? Transfer::Closed : Transfer::Failed;
        }
        // The timeout applies to each wait, not to the whole send. On TimedOut, part of the data
        // may already be sent and `error` is untouched.
        int ready = wait_for(m_socket, POLLOUT, timeout_ms);
        if (ready == 0)
            return Transfer::TimedOut;
        if (ready < 0) {
            error = errno;
            return Transfer::Failed;
        }
    }
    return Transfer::Done;
}

Transfer Connection::receive(std::string& out, size_t max, int idle_ms, int& error)
{
    for (;;) {
        int ready = wait_for(m_socket, POLLIN, idle_ms);
        if (ready == 0)
            return Transfer::TimedOut;
        if (ready < 0) {
            error = errno;
            return Transfer::Failed;
        }
        size_t start = out.size();
        out.resize(start + max);
        ssize_t n = recv(m_socket, out.data() + start, max, 0);
        // Shrinks `out` back so it holds only the bytes received, even when recv failed.
        out.resize(start + (n > 0 ? static_cast<size_t>(n) : 0));
        if (n > 0)
            return Transfer::Done;
        if (n == 0)
            return Transfer::Closed;
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
            continue;
        error = errno;
        return errno == ECONNRESET ? Transfer::Closed : Transfer::Failed;
    }
}

} // namespace kesta::platform

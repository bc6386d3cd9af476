#pragma once
// TCP client connections: name resolution, connecting, sending and receiving, each wait bounded
// by a time limit so that a silent peer never holds the caller forever.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kesta::platform {

enum class ConnectStatus {
    Connected,
    ResolveFailed, // error: the resolver's own code
    SocketFailed, // no address gave a socket; error: the system's error number
    Unreachable, // every address refused, failed or took longer than the time limit
};

enum class Transfer {
    Done, // bytes sent or received
    Closed, // the peer closed its side; nothing more will come
    TimedOut, // nothing could be sent or received within the time limit
    Failed, // error: the system's error number
};

// One connected stream socket; closed when dropped.
class Connection {
public:
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Resolves `host` with `service` (a port number or a service name) for TCP over any address
    // family and connects to the first address that answers within `timeout_ms`.
    static ConnectStatus open(const std::string& host, const std::string& service, int timeout_ms,
                              std::unique_ptr<Connection>& connection, int& error);

    // Sends all of `bytes`; each wait for room to send is bounded by `timeout_ms`.
    Transfer send_all(std::string_view bytes, int timeout_ms, int& error);
    // Appends what arrives next (at most `max` bytes) to `out`, waiting at most `idle_ms` for it.
    Transfer receive(std::string& out, size_t max, int idle_ms, int& error);

private:
    explicit Connection(std::intptr_t socket)
        : m_socket(socket)
    {
    }
    std::intptr_t m_socket; // the system's socket handle
};

} // namespace kesta::platform

// UDP sockets: the receiving end of the feed's datagrams and the sending end
// that the traffic-client stand-in uses.
#pragma once
#include "platform/net/socket.h"

#include <cstddef>
#include <span>
#include <string_view>

namespace apx::net {

struct UdpReceived {
    Outcome outcome = Outcome::Failed;
    // The datagram's real length, which may exceed the buffer (the rest is cut off).
    std::size_t length = 0;
    Endpoint sender;
};

class UdpReceiver {
public:
    // A new IPv4 UDP socket; false with the last error set.
    bool open();
    // loopbackOnly: 127.0.0.1, else every local address; port 0 takes any free port.
    bool bind(uint16_t port, bool loopbackOnly);
    uint16_t localPort() const { return boundPort(socket_); }
    // noTimeout (the start value) waits for a datagram without end.
    void setReceiveTimeout(Milliseconds timeout) { timeout_ = timeout; }
    // One datagram; Closed when the socket was closed, before or during the wait.
    UdpReceived receive(std::span<char> buffer);
    bool isOpen() const { return socket_.isOpen(); }
    // Ends a receive blocked in another thread.
    void close() { socket_.close(); }

private:
    Socket socket_;
    std::atomic<Milliseconds> timeout_{noTimeout};
};

class UdpSender {
public:
    bool open();
    // The whole text as one datagram; false with the last error set.
    bool sendTo(const Endpoint& to, std::string_view datagram);
    // The port the first send bound the socket to.
    uint16_t localPort() const { return boundPort(socket_); }
    void close() { socket_.close(); }

private:
    Socket socket_;
};

} // namespace apx::net

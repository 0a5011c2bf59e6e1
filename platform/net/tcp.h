// TCP on the loopback address: the program's listening server and its one
// client connection, and the connecting end that the traffic-client stand-in uses.
#pragma once
#include "platform/net/socket.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace apx::net {

struct TcpReceived {
    Outcome outcome = Outcome::Failed;
    std::size_t length = 0;
};

class TcpConnection {
public:
    // Connects to a port of the loopback address; false with the last error set.
    bool connect(uint16_t port);
    bool setNoDelay();
    // Sends the whole text, however many calls it takes. A peer that went away is an
    // error (false, last error set), never a signal that ends the process.
    bool send(std::string_view text);
    // What has arrived, at most the buffer's size; Closed when the peer ended the
    // connection or the socket was closed.
    TcpReceived receive(std::span<char> buffer, Milliseconds timeout = noTimeout);
    // Whether the peer closes or resets the connection within the time (or the socket is closed);
    // false at once when data arrives, which stays there to be read.
    bool peerGone(Milliseconds within = Milliseconds(0));
    bool isOpen() const { return socket_.isOpen(); }
    // Ends a receive blocked in another thread.
    void close() { socket_.close(); }

private:
    friend class TcpListener;
    Socket socket_;
};

// The step of the server start that failed, with the error code.
enum class ListenStep { Resolve, Socket, Blocking, ReuseAddress, Bind, Listen };
struct ListenFailure {
    ListenStep step;
    int error;
};

class TcpListener {
public:
    // Listens on the loopback address only. The port text must be a decimal port
    // number (0 takes any free port), else the Resolve step fails.
    std::optional<ListenFailure> open(std::string_view portText);
    uint16_t localPort() const { return boundPort(socket_); }
    // Waits for one client and hands its connection over; false (last error set) when the
    // listener was closed, the timeout passed or the accept failed.
    bool accept(TcpConnection& client, Milliseconds timeout = noTimeout);
    bool isOpen() const { return socket_.isOpen(); }
    // Ends an accept blocked in another thread.
    void close() { socket_.close(); }

private:
    Socket socket_;
};

} // namespace apx::net

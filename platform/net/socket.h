// One socket descriptor that any thread may close while another thread is
// blocked on it: the close shuts the socket down, which ends the blocked call
// at once, and the descriptor itself is released only when no call uses it
// any more, so that it can never be reused under a running call.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace apx::net {

using Milliseconds = std::chrono::milliseconds;
inline constexpr Milliseconds noTimeout{-1};

// How a receive or accept ended.
enum class Outcome { Data, TimedOut, Closed, Failed };

// An IPv4 address in dotted form and a port.
struct Endpoint {
    std::string address;
    uint16_t port = 0;
};

class Socket {
public:
    struct Descriptor {
        explicit Descriptor(int fd_) : fd(fd_) {}
        ~Descriptor();
        Descriptor(const Descriptor&) = delete;
        Descriptor& operator=(const Descriptor&) = delete;
        const int fd;
        std::atomic<bool> shutDown{false};
    };
    using Use = std::shared_ptr<Descriptor>;

    Socket() = default;
    ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // Creates a new socket of this kind, closing any earlier one; false with the last error set.
    bool create(int type);
    // Takes over a descriptor that a call returned (accept).
    void adopt(int fd);
    // Holds the descriptor open for one call; empty when the socket is closed.
    Use use() const;
    bool isOpen() const;
    // Safe from any thread and any number of times.
    void close();

private:
    mutable std::mutex mutex_;
    Use descriptor_;
};

// Sets the last error of a call that a close ended.
Outcome closedOutcome();

// Waits until the descriptor can be read (or accepted on), the timeout passed
// (noTimeout waits without end) or the socket was shut down.
Outcome waitReadable(const Socket::Descriptor& descriptor, Milliseconds timeout);

// The local port the socket is bound to, 0 when it is not bound.
uint16_t boundPort(const Socket& socket);

} // namespace apx::net

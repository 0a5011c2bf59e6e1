/*
 * Shares one descriptor between the socket and the calls running on it. A call takes a Use for its
 * duration; close() gives up the socket's own reference, and whoever drops the last one releases
 * the descriptor. The mutex guards the pointer only and is not held during a blocking call.
 */
#include "platform/net/socket.h"

#include "platform/net/socket_error.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace apx::net {

Socket::Descriptor::~Descriptor() { ::close(fd); }

Socket::~Socket() { close(); }

bool Socket::create(int type)
{
    close();
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        setLastErrorFromErrno();
        return false;
    }
    adopt(fd);
    return true;
}

void Socket::adopt(int fd)
{
    auto fresh = std::make_shared<Descriptor>(fd);
    std::lock_guard lock(mutex_);
    descriptor_ = std::move(fresh);
}

Socket::Use Socket::use() const
{
    std::lock_guard lock(mutex_);
    return descriptor_;
}

bool Socket::isOpen() const
{
    std::lock_guard lock(mutex_);
    return descriptor_ != nullptr;
}

void Socket::close()
{
    Use old;
    {
        std::lock_guard lock(mutex_);
        // Moving leaves the member null, so of several threads closing at once just one gets the
        // descriptor and the others return.
        old = std::move(descriptor_);
    }
    if (!old)
        return;
    // Set before the shutdown, so that a waiter woken by it sees the flag and reports Closed
    // instead of Data.
    old->shutDown = true;
    // Closing alone does not wake a call blocked on the socket; shutting it down does
    // (an unconnected UDP socket reports ENOTCONN here, but is woken all the same).
    ::shutdown(old->fd, SHUT_RDWR);
}

Outcome closedOutcome()
{
    setLastError(errorInterrupted);
    return Outcome::Closed;
}

Outcome waitReadable(const Socket::Descriptor& descriptor, Milliseconds timeout)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (descriptor.shutDown)
            return closedOutcome();
        int wait = -1;
        if (timeout >= Milliseconds(0)) {
            // Rounded up, so that the last 0.3 ms wait as 1 ms instead of spinning with zero
            // waits.
            const auto left = std::chrono::ceil<Milliseconds>(deadline - Clock::now());
            wait = static_cast<int>(std::max<Milliseconds::rep>(left.count(), 0));
        }
        pollfd entry{descriptor.fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, wait);
        // A hang-up or a socket error also makes poll report ready, so Data promises no bytes: the
        // following read or accept tells.
        if (ready > 0)
            return descriptor.shutDown ? closedOutcome() : Outcome::Data;
        if (ready == 0) {
            setLastError(errorTimedOut);
            return Outcome::TimedOut;
        }
        // After a signal the loop waits again, but only for what is left until the fixed deadline.
        if (errno != EINTR) {
            setLastErrorFromErrno();
            return Outcome::Failed;
        }
    }
}

uint16_t boundPort(const Socket& socket)
{
    const Socket::Use descriptor = socket.use();
    if (!descriptor)
        return 0;
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(descriptor->fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

} // namespace apx::net

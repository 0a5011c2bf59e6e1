/*
 * Connects, listens and transfers over TCP on the loopback address. Each operation takes a Use of
 * its socket first and keeps to that descriptor until it returns, so another thread's close ends
 * the operation without the descriptor number being reused under it. Receives and accepts first
 * wait in waitReadable, which applies the timeout and notices the close. The reason for a failure
 * is left in the calling thread's last error.
 */
#include "platform/net/tcp.h"

#include "platform/net/socket_error.h"

#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace apx::net {

namespace {
sockaddr_in loopbackAddress(uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

std::optional<uint16_t> parsePort(std::string_view text)
{
    unsigned value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The range is checked before the cast, which would turn 65536 into 0. Port 0 itself passes;
    // bind then picks a free port, which boundPort can report.
    if (text.empty() || error != std::errc() || stop != end || value > 65535)
        return std::nullopt;
    return static_cast<uint16_t>(value);
}

bool makeBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    // The other flags are kept. A failed read gives -1, which must not be written back as flags.
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

bool setIntOption(int fd, int level, int name)
{
    const int on = 1; // Linux wants an int here, a single byte is refused
    return ::setsockopt(fd, level, name, &on, sizeof on) == 0;
}

const sockaddr* asAddress(const sockaddr_in& address) { return reinterpret_cast<const sockaddr*>(&address); }
} // namespace

bool TcpConnection::connect(uint16_t port)
{
    if (!socket_.create(SOCK_STREAM))
        return false;
    // Another thread may close the socket right after its creation, so this can be empty; that
    // case has no errno and gets its own code below.
    const Socket::Use descriptor = socket_.use();
    const sockaddr_in address = loopbackAddress(port);
    if (!descriptor || ::connect(descriptor->fd, asAddress(address), sizeof address) != 0) {
        // The error is recorded before close(), whose system calls could overwrite errno.
        if (descriptor)
            setLastErrorFromErrno();
        else
            setLastError(errorNotSocket);
        socket_.close();
        return false;
    }
    return true;
}

bool TcpConnection::setNoDelay()
{
    const Socket::Use descriptor = socket_.use();
    if (!descriptor) {
        setLastError(errorNotSocket);
        return false;
    }
    if (!setIntOption(descriptor->fd, IPPROTO_TCP, TCP_NODELAY)) {
        setLastErrorFromErrno();
        return false;
    }
    return true;
}

bool TcpConnection::send(std::string_view text)
{
    const Socket::Use descriptor = socket_.use();
    if (!descriptor) {
        setLastError(errorNotSocket);
        return false;
    }
    // A send may take only part of the text: if 600 of 1000 bytes go, the loop continues with the
    // last 400. Empty text succeeds without a call.
    while (!text.empty()) {
        // MSG_NOSIGNAL makes writing to a departed peer fail with EPIPE; otherwise SIGPIPE would
        // by default end the process.
        const ssize_t sent = ::send(descriptor->fd, text.data(), text.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        // Earlier parts of the text may already have been sent when this fails.
        if (sent < 0) {
            setLastErrorFromErrno();
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

TcpReceived TcpConnection::receive(std::span<char> buffer, Milliseconds timeout)
{
    const Socket::Use descriptor = socket_.use();
    if (!descriptor)
        return {closedOutcome(), 0};
    for (;;) {
        const Outcome ready = waitReadable(*descriptor, timeout);
        if (ready != Outcome::Data)
            return {ready, 0};
        // Readiness can be gone again by now. Not waiting here gives EAGAIN and returns to the
        // wait above, instead of blocking where no timeout applies.
        const ssize_t length = ::recv(descriptor->fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (length > 0)
            return {Outcome::Data, static_cast<std::size_t>(length)};
        // Zero means that the peer ended its side, and it is reported like a close of our own. The
        // buffer must not be empty, as a zero-length read would look the same.
        if (length == 0 || descriptor->shutDown)
            return {closedOutcome(), 0};
        if (errno != EAGAIN && errno != EINTR) {
            setLastErrorFromErrno();
            return {Outcome::Failed, 0};
        }
    }
}

bool TcpConnection::peerGone(Milliseconds within)
{
    const Socket::Use descriptor = socket_.use();
    if (!descriptor)
        return true;
    const Outcome ready = waitReadable(*descriptor, within);
    // A timeout means a quiet peer that is still there; a local close or a failed wait counts as
    // gone.
    if (ready != Outcome::Data)
        return ready != Outcome::TimedOut;
    for (;;) {
        char byte = 0;
        // Peeking leaves the byte for the next receive. While unread data waits, the peer counts
        // as present even if it has already ended its side.
        const ssize_t length = ::recv(descriptor->fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (length > 0)
            return false;
        if (length < 0 && errno == EINTR)
            continue;
        if (length < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return false;
        if (length < 0)
            setLastErrorFromErrno();
        return true;
    }
}

// An empty result is success; otherwise it names the first step that failed, with its code.
std::optional<ListenFailure> TcpListener::open(std::string_view portText)
{
    const auto port = parsePort(portText);
    if (!port)
        return ListenFailure{ListenStep::Resolve, errorInvalidArgument};
    if (!socket_.create(SOCK_STREAM))
        return ListenFailure{ListenStep::Socket, lastError()};
    const Socket::Use descriptor = socket_.use();
    const int fd = descriptor->fd;
    const sockaddr_in address = loopbackAddress(*port);
    std::optional<ListenStep> failed;
    // The order matters: address reuse takes effect at bind, so it must be set before. The chain
    // stops at the first failure, so errno still belongs to that step when it is read below, ahead
    // of the close.
    if (!makeBlocking(fd))
        failed = ListenStep::Blocking;
    else if (!setIntOption(fd, SOL_SOCKET, SO_REUSEADDR))
        failed = ListenStep::ReuseAddress;
    else if (::bind(fd, asAddress(address), sizeof address) != 0)
        failed = ListenStep::Bind;
    else if (::listen(fd, SOMAXCONN) != 0)
        failed = ListenStep::Listen;
    if (!failed)
        return std::nullopt;
    const int error = setLastErrorFromErrno();
    socket_.close();
    return ListenFailure{*failed, error};
}

bool TcpListener::accept(TcpConnection& client, Milliseconds timeout)
{
    const Socket::Use descriptor = socket_.use();
    if (!descriptor) {
        closedOutcome();
        return false;
    }
    for (;;) {
        // Timeout, close and failure all give false; the last error tells them apart.
        if (waitReadable(*descriptor, timeout) != Outcome::Data)
            return false;
        // Should the client have gone again since the wait, the close still wakes this call.
        const int fd = ::accept4(descriptor->fd, nullptr, nullptr, SOCK_CLOEXEC);
        // Checked before the result is used: a client accepted while the listener was being closed
        // is dropped, not handed out.
        if (descriptor->shutDown) {
            if (fd >= 0)
                ::close(fd);
            closedOutcome();
            return false;
        }
        if (fd >= 0) {
            client.socket_.adopt(fd);
            return true;
        }
        // ECONNABORTED means that one client left before it was accepted, which is no reason to
        // stop listening, so the loop waits for the next.
        if (errno != EAGAIN && errno != EINTR && errno != ECONNABORTED) {
            setLastErrorFromErrno();
            return false;
        }
    }
}

} // namespace apx::net

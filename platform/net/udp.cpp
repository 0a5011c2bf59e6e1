/*
 * Moves IPv4 datagrams through a socket that another thread may close meanwhile. Each call first
 * takes a Use of the descriptor and reports a closed socket if there is none. A receiver is
 * opened, then bound, then read in a loop of waiting and non-blocking reads; a sender only needs
 * opening, since its first send binds it.
 */
#include "platform/net/udp.h"

#include "platform/net/address.h"
#include "platform/net/socket_error.h"

#include <arpa/inet.h>
#include <cerrno>
#include <sys/socket.h>

namespace apx::net {

bool UdpReceiver::open() { return socket_.create(SOCK_DGRAM); }

bool UdpReceiver::bind(uint16_t port, bool loopbackOnly)
{
    const Socket::Use descriptor = socket_.use();
    if (!descriptor) {
        setLastError(errorNotSocket);
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(loopbackOnly ? INADDR_LOOPBACK : INADDR_ANY);
    if (::bind(descriptor->fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        setLastErrorFromErrno();
        return false;
    }
    return true;
}

UdpReceived UdpReceiver::receive(std::span<char> buffer)
{
    const Socket::Use descriptor = socket_.use();
    if (!descriptor)
        return {closedOutcome(), 0, {}};
    for (;;) {
        // The timeout is read afresh each round, so a changed value counts from the next wait and
        // a repeated wait starts its time again.
        const Outcome ready = waitReadable(*descriptor, timeout_.load());
        if (ready != Outcome::Data)
            return {ready, 0, {}};
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        // MSG_TRUNC: report the real length of an oversize datagram instead of hiding the cut.
        const ssize_t length = ::recvfrom(descriptor->fd, buffer.data(), buffer.size(), MSG_TRUNC | MSG_DONTWAIT,
                                          reinterpret_cast<sockaddr*>(&from), &fromLength);
        // Checked before the length, because a read on a shut-down socket can return 0, which
        // would pass for an empty datagram.
        if (descriptor->shutDown)
            return {closedOutcome(), 0, {}};
        // Zero is a valid length. A 2000-byte datagram in a 1500-byte buffer gives 2000, so
        // callers must cap the length before they read the buffer.
        if (length >= 0)
            return {Outcome::Data, static_cast<std::size_t>(length), toEndpoint(from)};
        // The datagram can vanish between the wait and the read, which then gives EAGAIN: wait
        // again.
        if (errno != EAGAIN && errno != EINTR) {
            setLastErrorFromErrno();
            return {Outcome::Failed, 0, {}};
        }
    }
}

bool UdpSender::open() { return socket_.create(SOCK_DGRAM); }

bool UdpSender::sendTo(const Endpoint& to, std::string_view datagram)
{
    const Socket::Use descriptor = socket_.use();
    if (!descriptor) {
        setLastError(errorNotSocket);
        return false;
    }
    const auto address = toSocketAddress(to);
    if (!address) {
        setLastError(errorInvalidArgument);
        return false;
    }
    for (;;) {
        const ssize_t sent = ::sendto(descriptor->fd, datagram.data(), datagram.size(), MSG_NOSIGNAL,
                                      reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
        if (sent >= 0)
            return true;
        // An interrupted send has sent nothing, so repeating it makes no duplicate.
        if (errno != EINTR) {
            setLastErrorFromErrno();
            return false;
        }
    }
}

} // namespace apx::net

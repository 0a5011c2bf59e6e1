/*
 * Converts between dotted IPv4 text with a host-order port and the socket structure, which holds
 * both in network byte order.
 */
#include "platform/net/address.h"

#include <arpa/inet.h>

namespace apx::net {

std::optional<sockaddr_in> toSocketAddress(const Endpoint& endpoint)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(endpoint.port);
    // Malformed text gives 0 rather than -1, so 1 alone means success.
    if (::inet_pton(AF_INET, endpoint.address.c_str(), &address.sin_addr) != 1)
        return std::nullopt;
    return address;
}

Endpoint toEndpoint(const sockaddr_in& address)
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return {text, ntohs(address.sin_port)};
}

} // namespace apx::net

// IPv4 socket addresses from and to endpoints.
#pragma once
#include "platform/net/socket.h"

#include <netinet/in.h>
#include <optional>

namespace apx::net {

// Empty when the address is not a dotted IPv4 address.
std::optional<sockaddr_in> toSocketAddress(const Endpoint& endpoint);
Endpoint toEndpoint(const sockaddr_in& address);

} // namespace apx::net

// Weather datagrams to the weather port.
#pragma once
#include "platform/net/socket.h"

#include <atomic>
#include <string>

namespace apx::feed {

// Sends the JSON text at once and then every period seconds, until done or a stop request.
void sendWeather(const std::string& json, double period, const net::Endpoint& to, const std::atomic<bool>& done);

} // namespace apx::feed

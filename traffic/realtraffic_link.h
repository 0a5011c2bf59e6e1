// The TCP link with RealTraffic on this computer: the program's server on the loopback address,
// the version handshake, and the request lines that tell RealTraffic where the user aircraft is
// ("Qs121="), the simulator's clock ("Qs123=") and that the program stops ("exit").
#pragma once
#include "traffic/traffic_services.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace apx {

// How long the handshake waits for the version reply.
inline constexpr int32_t versionReplyTimeoutMs = 5000;

// The listening port while the server is open, else 0.
uint16_t gf_realTrafficServerPort();
// Accepts RealTraffic, blocking until it connects; a connection whose peer has already gone is
// closed and the next one waited for. False at once while linked, and when the server is closed.
bool waitForClient();
// One line to RealTraffic; a failure closes the client socket and clears the link flag.
bool sendDataPacket(std::string_view text);
// RealTraffic's reply: what arrives until it forms a whole JSON value, the connection ends or
// the wait times out; empty on a socket error.
std::string receive();
// Sets the edition and its text from the version reply; throws on a reply that is not JSON.
void lf_readVersionReply(const std::string& reply);
// "Qs121=" with the user aircraft's attitude, altitude, speed and position, and CR LF.
std::string lf_userPositionLine(const UserAircraft& user);

} // namespace apx

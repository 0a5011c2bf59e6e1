/*
 * Each call reads the environment again and takes the variable only if its whole text is a valid
 * port.
 */
#include "platform/net/ports.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace apx::net {

namespace {
uint16_t portFromEnvironment(const char* name, uint16_t fallback)
{
    const char* value = std::getenv(name);
    if (!value)
        return fallback;
    const std::string_view text(value);
    unsigned port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // Parsing stops at the first foreign character, so "49005x" leaves the end short and is
    // refused; "70000" parses but is out of range.
    if (error != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535)
        return fallback;
    return static_cast<uint16_t>(port);
}
} // namespace

uint16_t trafficPort() { return portFromEnvironment("APX_TRAFFIC_PORT", defaultTrafficPort); }
uint16_t weatherPort() { return portFromEnvironment("APX_WEATHER_PORT", defaultWeatherPort); }

} // namespace apx::net

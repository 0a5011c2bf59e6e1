// The feed's fixed UDP ports; APX_TRAFFIC_PORT and APX_WEATHER_PORT move them,
// so that tests can run side by side.
#pragma once
#include <cstdint>

namespace apx::net {

inline constexpr uint16_t defaultTrafficPort = 49005;
inline constexpr uint16_t defaultWeatherPort = 49004;

// The default when the variable is unset or not a port number from 1 to 65535.
uint16_t trafficPort();
uint16_t weatherPort();

} // namespace apx::net

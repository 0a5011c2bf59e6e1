// The weather reader: RealTraffic's weather datagrams ({"QNH": ...}) become the current QNH
// that the motion code uses for altitudes and that the main window shows.
#pragma once
#include "traffic/throttled_log.h"
#include "traffic/udp_reader.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace apx {

inline constexpr int32_t standardQnh = 1013;

// The QNH in hPa the motion uses; published by the weather reader.
extern std::atomic<int32_t> currentQnh;

// What is wrong with a weather datagram: not JSON or no object, no QNH, a QNH out of range, a
// QNH text that is no number.
enum class WeatherFault { None, Unreadable, NoQnh, StrangeQnh, QnhText };
inline constexpr std::size_t weatherFaultKinds = 5;

// What a weather datagram says: the QNH in hPa to publish (inches of mercury x 100 converted),
// none when nothing is to change, and the log line of its fault.
struct WeatherReading {
    std::optional<int32_t> qnh;
    WeatherFault fault = WeatherFault::None;
    std::string complaint;
};

class WeatherReader final : public UdpReader {
public:
    WeatherReader() : UdpReader("QNH Reader", false) {}

    // The last QNH published: 0 at program start, 1013 after every feed reset.
    std::atomic<int32_t> lastQnh{0};

    void handleDatagram(std::string_view datagram) { onDatagram(datagram); }

private:
    void onConnected() override;
    void onDatagram(std::string_view datagram) override;
    void onStopped() override;
    // Each kind of fault is logged at most once a second.
    void logFault(const WeatherReading& reading);

    std::array<ThrottledLog, weatherFaultKinds> faultLogs_;
};

extern WeatherReader weatherReader;

WeatherReading lf_readWeatherDatagram(std::string_view datagram);

} // namespace apx

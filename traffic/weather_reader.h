// The weather reader: RealTraffic's weather datagrams ({"QNH": ...}) become the current QNH
// that the motion code uses for altitudes and that the main window shows.
#pragma once
#include "traffic/udp_reader.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

namespace apx {

inline constexpr int32_t standardQnh = 1013;

// The QNH in hPa the motion uses; published by the weather reader.
extern std::atomic<int32_t> currentQnh;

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
};

extern WeatherReader weatherReader;

// The QNH a weather datagram names in hPa (inches of mercury x 100 converted), or none when the
// datagram is to change nothing; logs what it rejects.
std::optional<int32_t> lf_qnhOfWeatherDatagram(std::string_view datagram);

} // namespace apx

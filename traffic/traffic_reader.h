// The traffic reader: every traffic datagram is split into its fields, parsed and filtered, and
// a line that passes goes to the live-line queue. Its feed state between datagrams is shared
// with the worker under the live-line mutex; the reader watchdog and the feed reset live here.
#pragma once
#include "core/geometry.h"
#include "traffic/udp_reader.h"

#include <atomic>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace apx {

// The traffic reader's state between datagrams. The traffic time itself is g_feedTrafficTime.
struct TrafficFeedState {
    // Under liveLineMutex: callsigns collected while collectCallsigns is set.
    std::set<std::string> callsignsSeen;
    // The fields of the datagram being parsed (reader thread).
    std::vector<std::string_view> tokens;
    // Under liveLineMutex: the centre of the injection range, the park airport's altitude and
    // its position while a park airport is set.
    LatLon referencePosition;
    std::optional<double> groundReference;
    std::optional<LatLon> parkAirportPosition;
    std::atomic<bool> collectCallsigns{false};
};

class TrafficReader final : public UdpReader {
public:
    TrafficReader();

    TrafficFeedState feed;

    void handleDatagram(std::string_view datagram) { onDatagram(datagram); }

private:
    void onConnected() override;
    void onDatagram(std::string_view datagram) override;
    void onStopped() override;
    void processLine(std::string_view datagram);
};

extern TrafficReader trafficReader;

// Worker: the park airport as the traffic filter sees it (position and altitude in feet), none
// while no park airport is set; loading and leaving the park airport set it.
void gf_setTrafficParkAirport(std::optional<LatLon> position, std::optional<double> altitudeFeet);
// Worker: ends the callsign collection and hands over the callsigns seen.
std::set<std::string> gf_takeCallsignsSeen();

} // namespace apx

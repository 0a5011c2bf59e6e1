// One statically parked aircraft waiting for creation: the learned use of a stand that it
// reproduces and how far back in the week that use was found.
#pragma once
#include <cstdint>
#include <string>

namespace apx {

struct ParkingItem {
    int32_t representedHexId = 0; // the live aircraft it stands for, when representsLive
    int32_t offset = 0;           // half hours before the current week time; the aircraft counts as parked since then
    std::string airline;
    std::string type;
    uint32_t standNumber = 0;
    std::string callsign;
    std::string secondCallsign;
    std::string registration;
    bool representsLive = false;
    bool nextSlotToo = false; // the use goes on into the next half hour
};

} // namespace apx

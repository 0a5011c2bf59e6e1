// One installed AI livery, as the scan finds it and the catalogue keeps it.
#pragma once
#include <cstdint>
#include <string>

namespace apx {

struct LiveryData {
    std::string airline; // ICAO airline code, "PVT" for private and government, "ZZZ" for generic
    std::string type;    // aircraft type code of the configuration file
    std::string title;   // the simulator's title of the livery
    std::string regcode; // registration from atc_id, may be empty
    int32_t folderNumber = 0; // 1..10, lower is preferred; 0 when read back from the cache
    bool cargo = false;

    LiveryData() = default;
    // With titleTest set the title is claimed for this scan; when another livery of the
    // scan already holds it, the record stays empty (an empty airline: not created).
    LiveryData(int32_t folderNumber, std::string airline, std::string type, bool cargo, std::string title,
               std::string regcode, bool titleTest);
};

// Airline, then type, then registration, then title, byte by byte; folder and cargo take no part.
bool operator<(const LiveryData& a, const LiveryData& b);
// Airline, type, title, registration and cargo; the folder takes no part.
bool operator==(const LiveryData& a, const LiveryData& b);

} // namespace apx

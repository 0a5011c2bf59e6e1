// The world's airports from input/airports_p3d.xml: read once per process, sorted by code, and
// asked for an airport by its code or for the airport a position is at.
#pragma once
#include "core/geometry.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace apx {

struct Airport {
    std::string icao;
    std::string iata;
    double latitude = 0.0;
    double longitude = 0.0;
    float elevation = 0.0f; // feet

    // "EDDF (FRA)", "?" for an empty code.
    std::string displayName() const;
    LatLon position() const { return {latitude, longitude}; }
};

// input/airports_p3d.xml
std::filesystem::path gf_airportListPath();
// Reads the file the first time in the process; true when the list is not empty. A file that
// cannot be read raises UserErrorException 88 and the list stays unread.
bool gf_readAirportList();
// Forgets the list, so that the next gf_readAirportList reads the file again: for a process
// that reads several lists (tests do).
void gf_forgetAirportList();
// Sorted by code; empty until read.
const std::vector<Airport>& gf_airportList();
// The first airport with exactly this code.
std::optional<Airport> gf_findAirport(const std::string& icao);
// The closest airport within 5 nm; of two neighbouring airports the one whose nearest stand is
// closer.
std::optional<Airport> gf_closestAirport(LatLon position);

} // namespace apx

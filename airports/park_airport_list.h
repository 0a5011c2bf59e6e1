// The user's park airports: my_park_airports.txt (one ICAO code a line, optionally a comma and
// the stand kept free for the user aircraft) and the airports of airports/my_thirdparty, kept
// sorted by distance to the user aircraft. The list is the worker's; one mutex guards it, since
// the simulator-link thread reserves the user's stand and the window thread reads the first
// entry for the auto range.
#pragma once
#include "core/geometry.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace apx {

struct ParkAirportEntry {
    std::string icao;
    std::string reservedStand; // empty when none
    LatLon position;
    double distanceNm = 0.0; // from the user aircraft, refreshed by the park step
};

extern const std::filesystem::path parkAirportsFile; // "airports/my_park_airports.txt"

// Empties the list and reads the file, then the airports of airports/my_thirdparty; false when a
// line names an airport the airport list does not know (a missing file is no failure).
bool gf_readParkAirports();
// Writes the first entry into the file: its line updated, or added; the lines sorted.
void gf_saveParkAirports();
// Reads the list again; with check set, takes over a changed reserved stand of the current park
// airport. False when the read failed (message untouched), else message holds what to show.
bool gf_rereadParkAirports(bool check, std::string& message);
// Moves the code's entry to the front, or inserts a new one there and saves the list.
void gf_putParkAirportFirst(const std::string& icao, LatLon position);
// The user at rest at this stand (any thread): when the first entry is the park airport and its
// reserved stand differs, the stand becomes its reserved stand and the list is saved.
void gf_reserveUserStand(const std::string& stand);
// The first entry's position; none while the list is empty (any thread).
std::optional<LatLon> gf_firstParkAirportPosition();

// What the park step uses.
std::optional<ParkAirportEntry> gf_firstParkAirport();
// The user at this position: every entry's distance refreshed and the list sorted, nearest first,
// when resort is set; else only the first entry's distance.
void gf_refreshParkAirportDistances(LatLon position, bool resort);
// The park airport loaded with the user aircraft at this stand (may be empty): when the first
// entry is the park airport it takes a non-empty stand that differs from its own, else a new first
// entry is made for the airport; the list is saved when it changed.
void gf_registerLoadedParkAirport(const std::string& icao, LatLon position, const std::string& userStand);
// Copies of the entries in list order.
std::vector<ParkAirportEntry> gf_parkAirportEntries();
// The empty list of a new run.
void gf_clearParkAirportList();

} // namespace apx

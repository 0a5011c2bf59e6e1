// What the airports-and-parking subsystem offers the shell: the airport list look-up, the park
// airports and the loaded park airport, the park step and the renewal of static parking. The
// bodies here are the smallest that keep the program consistent until the parking code fills
// them.
#pragma once
#include "airports/airport_list.h"
#include "airports/stand_choice.h"
#include "airports/stand_learning.h"
#include "airports/stand_table.h"
#include "airports/static_creation.h"
#include "airports/static_renewal.h"
#include "core/geometry.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace apx {

// Reads my_park_airports.txt; false when a line names an airport that is not in the list.
bool gf_readParkAirports();
std::optional<Airport> gf_findAirport(const std::string& icao);
// The park step: keeps, drops or picks the park airport and computes its static parking.
void gf_updateParkAirport(bool showProgress);
// Re-reads my_park_airports.txt; true when it left a message to show.
bool gf_rereadParkAirports(bool check, std::string& message);

// What the main window shows of the park airport: a copy, so that the window thread never reads
// the worker's record while it changes.
struct ParkAirportDisplay {
    std::string icao; // empty while no park airport is set
    std::string displayName;
    std::string reservedStand;
    int32_t trafficWeek = 0;
};
ParkAirportDisplay gf_parkAirportDisplay();

// The add-on airports that the last scan put into the offline-learning folder, and the path
// text of that folder.
extern std::atomic<int32_t> offlineLearningCount;
std::string gf_offlineLearningFolderText();

// A per-airport setting changed while the park airport is loaded: its learned file notes it
// when the park airport is left.
extern std::atomic<bool> parkChangesPending;
// Moves the code's entry of the park-airport list to the front (or inserts a new one there)
// and saves the list. Worker thread.
void gf_putParkAirportFirst(const std::string& icao, LatLon position);

// Reads input/airports_p3d.xml the first time in the process; true when the list is not empty.
bool gf_readAirportList();
// The add-on airport scan (scenery configuration when automatic, else the folders); true when it
// generated a parking file or linked an airport of a scenery publisher.
bool gf_scanAddonAirports(bool automatic, std::vector<std::string>& folders);
// Removes all static aircraft, detaches live ones from stands, saves the learned stand use and
// clears the park airport.
void gf_leaveParkAirport();
// The user at rest at this stand: when the first entry of the park-airport list is the park
// airport, the stand becomes its reserved stand and the list is saved.
void gf_reserveUserStand(const std::string& stand);

// The position of the first (nearest) entry of the park-airport list; none while it is empty.
std::optional<LatLon> gf_firstParkAirportPosition();

} // namespace apx

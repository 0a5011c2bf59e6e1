// The park step: which airport static parking takes place at (the park airport), loading its
// stands, starting the static parking computation, and taking all static parking away again
// when the user aircraft leaves the airport's surroundings or a nearer list airport comes in
// sight. Worker thread; leaving also runs on the exit thread while the worker stops.
#pragma once
#include "core/geometry.h"

#include <cstdint>
#include <string>

namespace apx {

// Once at the end of the run phase (progress message allowed), then every 16 s.
void gf_updateParkAirport(bool showProgress);
// Makes an airport of the airport list the park airport; false for an unknown code.
bool gf_setParkAirport(const std::string& icao);
// Takes all static parking away and clears the park airport.
void gf_leaveParkAirport();
// Saves what was learned (when something changed) and clears the park airport state.
void gf_closeParkAirport();
// The park airport state of a new run: no park airport, no flags, an empty list.
void gf_resetParkAirportState();

// What the main window shows of the park airport: a copy, so that the window thread never reads
// the worker's record while it changes.
struct ParkAirportDisplay {
    std::string icao; // empty while no park airport is set
    std::string displayName;
    std::string reservedStand;
    int32_t trafficWeek = 0;
};
ParkAirportDisplay gf_parkAirportDisplay();
// The worker hands the window a new copy after it changed the park airport.
void gf_publishParkAirportDisplay();

} // namespace apx

// What the airports-and-parking subsystem offers the shell: the airport list look-up, the park
// airports and the loaded park airport, the park step and the renewal of static parking. The
// bodies here are the smallest that keep the program consistent until the parking code fills
// them.
#pragma once
#include "airports/airport_list.h"
#include "airports/park_airport_list.h"
#include "airports/park_step.h"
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

std::optional<Airport> gf_findAirport(const std::string& icao);

// The add-on airports that the last scan put into the offline-learning folder, and the path
// text of that folder.
extern std::atomic<int32_t> offlineLearningCount;
std::string gf_offlineLearningFolderText();

// A per-airport setting changed while the park airport is loaded: its learned file notes it
// when the park airport is left.
extern std::atomic<bool> parkChangesPending;

// Reads input/airports_p3d.xml the first time in the process; true when the list is not empty.
bool gf_readAirportList();
// The add-on airport scan (scenery configuration when automatic, else the folders); true when it
// generated a parking file or linked an airport of a scenery publisher.
bool gf_scanAddonAirports(bool automatic, std::vector<std::string>& folders);

} // namespace apx

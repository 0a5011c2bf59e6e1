// The add-on airport scan: it walks the folders of add-on scenery, hands every BGL file that
// holds an airport to a task of its own, gathers the messages of all tasks for
// output/info/AirportsScanLog.txt and hands the generated parking files over for offline
// learning.
#pragma once
#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

namespace apx {

// Set whenever a task writes a parking file or links an airport to an archived one.
extern std::atomic<bool> airportLinkedFlag;

// Appends a copy under the list's own mutex; any thread.
void gf_addScanMessage(const std::string& text);
// A copy of the messages gathered so far.
std::vector<std::string> gf_scanMessages();
void gf_clearScanMessages();

// output/info/AirportsScanLog.txt
std::filesystem::path gf_airportsScanLogPath();

// Completes the folder list from the simulator's configuration when automatic, walks every
// folder and returns whether this scan produced or linked a parking file.
bool gf_scanAddonAirports(bool automatic, std::vector<std::string>& folders);

} // namespace apx

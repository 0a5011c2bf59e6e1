// The worker thread: from WM_APP+1 through the start-up (settings, data folders, update check,
// reference data, install path, RealTraffic detection, airport list) and the scans into the run
// phase. Started once after the window is created and once more after every restart.
#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace apx {

// The user's MAX_LIVE, remembered before a park airport may change it.
extern std::atomic<int32_t> g_userMaxLive;
// The user's range, restored when auto range is switched off.
extern std::atomic<int32_t> g_manualRange;
// SIM_INSTALL_PATH, mapped from its Windows text, joined with "Scenery"; set by the start-up,
// read-only afterwards.
extern std::filesystem::path g_stockAirportsPath;
// The reference database and fixes.xml are loaded (once per process).
extern bool g_referenceDataLoaded;

// The worker's body.
void lf_startUpAPRX();
// A worker runs: from the start of lf_startUpAPRX to its very end.
bool gf_workerRunning();
// The worker is in its run phase, where it works on the aircraft lists.
bool gf_workerInRunPhase();

// The steps up to the airport list; exceptions pass to the caller.
void lf_startUpSteps();
// Creates the missing data folders and removes obsolete ones.
void lf_setUpDataFolders();
// Removes every entry directly in the folder; a failure becomes UserErrorException 5.
void lf_emptyFolder(const std::filesystem::path& folder);
// Sets g_stockAirportsPath and reports a missing folder on the status line.
void lf_checkStockAirportsPath();
// The text of user error 41 from its format, both placeholders the product name.
std::string lf_runFromFolderText(std::string_view format);
// Empties the text of the main window's control.
void lf_blankEditBox(uint16_t controlId);

} // namespace apx

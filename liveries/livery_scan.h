// The livery scan: which folders are walked and with which priority, the walk of each
// folder with one scan task per aircraft.cfg or sim.cfg, and the steps after the walk that
// leave LiveriesScanned.xml, the reports and the livery index. With the scan option off the
// cache is reloaded instead.
#pragma once
#include "liveries/scanned_liveries.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace apx {

// Kept by one scan across its folders.
struct LiveryScanCounters {
    int32_t folderNumber = 0;
    int64_t total = 0;
    int64_t previousSize = 0;
};

// The whole scan (scan on) or the reload of the cache, then the livery index; true whenever it
// raises nothing. Automatic: the folders of the simulator's add-on registrations are appended
// to folders. UserErrorException 53 when no livery is found.
bool gf_scanLiveries(bool scan, bool automatic, bool prioritize, std::vector<std::string>& folders);

// The don't-use titles of the AIG data and of the user's files.
void lf_loadDontUseTitles();
// Work that the walking thread does in small steps while it waits for the task threads; a
// step returns false once nothing is left.
using SpareWork = std::function<bool()>;

// One entry of the folder list: numbered, walked, its count logged.
void lf_scanLiveryFolder(LiveryScanCounters& counters, const std::string& folder, const SpareWork& spare = {});
// Walks the folder in name order, a scan task per configuration file (at most the task limit
// at once); every task has ended and its liveries are in scannedLiveries when it returns.
void lf_searchLiveriesinFolder(int32_t folderNumber, const std::filesystem::path& folder, const SpareWork& spare = {});

// The steps after the walk, in the order the scan runs them.
void lf_correctScannedLiveries();
// Returns the records of the sorted list in order.
LiveryRecords lf_sortScannedLiveries();
// The correction, the priority drop when asked, the reports and the sort, as the scan runs
// them; returns the records of the sorted list in order.
LiveryRecords lf_orderScannedLiveries(bool prioritize);

} // namespace apx

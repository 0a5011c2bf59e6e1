#include "liveries/livery_scan.h"

#include "core/data_folders.h"
#include "core/download.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/text_helpers.h"
#include "core/work_parts.h"
#include "liveries/addon_packages.h"
#include "liveries/livery_index.h"
#include "liveries/livery_order.h"
#include "liveries/dont_use_titles.h"
#include "liveries/scan_reports.h"
#include "liveries/scanned_cache.h"
#include "liveries/scanned_liveries.h"
#include "platform/system/foreign_path.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"

#include <algorithm>
#include <fmt/format.h>

namespace fs = std::filesystem;

namespace apx {

namespace {

// The shell's view of the count of liveries.
void showLiveryCount(int64_t count)
{
    mainWindow.liveryCount = count;
    mainWindow.invalidate(indicatorBand);
}

// Hands every record in list order to visit first. While the list stays in order, drops each
// record equal to the one kept before it, so that of a run of equal neighbours the first stays,
// and lists the records kept; false once a record sorts before the one kept.
template <typename Visit>
bool lf_dropDuplicatesWhileSorted(LiveryRecords& records, Visit visit)
{
    records.clear();
    records.reserve(scannedLiveries.size());
    const auto end = scannedLiveries.end();
    auto kept = end;
    for (auto next = scannedLiveries.begin(); next != end;) {
        visit(*next);
        if (kept != end && *next < *kept) {
            while (++next != end)
                visit(*next);
            return false;
        }
        if (kept != end && *next == *kept) {
            next = scannedLiveries.erase(next);
            continue;
        }
        kept = next++;
        records.push_back(&*kept);
    }
    return true;
}

bool lf_dropDuplicatesWhileSorted(LiveryRecords& records)
{
    return lf_dropDuplicatesWhileSorted(records, [](const LiveryData&) {});
}

void lf_walkLiveryFolders(std::vector<std::string>& folders, LiveryScanCounters& counters, const SpareWork& spare)
{
    for (const auto& folder : folders)
        lf_scanLiveryFolder(counters, folder, spare);
}

void lf_reportNoLiveries()
{
    showLiveryCount(0);
    gf_resetScanLists();
    mainWindow.clearStatus();
    throw UserErrorException(53, "no liveries found");
}

void lf_reloadScannedLiveries()
{
    gf_loadScannedLiveries();
    gf_buildLiveryIndex();
}

} // namespace

void lf_loadDontUseTitles()
{
    const fs::path target = input / "temp.xml";
    if (gf_downloadAigRegcodes(target)) {
        gf_readAigDontUseTitles(target);
        if (fs::exists(target))
            fs::remove(target);
    } else {
        gf_logWarning("reading AIG-regcodes failed?");
    }
    if (gf_countFilesInFolder(input / "my_regcodes") > 0)
        gf_readMyDontUseTitles();
}

void lf_scanLiveryFolder(LiveryScanCounters& counters, const std::string& folder, const SpareWork& spare)
{
    if (folder.empty())
        return;
    const fs::path path = sys::findWithoutCase(sys::foreignPath(folder));
    if (!fs::exists(path)) {
        gf_logText(folder + " does not exist, skipped!");
        return;
    }
    if (!fs::is_directory(path)) {
        gf_logText(folder + " is not a folder name, skipped!");
        return;
    }
    if (counters.folderNumber < 10)
        ++counters.folderNumber;
    if (gf_exitRequested())
        return;
    lf_searchLiveriesinFolder(counters.folderNumber, path, spare);
    const int64_t size = static_cast<int64_t>(scannedLiveries.size());
    const int64_t added = size - counters.previousSize;
    if (added == 0)
        gf_logText(fmt::format("No liveries {}", "found in " + folder));
    else
        gf_logText(fmt::format("{} liverie{} {}", added, added > 1 ? "s" : "", "found in " + folder));
    counters.total += added;
    counters.previousSize = size;
}

void lf_correctScannedLiveries()
{
    for (auto& livery : scannedLiveries)
        lf_correctLiveryFromDbase(livery);
}

LiveryRecords lf_sortScannedLiveries()
{
    // The walk leaves the list in order unless the dbase correction moved a record, so one pass
    // mostly finds it in order and drops the duplicates; the stable sort would leave it as it is.
    // Equal records are neighbours in the sorted list too, so what that pass dropped before it
    // stopped would have gone after the sort all the same.
    LiveryRecords records;
    if (lf_dropDuplicatesWhileSorted(records))
        return records;
    scannedLiveries.sort();
    lf_dropDuplicatesWhileSorted(records);
    return records;
}

LiveryRecords lf_orderScannedLiveries(bool prioritize)
{
    // Without the priority rule nothing stands between the correction and the sort's pass over
    // the list, so one pass does both.
    LiveryRecords records;
    const bool sorted = !prioritize && lf_dropDuplicatesWhileSorted(records, lf_correctLiveryFromDbase);
    if (prioritize) {
        lf_correctScannedLiveries();
        gf_dropLiveriesOnPriority();
    }
    gf_writeScanReports();
    if (!sorted)
        records = lf_sortScannedLiveries();
    return records;
}

bool gf_scanLiveries(bool scan, bool automatic, bool prioritize, std::vector<std::string>& folders)
{
    if (!scan) {
        lf_reloadScannedLiveries();
        return true;
    }
    scannedLiveries.clear();
    // An abandoned scan's titles and lines must not reach this one.
    gf_resetScanLists();
    gf_deleteOldReports();
    lf_loadDontUseTitles();
    if (automatic) {
        lf_readAddOnsCfg(folders);
        lf_readSimObjectsCfg(folders);
    }
    // The previous index goes while the walking thread would wait for the tasks.
    PreviousIndexDrop previousIndex;
    LiveryScanCounters counters;
    lf_walkLiveryFolders(folders, counters, [&previousIndex] { return previousIndex.step(); });
    if (gf_exitRequested())
        return true;
    if (scannedLiveries.empty())
        lf_reportNoLiveries();
    if (folders.size() >= 2)
        gf_logText(fmt::format("{} in total", counters.total));
    const LiveryRecords records = lf_orderScannedLiveries(prioritize);
    // The save and the index read the sorted list only: the index's tables are made meanwhile,
    // and the scan's lists, which neither reads, are emptied after the save.
    const int32_t threads = gf_workThreads();
    const int32_t saveThreads = std::max(1, threads / 4);
    LiveryIndexStart index(threads - saveThreads, records, previousIndex.rest());
    gf_saveScannedLiveries(records, saveThreads);
    gf_resetScanLists();
    mainWindow.clearStatus();
    gf_buildLiveryIndex(index);
    return true;
}

} // namespace apx

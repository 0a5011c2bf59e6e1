/*
 * Walks each add-on folder in turn and starts one detached thread per BGL file that has an airport
 * section. The calling thread keeps the futures of these tasks, waits for the oldest when too many
 * are open and drains the rest before it leaves a folder. Tasks and walk share the message list
 * under its mutex and the atomic airportLinkedFlag, so both are complete once the last folder is
 * done. Only then does gf_scanAddonAirports write the log, clear the list and hand over for
 * offline learning.
 */
#include "airports/addon_airport_scan.h"

#include "airports/bgl_records.h"
#include "airports/bgl_to_parking.h"
#include "airports/offline_learning.h"
#include "airports/parking_services.h"
#include "airports/scenery_sources.h"
#include "core/data_folders.h"
#include "core/log.h"
#include "core/status_sink.h"
#include "core/task_limiter.h"
#include "core/text_files.h"
#include "platform/system/foreign_path.h"
#include "shell/shell_state.h"

#include <fmt/format.h>

#include <deque>
#include <future>
#include <mutex>
#include <set>
#include <thread>

namespace fs = std::filesystem;

namespace apx {

std::atomic<bool> airportLinkedFlag{false};

namespace {

constexpr const char* warningPrefix = "===> ";

std::mutex scanMessageMutex;
std::vector<std::string> scanMessageList;

void lf_reserveScanMessages()
{
    const std::lock_guard lock(scanMessageMutex);
    // Clearing a vector keeps its capacity, so later scans reuse this reservation.
    if (scanMessageList.capacity() < 2048)
        scanMessageList.reserve(2048);
}

// Waits for the task and reports how it ended: a task that raised leaves one message.
void lf_takeOutcome(std::future<void>& future, const std::function<std::string(const char*)>& message)
{
    try {
        // Blocks until the task has ended and rethrows here what the task threw on its own thread.
        future.get();
    } catch (const std::exception& e) {
        gf_addScanMessage(message(e.what()));
    }
}

bool lf_qualifies(const fs::directory_entry& entry)
{
    if (!entry.is_regular_file() || !gf_isBglExtension(entry.path().extension().string()))
        return false;
    // The search covers the whole path and minds case, so a folder named statics excludes the
    // files below it too.
    const std::string text = entry.path().string();
    if (text.find("statics") != std::string::npos || text.find("_heliports") != std::string::npos)
        return false;
    // Comes last because it is the only test that opens the file.
    return gf_hasAirportSection(entry.path());
}

// A directory met again (through a link that leads back up) is not walked twice.
bool lf_firstVisit(std::set<fs::path>& visited, const fs::directory_entry& entry)
{
    std::error_code error;
    if (!entry.is_directory(error))
        return true;
    // Resolves links, so two routes to one directory give the same key. If that fails, the
    // directory counts as new and is walked.
    const fs::path real = fs::canonical(entry.path(), error);
    return error || visited.insert(real).second;
}

void lf_searchAirportsInFolder(const fs::path& folder)
{
    gf_addScanMessage("Scanning for " + std::string("addon airports in ") + folder.string());
    // Futures of a packaged_task do not wait when destroyed, so the loop at the end has to drain
    // them.
    std::deque<std::future<void>> futures;
    std::string lastStarted;
    std::set<fs::path> visited;
    {
        std::error_code rootError;
        // The root is entered by hand because the walk yields only what lies below it; a link back
        // to the root is then recognised.
        visited.insert(fs::canonical(folder, rootError));
    }
    const auto options = fs::directory_options::follow_directory_symlink | fs::directory_options::skip_permission_denied;
    std::error_code error;
    fs::recursive_directory_iterator walk(folder, options, error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        try {
            const fs::directory_entry& entry = *walk;
            if (lf_isInStockSceneryFolder(entry.path().string()) || !lf_firstVisit(visited, entry)) {
                // The continue still runs walk.increment, which would descend into this directory
                // without this call.
                walk.disable_recursion_pending();
                continue;
            }
            if (!lf_qualifies(entry))
                continue;
            // Leaving the loop starts no further task, but those already running are still waited
            // for below.
            if (gf_exitRequested())
                break;
            gf_waitForTaskSlot();
            std::packaged_task<void(fs::path)> task(lf_toParkingPositions);
            futures.push_back(task.get_future());
            lastStarted = entry.path().string();
            ++taskLimiter.count;
            try {
                std::thread(std::move(task), entry.path()).detach();
            } catch (...) {
                // No task will run for this file, so its count is taken back here. Its future is
                // already queued and reports a broken promise later.
                --taskLimiter.count;
                throw;
            }
            // With a limit of 4 the fifth future makes the walk wait for the oldest, which leaves
            // 4 open. A limit below 1 counts as 1.
            if (futures.size() > static_cast<size_t>(std::max(taskLimiter.limit, 1))) {
                const size_t pending = futures.size();
                // The message names the file started last, which need not be the one whose task
                // failed.
                lf_takeOutcome(futures.front(), [&](const char* what) {
                    return fmt::format("{} airports search aborted, futs inner, \n{}\n{}\n{}", warningPrefix, what,
                                       pending, lastStarted);
                });
                futures.pop_front();
            }
        } catch (const std::exception& e) {
            // A failure at one entry leaves a message, and the walk goes on with the next entry.
            gf_addScanMessage(fmt::format("{} airports search in folder {} aborted, cause: {}", warningPrefix,
                                          folder.string(), e.what()));
        }
    }
    if (error)
        gf_addScanMessage(fmt::format("{} airports search in folder {} aborted because of iterator problem: {}",
                                      warningPrefix, folder.string(), error.message()));
    for (; !futures.empty(); futures.pop_front())
        lf_takeOutcome(futures.front(), [&](const char* what) {
            return fmt::format("{} airports search in {} aborted, futs outer error: {}", warningPrefix,
                               folder.string(), what);
        });
}

void lf_scanAddonFolder(const std::string& folder)
{
    if (folder.empty())
        return;
    const fs::path path = sys::findWithoutCase(sys::foreignPath(folder));
    if (!fs::exists(path)) {
        gf_showStatusText(folder + " does not exist, skipped!", true);
    } else if (fs::is_directory(path)) {
        if (!lf_isInStockSceneryFolder(path.string()))
            lf_searchAirportsInFolder(path);
    } else {
        gf_showStatusText(folder + " is not a folder name, skipped!", true);
    }
}

} // namespace

void gf_addScanMessage(const std::string& text)
{
    const std::lock_guard lock(scanMessageMutex);
    scanMessageList.push_back(text);
}

std::vector<std::string> gf_scanMessages()
{
    const std::lock_guard lock(scanMessageMutex);
    return scanMessageList;
}

void gf_clearScanMessages()
{
    const std::lock_guard lock(scanMessageMutex);
    scanMessageList.clear();
}

fs::path gf_airportsScanLogPath()
{
    return outputFolder / infoFolder / "AirportsScanLog.txt";
}

bool gf_scanAddonAirports(bool automatic, std::vector<std::string>& folders)
{
    const fs::path logPath = gf_airportsScanLogPath();
    try {
        if (fs::exists(logPath))
            fs::remove(logPath);
    } catch (const std::exception&) {
        gf_logLine("problems with removing previous files (maybe still open?)");
    }
    // Each scan reports only what it produced itself.
    airportLinkedFlag = false;
    offlineLearningCount = 0;
    lf_reserveScanMessages();
    if (automatic) {
        lf_readSceneryCfg(folders);
        lf_readSceneryAddonsXml(folders);
    }
    for (const std::string& folder : folders)
        lf_scanAddonFolder(folder);
    std::error_code error;
    fs::create_directories(logPath.parent_path(), error);
    if (gf_writeStringVectorToFile(gf_scanMessages(), logPath))
        gf_logLine(logPath.string() + " written");
    gf_showStatusText("", false);
    gf_clearScanMessages();
    lf_handOverForOfflineLearning();
    if (airportLinkedFlag)
        gf_logLine("Airports scan successful");
    return airportLinkedFlag;
}

} // namespace apx

#include "liveries/livery_scan.h"

#include "core/data_folders.h"
#include "core/download.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/task_limiter.h"
#include "core/text_helpers.h"
#include "liveries/addon_packages.h"
#include "liveries/aircraft_cfg_reader.h"
#include "liveries/ivao_reader.h"
#include "liveries/livery_index.h"
#include "liveries/livery_order.h"
#include "liveries/dont_use_titles.h"
#include "liveries/scan_reports.h"
#include "liveries/scanned_cache.h"
#include "liveries/scanned_liveries.h"
#include "liveries/section_keys.h"
#include "platform/system/foreign_path.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <fmt/format.h>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

namespace fs = std::filesystem;

namespace apx {

namespace {

using LiveryReader = std::list<LiveryData> (*)(int32_t, const fs::path&);

// What one scan task leaves: its liveries, its notes, and the exception that ended it.
struct TaskOutcome {
    std::list<LiveryData> liveries;
    ScanTaskNotes notes;
    std::exception_ptr error;
};

// The task's file is read with the listing of its folder that the walk took.
TaskOutcome runTask(LiveryReader reader, int32_t folderNumber, const fs::path& path, sys::FolderEntries folder)
{
    TaskOutcome outcome;
    const ScanTaskNotes::Scope scope(outcome.notes);
    const FolderListingScope listing(std::move(folder));
    try {
        outcome.liveries = reader(folderNumber, path);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    return outcome;
}

// Threads that run the scan tasks in the order they were handed in; joined on destruction.
// Without threads a task runs at once on the caller's: one task at a time needs no hand-over.
class TaskPool {
public:
    explicit TaskPool(int32_t threads)
    {
        for (int32_t i = 0; i < threads; ++i)
            threads_.emplace_back([this] { work(); });
    }
    ~TaskPool()
    {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        wake_.notify_all();
        for (auto& thread : threads_)
            thread.join();
    }
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    std::future<TaskOutcome> start(LiveryReader reader, int32_t folderNumber, fs::path path, sys::FolderEntries folder)
    {
        std::packaged_task<TaskOutcome()> task([reader, folderNumber, path = std::move(path),
                                                folder = std::move(folder)]() mutable {
            return runTask(reader, folderNumber, path, std::move(folder));
        });
        auto future = task.get_future();
        if (threads_.empty()) {
            task();
            return future;
        }
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
        }
        wake_.notify_one();
        return future;
    }

private:
    void work()
    {
        for (;;) {
            std::packaged_task<TaskOutcome()> task;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return closed_ || !tasks_.empty(); });
                if (tasks_.empty())
                    return;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            task();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::packaged_task<TaskOutcome()>> tasks_;
    bool closed_ = false;
    std::vector<std::thread> threads_;
};

std::string upperCase(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// aircraft.cfg or sim.cfg in any case.
bool isConfigurationFileName(const std::string& upperName)
{
    return upperName == "AIRCRAFT.CFG" || upperName == "SIM.CFG";
}

LiveryReader readerFor(const std::string& pathText)
{
    const bool ivao = pathText.find("ivao_x-csl") != std::string::npos || pathText.find("IVAO_MTL") != std::string::npos;
    return ivao ? lf_searchIvaoLiveriesinFile : lf_searchLiveriesinFile;
}

// The walk of one folder: its entries in name order (case-blind first, as Windows lists
// them), one task per configuration file, the results taken back in the order found.
class FolderWalk {
public:
    FolderWalk(int32_t folderNumber, int32_t limit) : folderNumber_(folderNumber), limit_(limit), pool_(limit > 1 ? limit : 0)
    {
    }

    // Throws when a folder cannot be listed (an iterator problem).
    void walk(const fs::path& folder)
    {
        std::error_code error;
        fs::directory_iterator entries(folder, fs::directory_options::follow_directory_symlink |
                                                   fs::directory_options::skip_permission_denied, error);
        if (error) {
            if (error == std::errc::permission_denied)
                return;
            throw fs::filesystem_error("directory iterator cannot open directory", folder, error);
        }
        std::vector<Entry> sorted;
        for (auto end = fs::directory_iterator(); entries != end; entries.increment(error))
            sorted.push_back(entryOf(*entries));
        if (error)
            throw fs::filesystem_error("directory iterator cannot advance", folder, error);
        std::sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) {
            return a.upperName != b.upperName ? a.upperName < b.upperName : a.name < b.name;
        });
        for (const auto& entry : sorted) {
            if (gf_exitRequested())
                return;
            if (const auto subfolder = handleEntry(folder, entry, sorted))
                walk(*subfolder);
        }
    }

    // Takes every result still pending; no task runs afterwards.
    void finish(bool keep)
    {
        while (!pending_.empty())
            takeOldest(keep, "liveries search aborted, futs outer, {}");
    }

    std::list<LiveryData>& found() { return found_; }

private:
    // What the walk needs of an entry, taken while listing: the kind as the listing
    // tells it (no status call unless it is a link), and the error of asking it.
    struct Entry {
        std::string upperName;
        std::string name;
        bool isFolder = false;
        bool isConfiguration = false; // a configuration file name that is a regular file
        std::error_code error;
        fs::file_type type = fs::file_type::unknown; // directory or regular as the status gives it, else unknown
    };

    static Entry entryOf(const fs::directory_entry& listed)
    {
        const std::string& path = listed.path().native();
        Entry entry;
        entry.name = path.substr(path.rfind('/') + 1);
        entry.upperName = upperCase(entry.name);
        entry.isFolder = listed.is_directory(entry.error);
        const bool found = !entry.error || entry.error == std::errc::no_such_file_or_directory;
        if (!entry.isFolder && found && isConfigurationFileName(entry.upperName))
            entry.isConfiguration = listed.is_regular_file(entry.error);
        std::error_code ignored;
        if (entry.isFolder)
            entry.type = fs::file_type::directory;
        else if (!entry.error && listed.is_regular_file(ignored))
            entry.type = fs::file_type::regular;
        return entry;
    }

    // The folder's listing as the tasks look names up in it.
    static sys::FolderEntries entriesOf(const fs::path& folder, const std::vector<Entry>& entries)
    {
        std::vector<sys::FolderEntries::Entry> listed;
        listed.reserve(entries.size());
        for (const Entry& entry : entries)
            listed.push_back({entry.name, entry.type});
        return sys::FolderEntries(folder, std::move(listed));
    }

    // The folder to walk into, when the entry is one.
    std::optional<fs::path> handleEntry(const fs::path& folder, const Entry& found, const std::vector<Entry>& entries)
    {
        const bool failed = found.error && found.error != std::errc::no_such_file_or_directory;
        // Most entries are plain files, such as textures: nothing to do.
        if (!found.isFolder && !found.isConfiguration && !failed)
            return std::nullopt;
        const fs::path path = folder / found.name;
        const std::string& text = path.native();
        try {
            const bool descend = text.find("airport") == std::string::npos && text.size() < 250;
            if (found.isFolder)
                return descend ? std::optional(path) : std::nullopt;
            if (found.isConfiguration)
                startTask(path, text, entriesOf(lf_folderOfFile(path), entries));
            else
                throw fs::filesystem_error("status", path, found.error);
        } catch (const std::exception& e) {
            gf_logWarning(fmt::format("liveries search in {} aborted, cause: {}", text, e.what()));
        }
        return std::nullopt;
    }

    void startTask(const fs::path& path, const std::string& text, sys::FolderEntries folder)
    {
        gf_waitForTaskSlot();
        // Counted before the task can end its slot, so that the count never goes below 0.
        taskLimiter.count.fetch_add(1);
        try {
            pending_.push_back(pool_.start(readerFor(text), folderNumber_, path, std::move(folder)));
        } catch (...) {
            gf_endActiveTask();
            throw;
        }
        if (static_cast<int32_t>(pending_.size()) > limit_)
            takeOldest(true, "liveries search aborted, futs inner, {}");
    }

    void takeOldest(bool keep, const char* warning)
    {
        TaskOutcome outcome = pending_.front().get();
        pending_.pop_front();
        // The notes in the order found, also for a task that failed: its lines and titles count.
        outcome.notes.apply(outcome.liveries);
        if (outcome.error) {
            try {
                std::rethrow_exception(outcome.error);
            } catch (const std::exception& e) {
                gf_logWarning(fmt::format(fmt::runtime(warning), e.what()));
            } catch (...) {
                gf_logWarning(fmt::format(fmt::runtime(warning), "unknown exception"));
            }
            return;
        }
        if (keep)
            found_.splice(found_.end(), outcome.liveries);
    }

    int32_t folderNumber_;
    int32_t limit_;
    std::deque<std::future<TaskOutcome>> pending_;
    std::list<LiveryData> found_; // each file's liveries sorted, the files in the order found
    TaskPool pool_;               // last: its threads end before the rest goes
};

// The shell's view of the count of liveries.
void showLiveryCount(int64_t count)
{
    mainWindow.liveryCount = count;
    mainWindow.invalidate(indicatorBand);
}

void lf_dropDuplicateLiveries()
{
    // Of a run of equal neighbours the first stays.
    auto kept = scannedLiveries.begin();
    if (kept == scannedLiveries.end())
        return;
    for (auto next = std::next(kept); next != scannedLiveries.end();) {
        if (*next == *kept) {
            next = scannedLiveries.erase(next);
        } else {
            kept = next;
            ++next;
        }
    }
}

void lf_walkLiveryFolders(std::vector<std::string>& folders, LiveryScanCounters& counters)
{
    for (const auto& folder : folders)
        lf_scanLiveryFolder(counters, folder);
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
    scannedLiveries.clear();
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

void lf_scanLiveryFolder(LiveryScanCounters& counters, const std::string& folder)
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
    lf_searchLiveriesinFolder(counters.folderNumber, path);
    const int64_t size = static_cast<int64_t>(scannedLiveries.size());
    const int64_t added = size - counters.previousSize;
    if (added == 0)
        gf_logText(fmt::format("No liveries {}", "found in " + folder));
    else
        gf_logText(fmt::format("{} liverie{} {}", added, added > 1 ? "s" : "", "found in " + folder));
    counters.total += added;
    counters.previousSize = size;
}

void lf_searchLiveriesinFolder(int32_t folderNumber, const fs::path& folder)
{
    FolderWalk walk(folderNumber, std::max(taskLimiter.limit, 1));
    try {
        walk.walk(folder);
        walk.finish(true);
    } catch (const std::exception& e) {
        gf_logWarning(
            fmt::format("liveries search in folder {} aborted because of iterator problem: {}", folder.string(), e.what()));
        walk.finish(false);
    }
    // A merge of the files' sorted runs in the order found: their stable sort.
    walk.found().sort();
    scannedLiveries.merge(walk.found());
}

void lf_correctScannedLiveries()
{
    for (auto& livery : scannedLiveries)
        lf_correctLiveryFromDbase(livery);
}

void lf_sortScannedLiveries()
{
    scannedLiveries.sort();
    lf_dropDuplicateLiveries();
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
    LiveryScanCounters counters;
    lf_walkLiveryFolders(folders, counters);
    if (gf_exitRequested())
        return true;
    if (scannedLiveries.empty())
        lf_reportNoLiveries();
    if (folders.size() >= 2)
        gf_logText(fmt::format("{} in total", counters.total));
    lf_correctScannedLiveries();
    if (prioritize)
        gf_dropLiveriesOnPriority();
    gf_writeScanReports();
    lf_sortScannedLiveries();
    gf_resetScanLists();
    mainWindow.clearStatus();
    gf_saveScannedLiveries();
    gf_buildLiveryIndex();
    scannedLiveries.clear();
    return true;
}

} // namespace apx

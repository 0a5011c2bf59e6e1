// The walk of one scanned folder. On one thread the walk lists and reads as it goes. With more
// threads the folder is cut into pieces in walk order (the subtrees below its first levels and
// the configuration files of those levels); the task threads list and read the pieces, and the
// walking thread takes their steps in walk order, so that every result, warning and report
// comes in the order of the walk on one thread.
#include "liveries/livery_scan.h"

#include "core/log.h"
#include "core/task_limiter.h"
#include "core/text_helpers.h"
#include "liveries/aircraft_cfg_reader.h"
#include "liveries/ivao_reader.h"
#include "liveries/scan_reports.h"
#include "liveries/scanned_liveries.h"
#include "liveries/section_keys.h"
#include "liveries/sorted_runs.h"
#include "platform/system/folder_listing.h"
#include "platform/system/foreign_path.h"
#include "shell/shell_state.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fmt/format.h>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>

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

// An entry that could not be handled: the warning it gives.
struct EntryFailure {
    std::string warning;
};

// A folder that could not be listed: the walk of the scanned folder ends there.
struct WalkStop {
    std::exception_ptr error;
};

// What the walk meets, in the order found.
using WalkStep = std::variant<TaskOutcome, EntryFailure, WalkStop>;
using WalkSteps = std::vector<WalkStep>;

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

// The task's file is read with the listing of its folder that the walk took; the task holds a
// slot of the task limiter, which the reader ends.
TaskOutcome readConfigurationFile(int32_t folderNumber, const fs::path& path, sys::FolderEntries folder)
{
    TaskOutcome outcome;
    const ScanTaskNotes::Scope scope(outcome.notes);
    const FolderListingScope listing(std::move(folder));
    const LiveryReader reader = readerFor(path.native());
    gf_waitForTaskSlot();
    taskLimiter.count.fetch_add(1);
    try {
        outcome.liveries = reader(folderNumber, path);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    return outcome;
}

// What the walk needs of an entry, taken while listing: the kind as the listing tells it (no
// status call unless it is a link), and the error of asking it.
struct Entry {
    std::string upperName;
    std::string name;
    bool isFolder = false;
    bool isConfiguration = false; // a configuration file name that is a regular file
    std::error_code error;
    fs::file_type type = fs::file_type::unknown; // directory or regular as the status gives it, else unknown
};

// A link, or an entry whose kind the listing did not give, is asked for its status.
Entry entryOf(const fs::path& folder, sys::ListedEntry&& listed)
{
    Entry entry;
    entry.upperName = gf_upperAscii(listed.name);
    entry.name = std::move(listed.name);
    fs::file_type type = listed.type;
    if (type == fs::file_type::unknown)
        type = fs::status(folder / entry.name, entry.error).type();
    entry.isFolder = type == fs::file_type::directory;
    const bool found = !entry.error || entry.error == std::errc::no_such_file_or_directory;
    entry.isConfiguration =
        !entry.isFolder && found && isConfigurationFileName(entry.upperName) && type == fs::file_type::regular;
    if (entry.isFolder || (!entry.error && type == fs::file_type::regular))
        entry.type = type;
    return entry;
}

// The folder's entries in name order (case-blind first, as Windows lists them); empty when
// access is denied. Throws when the folder cannot be listed (an iterator problem).
std::vector<Entry> listFolder(const fs::path& folder)
{
    std::vector<sys::ListedEntry> listed;
    try {
        listed = sys::listFolder(folder);
    } catch (const fs::filesystem_error& e) {
        if (e.code() == std::errc::permission_denied)
            return {};
        throw;
    }
    std::vector<Entry> sorted;
    sorted.reserve(listed.size());
    for (sys::ListedEntry& entry : listed)
        sorted.push_back(entryOf(folder, std::move(entry)));
    std::sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) {
        return a.upperName != b.upperName ? a.upperName < b.upperName : a.name < b.name;
    });
    return sorted;
}

// The folder's listing as the tasks look names up in it.
sys::FolderEntries entriesOf(const fs::path& folder, const std::vector<Entry>& entries)
{
    std::vector<sys::FolderEntries::Entry> listed;
    listed.reserve(entries.size());
    for (const Entry& entry : entries)
        listed.push_back({entry.name, entry.type});
    return sys::FolderEntries(folder, std::move(listed));
}

bool failed(const Entry& entry)
{
    return entry.error && entry.error != std::errc::no_such_file_or_directory;
}

// A folder the walk goes into: not below an airport folder, and a path short enough.
bool isWalkedFolder(const Entry& entry, const fs::path& path)
{
    const std::string& text = path.native();
    return entry.isFolder && text.find("airport") == std::string::npos && text.size() < 250;
}

std::string entryWarning(const fs::path& path, const char* cause)
{
    return fmt::format("liveries search in {} aborted, cause: {}", path.native(), cause);
}

// The step of an entry that is neither a folder nor passed over: its file read, or its failure.
WalkStep fileStep(int32_t folderNumber, const fs::path& folder, const Entry& entry, const std::vector<Entry>& entries)
{
    const fs::path path = folder / entry.name;
    try {
        if (!entry.isConfiguration)
            return EntryFailure{entryWarning(path, fs::filesystem_error("status", path, entry.error).what())};
        return readConfigurationFile(folderNumber, path, entriesOf(lf_folderOfFile(path), entries));
    } catch (const std::exception& e) {
        return EntryFailure{entryWarning(path, e.what())};
    }
}

// Most entries are plain files, such as textures: nothing to do.
bool isPassedOver(const Entry& entry)
{
    return !entry.isFolder && !entry.isConfiguration && !failed(entry);
}

// The entries of a listed folder that the walk acts on, in order: each file that is not passed
// over to onFile, each folder walked into to onFolder; nothing more once an exit is requested.
template <typename OnFile, typename OnFolder>
void visitEntries(const fs::path& folder, const std::vector<Entry>& entries, OnFile&& onFile, OnFolder&& onFolder)
{
    for (const Entry& entry : entries) {
        if (gf_exitRequested())
            return;
        if (isPassedOver(entry))
            continue;
        if (!entry.isFolder) {
            onFile(entry);
            continue;
        }
        fs::path path = folder / entry.name;
        if (isWalkedFolder(entry, path))
            onFolder(std::move(path));
    }
}

// The walk of the folder and everything below it, each step handed to take in walk order.
template <typename Take>
void walkSubtree(int32_t folderNumber, const fs::path& folder, Take& take)
{
    const std::vector<Entry> entries = listFolder(folder);
    visitEntries(
        folder, entries, [&](const Entry& entry) { take(fileStep(folderNumber, folder, entry, entries)); },
        [&](const fs::path& subfolder) { walkSubtree(folderNumber, subfolder, take); });
}

// A piece of a walk on the task threads: the steps of a subtree, the walk's stop among them.
WalkSteps subtreeSteps(int32_t folderNumber, const fs::path& folder)
{
    WalkSteps steps;
    const auto take = [&steps](WalkStep step) { steps.push_back(std::move(step)); };
    try {
        walkSubtree(folderNumber, folder, take);
    } catch (...) {
        steps.push_back(WalkStop{std::current_exception()});
    }
    return steps;
}

std::future<WalkSteps> readySteps(WalkStep step)
{
    std::promise<WalkSteps> promise;
    WalkSteps steps;
    steps.push_back(std::move(step));
    promise.set_value(std::move(steps));
    return promise.get_future();
}

// Threads that run the pieces of a walk in the order they were handed in; on destruction the
// pieces not yet begun are dropped and the threads joined.
class PiecePool {
public:
    explicit PiecePool(int32_t threads)
    {
        for (int32_t i = 0; i < threads; ++i)
            threads_.emplace_back([this] { work(); });
    }
    ~PiecePool()
    {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
            pieces_.clear();
        }
        wake_.notify_all();
        for (auto& thread : threads_)
            thread.join();
    }
    PiecePool(const PiecePool&) = delete;
    PiecePool& operator=(const PiecePool&) = delete;

    template <typename Piece>
    std::future<WalkSteps> start(Piece piece)
    {
        std::packaged_task<WalkSteps()> task(std::move(piece));
        auto future = task.get_future();
        {
            std::lock_guard lock(mutex_);
            pieces_.push_back(std::move(task));
        }
        wake_.notify_one();
        return future;
    }

private:
    void work()
    {
        for (;;) {
            std::packaged_task<WalkSteps()> piece;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return closed_ || !pieces_.empty(); });
                if (closed_)
                    return;
                piece = std::move(pieces_.front());
                pieces_.pop_front();
            }
            piece();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::packaged_task<WalkSteps()>> pieces_;
    bool closed_ = false;
    std::vector<std::thread> threads_;
};

// Cuts a folder into pieces in walk order. A folder with few subfolders is listed here, so that
// its subfolders, not it, become pieces, and the threads have enough of them to share.
class WalkCutter {
public:
    WalkCutter(int32_t folderNumber, int32_t threads) : folderNumber_(folderNumber), threads_(threads), pool_(threads) {}

    // The pieces of the folder, the walk's stop last when a folder here cannot be listed.
    std::vector<std::future<WalkSteps>> cut(const fs::path& folder)
    {
        std::vector<std::future<WalkSteps>> pieces;
        try {
            cutFolder(folder, pieces);
        } catch (...) {
            pieces.push_back(readySteps(WalkStop{std::current_exception()}));
        }
        return pieces;
    }

private:
    static constexpr int32_t openedFolderBudget = 64;

    void cutFolder(const fs::path& folder, std::vector<std::future<WalkSteps>>& pieces)
    {
        const std::vector<Entry> entries = listFolder(folder);
        const auto subfolders = std::count_if(entries.begin(), entries.end(), [](const Entry& e) { return e.isFolder; });
        const bool openSubfolders = subfolders < 2 * threads_ && opened_ < openedFolderBudget;
        const auto onFile = [&](const Entry& entry) {
            if (!entry.isConfiguration) {
                pieces.push_back(readySteps(fileStep(folderNumber_, folder, entry, entries)));
                return;
            }
            pieces.push_back(pool_.start([this, folder, entry, entries] {
                WalkSteps steps;
                steps.push_back(fileStep(folderNumber_, folder, entry, entries));
                return steps;
            }));
        };
        const auto onFolder = [&](fs::path path) {
            if (openSubfolders) {
                ++opened_;
                cutFolder(path, pieces);
            } else {
                pieces.push_back(pool_.start([this, path = std::move(path)] { return subtreeSteps(folderNumber_, path); }));
            }
        };
        visitEntries(folder, entries, onFile, onFolder);
    }

    int32_t folderNumber_;
    int32_t threads_;
    int32_t opened_ = 0;
    PiecePool pool_;
};

// Takes the walk's steps in walk order: the warnings at once, the tasks' results as a walk with
// at most limit tasks pending would take them, the oldest as soon as more are pending.
class WalkResults {
public:
    explicit WalkResults(int32_t limit) : limit_(limit) {}

    void take(WalkStep step)
    {
        if (auto* outcome = std::get_if<TaskOutcome>(&step)) {
            pending_.push_back(std::move(*outcome));
            if (static_cast<int32_t>(pending_.size()) > limit_)
                takeOldest(true, "liveries search aborted, futs inner, {}");
        } else if (const auto* failure = std::get_if<EntryFailure>(&step)) {
            gf_logWarning(failure->warning);
        } else {
            std::rethrow_exception(std::get<WalkStop>(step).error);
        }
    }

    // Takes every result still pending.
    void finish(bool keep)
    {
        while (!pending_.empty())
            takeOldest(keep, "liveries search aborted, futs outer, {}");
    }

    // Each file's liveries sorted, the files in the order found: their stable sort.
    std::list<LiveryData> found() { return found_.take(); }

private:
    void takeOldest(bool keep, const char* warning)
    {
        TaskOutcome outcome = std::move(pending_.front());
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
            found_.add(std::move(outcome.liveries));
    }

    int32_t limit_;
    std::deque<TaskOutcome> pending_;
    SortedRuns<LiveryData> found_;
};

bool isReady(const std::future<WalkSteps>& piece)
{
    return piece.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// The walk on the task threads; throws the walk's stop. The walking thread does the spare
// work while the next piece is not ready.
void walkInPieces(int32_t folderNumber, const fs::path& folder, int32_t threads, WalkResults& results,
                  const SpareWork& spare)
{
    WalkCutter cutter(folderNumber, threads);
    bool spareLeft = static_cast<bool>(spare);
    for (auto& piece : cutter.cut(folder)) {
        if (gf_exitRequested())
            return;
        while (spareLeft && !isReady(piece))
            spareLeft = spare();
        for (WalkStep& step : piece.get())
            results.take(std::move(step));
    }
}

} // namespace

void lf_searchLiveriesinFolder(int32_t folderNumber, const fs::path& folder, const SpareWork& spare)
{
    const int32_t limit = std::max(taskLimiter.limit, 1);
    WalkResults results(limit);
    try {
        if (limit > 1) {
            walkInPieces(folderNumber, folder, limit, results, spare);
        } else {
            const auto take = [&results](WalkStep step) { results.take(std::move(step)); };
            walkSubtree(folderNumber, folder, take);
        }
        results.finish(true);
    } catch (const std::exception& e) {
        gf_logWarning(
            fmt::format("liveries search in folder {} aborted because of iterator problem: {}", folder.string(), e.what()));
        results.finish(false);
    }
    std::list<LiveryData> found = results.found();
    scannedLiveries.merge(found);
}

} // namespace apx

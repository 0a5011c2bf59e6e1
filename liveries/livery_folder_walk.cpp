// The walk of one scanned folder. On one thread the walk lists and reads as it goes. With more
// threads the folder is cut into pieces in walk order (the subtrees below its first levels and
// the configuration files of those levels); the task threads list and read the pieces, at most
// as many files ahead of the walking thread as tasks may be pending, and the walking thread
// takes their steps in walk order, so that every result, warning, report and log line of a
// reader comes in the order of the walk on one thread.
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
#include <condition_variable>
#include <deque>
#include <fmt/format.h>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>

namespace fs = std::filesystem;

namespace apx {

namespace {

using LiveryReader = std::list<LiveryData> (*)(int32_t, const fs::path&);

// What one scan task leaves: its liveries, its notes, its reader's log lines, and the
// exception that ended it.
struct TaskOutcome {
    std::list<LiveryData> liveries;
    ScanTaskNotes notes;
    LogHold log;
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

// What every step of one folder's walk needs: the folder's number, and the length of the
// scanned folder's own path, which the airport rule does not look at.
struct WalkRoot {
    int32_t folderNumber;
    size_t pathLength;
};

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
    const LogHold::Scope held(outcome.log);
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

// A folder the walk goes into: not below an airport folder of the scanned folder, and a path
// short enough. The scanned folder's own path may name anything, such as a backup of airports.
bool isWalkedFolder(const WalkRoot& walk, const Entry& entry, const fs::path& path)
{
    const std::string& text = path.native();
    return entry.isFolder && text.find("airport", walk.pathLength) == std::string::npos && text.size() < 250;
}

std::string entryWarning(const fs::path& path, const char* cause)
{
    return fmt::format("liveries search in {} aborted, cause: {}", path.native(), cause);
}

// A configuration file to read, with the listing of its folder that the walk took.
struct FileRead {
    int32_t folderNumber;
    fs::path path;
    sys::FolderEntries listing;

    WalkStep operator()()
    {
        try {
            return readConfigurationFile(folderNumber, path, std::move(listing));
        } catch (const std::exception& e) {
            return EntryFailure{entryWarning(path, e.what())};
        }
    }
};

// What an entry that is neither a folder nor passed over gives: its file to read, or its failure.
using FileTask = std::variant<FileRead, EntryFailure>;

FileTask fileTask(int32_t folderNumber, const fs::path& folder, const Entry& entry, const std::vector<Entry>& entries)
{
    fs::path path = folder / entry.name;
    try {
        if (!entry.isConfiguration)
            return EntryFailure{entryWarning(path, fs::filesystem_error("status", path, entry.error).what())};
        sys::FolderEntries listing = entriesOf(lf_folderOfFile(path), entries);
        return FileRead{folderNumber, std::move(path), std::move(listing)};
    } catch (const std::exception& e) {
        return EntryFailure{entryWarning(path, e.what())};
    }
}

// The task's step: the file read now, or the failure.
WalkStep stepOf(FileTask task)
{
    if (auto* read = std::get_if<FileRead>(&task))
        return (*read)();
    return std::get<EntryFailure>(std::move(task));
}

// Most entries are plain files, such as textures: nothing to do.
bool isPassedOver(const Entry& entry)
{
    return !entry.isFolder && !entry.isConfiguration && !failed(entry);
}

// The entries of a listed folder that the walk acts on, in order: each file that is not passed
// over to onFile, each folder walked into to onFolder; nothing more once an exit is requested.
template <typename OnFile, typename OnFolder>
void visitEntries(const WalkRoot& walk, const fs::path& folder, const std::vector<Entry>& entries, OnFile&& onFile,
                  OnFolder&& onFolder)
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
        if (isWalkedFolder(walk, entry, path))
            onFolder(std::move(path));
    }
}

// The walk of the folder and everything below it, each entry's task handed to the sink's file()
// in walk order.
template <typename Sink>
void walkSubtree(const WalkRoot& walk, const fs::path& folder, Sink& sink)
{
    const std::vector<Entry> entries = listFolder(folder);
    visitEntries(
        walk, folder, entries, [&](const Entry& entry) { sink.file(fileTask(walk.folderNumber, folder, entry, entries)); },
        [&](const fs::path& subfolder) { walkSubtree(walk, subfolder, sink); });
}

// Thrown on a task thread when its piece is no longer wanted.
struct PieceDropped {};

// Threads that walk the subtrees of a walk in the order they were handed in, and read the files
// found there in walk order, at most as many files ahead as the run-ahead: a file is read once
// fewer files than that are read, or being read, and not yet taken. The walking thread takes
// the steps in walk order, and while its next one is not there it reads a file handed out
// itself. On destruction the steps not yet taken are dropped and the threads joined.
class PiecePool {
    struct Piece;

public:
    class Sink {
    public:
        Sink(PiecePool& pool, Piece& piece) : pool_(pool), piece_(piece) {}
        void file(FileTask task) { pool_.add(piece_, std::move(task)); }

    private:
        PiecePool& pool_;
        Piece& piece_;
    };

    PiecePool(const WalkRoot& walk, int32_t threads, int32_t runAhead) : walk_(walk), runAhead_(runAhead)
    {
        threads_.reserve(static_cast<size_t>(threads));
        try {
            for (int32_t i = 0; i < threads; ++i)
                threads_.emplace_back([this] { run(); });
        } catch (const std::exception& e) {
            startFailure_ = e.what();
        }
    }
    ~PiecePool()
    {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
            pieces_.clear();
            reads_.clear();
        }
        work_.notify_all();
        for (auto& thread : threads_)
            thread.join();
    }
    PiecePool(const PiecePool&) = delete;
    PiecePool& operator=(const PiecePool&) = delete;

    int32_t threads() const { return static_cast<int32_t>(threads_.size()); }
    // Why a thread could not be started; empty when all were.
    const std::string& startFailure() const { return startFailure_; }

    void start(fs::path folder)
    {
        auto piece = std::make_unique<Piece>();
        piece->folder = std::move(folder);
        {
            std::lock_guard lock(mutex_);
            pieces_.push_back(piece.get());
            order_.push_back(std::move(piece));
        }
        work_.notify_one();
    }
    // A piece of one entry that the walking thread has listed itself.
    void startDone(FileTask task)
    {
        auto piece = std::make_unique<Piece>();
        piece->done = true;
        std::lock_guard lock(mutex_);
        order_.push_back(std::move(piece));
        addLocked(*order_.back(), std::move(task));
    }
    void startDone(WalkStop stop)
    {
        auto piece = std::make_unique<Piece>();
        piece->done = true;
        piece->steps.push_back({std::move(stop), std::nullopt, Step::State::ready});
        std::lock_guard lock(mutex_);
        order_.push_back(std::move(piece));
        dispatch();
    }

    // The next step in walk order, none after the last piece. While it is not there the
    // walking thread does the spare work, as long as some is left.
    std::optional<WalkStep> next(const SpareWork& spare, bool& spareLeft)
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (order_.empty())
                return std::nullopt;
            Piece& oldest = *order_.front();
            const bool more = oldest.taken < oldest.steps.size();
            if (more && oldest.steps[oldest.taken].state == Step::State::ready)
                return take(oldest);
            if (!more && oldest.done) {
                order_.pop_front();
                ++firstPiece_;
                dispatch();
            } else if (!reads_.empty()) {
                readNext(lock);
            } else {
                waitForStep(lock, spare, spareLeft);
            }
        }
    }

private:
    struct Step {
        enum class State { toRead, handedOut, ready };
        WalkStep step;
        std::optional<FileRead> read; // the file to read, kept until the step is taken
        State state = State::ready;
    };

    struct Piece {
        fs::path folder; // the subtree to walk, none for a piece the walking thread made
        std::deque<Step> steps; // appended only: a thread reads a step while more are added
        size_t taken = 0;       // by the walking thread
        bool done = false;
    };

    void waitForStep(std::unique_lock<std::mutex>& lock, const SpareWork& spare, bool& spareLeft)
    {
        if (spareLeft) {
            lock.unlock();
            spareLeft = spare();
            lock.lock();
            return;
        }
        walkerWaits_ = true;
        stepReady_.wait(lock);
        walkerWaits_ = false;
    }

    WalkStep take(Piece& piece)
    {
        Step& step = piece.steps[piece.taken++];
        if (step.read) {
            step.read.reset();
            --ahead_;
            dispatch();
        }
        return std::move(step.step);
    }

    // Hands out the files from the first one not yet handed out, while there is room.
    void dispatch()
    {
        int32_t queued = 0;
        while (ahead_ < runAhead_ && frontierPiece_ - firstPiece_ < order_.size()) {
            Piece& piece = *order_[frontierPiece_ - firstPiece_];
            if (frontierStep_ == piece.steps.size()) {
                if (!piece.done)
                    break;
                ++frontierPiece_;
                frontierStep_ = 0;
                continue;
            }
            Step& step = piece.steps[frontierStep_];
            if (step.state == Step::State::toRead) {
                step.state = Step::State::handedOut;
                reads_.emplace_back(&piece, frontierStep_);
                ++ahead_;
                ++queued;
            }
            ++frontierStep_;
        }
        for (; queued > 0; --queued)
            work_.notify_one();
    }

    // Reads the first file handed out, without the lock.
    void readNext(std::unique_lock<std::mutex>& lock)
    {
        const auto [piece, index] = reads_.front();
        reads_.pop_front();
        Step& step = piece->steps[index];
        lock.unlock();
        WalkStep result = (*step.read)();
        lock.lock();
        step.step = std::move(result);
        step.state = Step::State::ready;
        wakeWalker(*piece, index);
    }

    bool isWalkersNext(const Piece& piece, size_t index) const
    {
        return order_.front().get() == &piece && piece.taken == index;
    }

    void wakeWalker(const Piece& piece, size_t index)
    {
        if (walkerWaits_ && isWalkersNext(piece, index))
            stepReady_.notify_one();
    }

    void addLocked(Piece& piece, FileTask task)
    {
        if (auto* file = std::get_if<FileRead>(&task))
            piece.steps.push_back({{}, std::move(*file), Step::State::toRead});
        else
            piece.steps.push_back({std::get<EntryFailure>(std::move(task)), std::nullopt, Step::State::ready});
        dispatch();
    }

    void add(Piece& piece, FileTask task)
    {
        std::lock_guard lock(mutex_);
        if (closed_)
            throw PieceDropped{};
        addLocked(piece, std::move(task));
        wakeWalker(piece, piece.steps.size() - 1);
    }

    void end(Piece& piece, std::exception_ptr stop)
    {
        std::lock_guard lock(mutex_);
        if (closed_)
            return;
        if (stop)
            piece.steps.push_back({WalkStop{stop}, std::nullopt, Step::State::ready});
        piece.done = true;
        dispatch();
        wakeWalker(piece, piece.steps.size() - (stop ? 1 : 0));
    }

    void list(Piece& piece)
    {
        Sink sink(*this, piece);
        std::exception_ptr stop;
        try {
            walkSubtree(walk_, piece.folder, sink);
        } catch (const PieceDropped&) {
            return;
        } catch (...) {
            stop = std::current_exception();
        }
        end(piece, stop);
    }

    void run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            work_.wait(lock, [this] { return closed_ || !reads_.empty() || !pieces_.empty(); });
            if (closed_)
                return;
            if (!reads_.empty()) {
                readNext(lock);
                continue;
            }
            Piece* piece = pieces_.front();
            pieces_.pop_front();
            lock.unlock();
            list(*piece);
            lock.lock();
        }
    }

    WalkRoot walk_;
    int32_t runAhead_;
    std::mutex mutex_;
    std::condition_variable work_;      // a file or a piece handed out, or closed
    std::condition_variable stepReady_; // the walking thread's next step is there, or its piece ended
    std::deque<std::unique_ptr<Piece>> order_; // the pieces not yet taken whole, oldest first
    size_t firstPiece_ = 0;                    // the number of the oldest, counted from the first
    size_t frontierPiece_ = 0;                 // the first file not yet handed out: its piece's number
    size_t frontierStep_ = 0;                  // and its step
    std::deque<Piece*> pieces_;                // the pieces not yet begun
    std::deque<std::pair<Piece*, size_t>> reads_; // the files handed out, not yet begun
    int32_t ahead_ = 0;                           // files handed out and not yet taken
    bool walkerWaits_ = false;
    bool closed_ = false;
    std::string startFailure_;
    std::vector<std::thread> threads_;
};

// Cuts a folder into pieces in walk order and hands them to the pool. A folder with few
// subfolders is listed here, so that its subfolders, not it, become pieces, and the threads
// have enough of them to share.
class WalkCutter {
public:
    WalkCutter(const WalkRoot& walk, int32_t threads, PiecePool& pool) : walk_(walk), threads_(threads), pool_(pool) {}

    // The pieces of the folder, the walk's stop last when a folder here cannot be listed.
    void cut(const fs::path& folder)
    {
        try {
            cutFolder(folder);
        } catch (...) {
            pool_.startDone(WalkStop{std::current_exception()});
        }
    }

private:
    static constexpr int32_t openedFolderBudget = 64;

    void cutFolder(const fs::path& folder)
    {
        const std::vector<Entry> entries = listFolder(folder);
        const auto subfolders = std::count_if(entries.begin(), entries.end(), [](const Entry& e) { return e.isFolder; });
        const bool openSubfolders = subfolders < 2 * threads_ && opened_ < openedFolderBudget;
        const auto onFile = [&](const Entry& entry) { pool_.startDone(fileTask(walk_.folderNumber, folder, entry, entries)); };
        const auto onFolder = [&](fs::path path) {
            if (openSubfolders) {
                ++opened_;
                cutFolder(path);
            } else {
                pool_.start(std::move(path));
            }
        };
        visitEntries(walk_, folder, entries, onFile, onFolder);
    }

    WalkRoot walk_;
    int32_t threads_;
    int32_t opened_ = 0;
    PiecePool& pool_;
};

// Takes the walk's steps in walk order: the warnings at once, the tasks' results as a walk with
// at most limit tasks pending would take them, the oldest as soon as more are pending.
class WalkResults {
public:
    explicit WalkResults(int32_t limit) : limit_(limit) {}

    void take(WalkStep step)
    {
        if (auto* outcome = std::get_if<TaskOutcome>(&step)) {
            outcome->log.write();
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

// The walk on the walking thread alone: each file read as it is found.
struct WalkHere {
    WalkResults& results;

    void file(FileTask task) { results.take(stepOf(std::move(task))); }
};

// The walk on the task threads; throws the walk's stop.
void walkInPieces(const WalkRoot& walk, const fs::path& folder, int32_t threads, PiecePool& pool, WalkResults& results,
                  const SpareWork& spare)
{
    WalkCutter(walk, threads, pool).cut(folder);
    bool spareLeft = static_cast<bool>(spare);
    while (!gf_exitRequested()) {
        std::optional<WalkStep> step = pool.next(spare, spareLeft);
        // The pieces stop at an exit, so a step that comes after one may have gaps before it.
        if (!step || gf_exitRequested())
            return;
        results.take(std::move(*step));
    }
}

// The walk on as many task threads as could be started, else on the walking thread; throws
// the walk's stop.
void walkFolder(const WalkRoot& walk, const fs::path& folder, int32_t limit, WalkResults& results,
                const SpareWork& spare)
{
    if (limit > 1) {
        PiecePool pool(walk, limit, limit);
        if (!pool.startFailure().empty())
            gf_logWarning(fmt::format("liveries search in {}: thread cannot be started, cause: {}, {} of {} scan threads run",
                                      folder.string(), pool.startFailure(), pool.threads(), limit));
        if (pool.threads() > 0) {
            walkInPieces(walk, folder, limit, pool, results, spare);
            return;
        }
    }
    WalkHere here{results};
    walkSubtree(walk, folder, here);
}

} // namespace

void lf_searchLiveriesinFolder(int32_t folderNumber, const fs::path& folder, const SpareWork& spare)
{
    const int32_t limit = std::max(taskLimiter.limit, 1);
    WalkResults results(limit);
    try {
        walkFolder({folderNumber, folder.native().size()}, folder, limit, results, spare);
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

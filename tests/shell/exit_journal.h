// A recording fake of the exit services on a virtual clock: each call is journalled with the
// virtual millisecond at which it came, so that tests check what the exit did, in which order
// and when, without waiting.
#pragma once
#include "shell/final_exit.h"
#include "shell/startup.h"
#include "tests/shell/run_journal.h"
#include "traffic/traffic_services.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace apx::test {

// Services that act leave an entry through record(), while questions from the exit are answered
// without one; cancelQueuedCreate() does both. A test sets the public fields first, runs the exit
// and then reads calls(), timeOf() or posted().
class ExitJournal : public ExitServices {
public:
    // The exit must run on this same clock, or the times in the journal mean nothing. Its script
    // holds steps to run at given virtual milliseconds.
    ScriptClock clock;
    bool parkAirport = false;
    bool clientConnected = false;
    // What the exit sees of the worker (another thread may change them).
    std::atomic<bool> workerInRun{false};
    std::atomic<bool> workerAlive{false};
    // Runs inside the named call (to throw, or to act as another thread at that moment).
    std::string actionCall;
    // Set both before the exit starts, since they are read without the lock. The name must match
    // the whole entry with its argument, such as requestRemoval(BAW1).
    std::function<void()> action;

    // Hands out a copy, so a test can walk it while another thread records.
    std::vector<std::string> calls() const
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // The virtual millisecond of the first such call; -1 without one.
    int64_t timeOf(const std::string& call) const
    {
        std::lock_guard lock(mutex_);
        const auto found = std::find(calls_.begin(), calls_.end(), call);
        // calls_ and times_ grow together, so a position in one is the same position in the other.
        return found == calls_.end() ? -1 : times_[static_cast<size_t>(found - calls_.begin())];
    }
    // Millisecond 0 is a valid time, so only -1 means no call.
    bool called(const std::string& call) const { return timeOf(call) >= 0; }
    std::vector<uint32_t> posted() const
    {
        std::lock_guard lock(mutex_);
        return posted_;
    }

    void stopReaders() override { record("stopReaders"); }
    void requestRemoval(LiveAircraft& aircraft) override
    {
        // Noted first, so an action at this point still finds the aircraft in its old state.
        record("requestRemoval(" + aircraft.callsignKey + ")");
        aircraft.requestRemoval();
    }
    // Drops the create and erases its aircraft, the last record taking its place.
    bool cancelQueuedCreate(const std::string& callsignKey) override
    {
        record("cancelQueuedCreate(" + callsignKey + ")");
        const auto queued = std::find(queuedCreates.begin(), queuedCreates.end(), callsignKey);
        if (queued == queuedCreates.end())
            return false;
        queuedCreates.erase(queued);
        // Each key in queuedCreates needs its record in g_liveAircraft, as the result is used
        // directly.
        const auto aircraft = std::find_if(g_liveAircraft.begin(), g_liveAircraft.end(),
                                           [&](const LiveAircraft& a) { return a.callsignKey == callsignKey; });
        *aircraft = g_liveAircraft.back();
        // The last record now stands in the freed place, so a caller walking the list must look at
        // the same index again. When the erased one was itself the last, it is simply dropped.
        g_liveAircraft.pop_back();
        return true;
    }
    void removeStaticParked() override { record("removeStaticParked"); }
    void handOverRemovalQueue() override
    {
        record("handOverRemovalQueue");
        // The ids are kept for the test before the queue is emptied; a second handover would
        // replace them.
        handedOver.assign(g_removalQueue.begin(), g_removalQueue.end());
        g_removalQueue.clear();
    }
    void withdrawSimObjects() override { record("withdrawSimObjects"); }
    // True at once, so waiting for the objects to go adds nothing to the virtual times.
    bool simObjectsWithdrawn() override { return true; }
    bool workerRunning() override { return workerAlive; }
    bool workerInRunPhase() override { return workerInRun; }
    bool realTrafficConnected() override { return clientConnected; }
    void closeRealTrafficServer() override { record("closeRealTrafficServer"); }
    void requestSimLinkStop() override { record("requestSimLinkStop"); }
    void joinSimLink() override { record("joinSimLink"); }
    void clearRemovedGhosts() override { record("clearRemovedGhosts"); }
    void clearLiveryCache() override { record("clearLiveryCache"); }
    void removeFlightPlanFolder() override { record("removeFlightPlanFolder"); }
    void resetRealTrafficFeed() override { record("resetRealTrafficFeed"); }
    void resetSimLink() override { record("resetSimLink"); }
    void resetTrafficState() override { record("resetTrafficState"); }
    void logLiveryMatchingSummary() override { record("logLiveryMatchingSummary"); }
    void logUnmatchedAircraft() override { record("logUnmatchedAircraft"); }
    bool parkAirportSet() override { return parkAirport; }
    void leaveParkAirport() override { record("leaveParkAirport"); }
    void post(uint32_t message) override
    {
        // The number is written in hex with its prefix, so the entry for 0x8002 reads
        // post(0x8002).
        record(fmt::format("post({:#x})", message));
        // Taken only after record() has given the same mutex back, because it is not recursive.
        std::lock_guard lock(mutex_);
        posted_.push_back(message);
    }

    // The callsign keys whose creates are still queued.
    std::vector<std::string> queuedCreates;
    std::vector<uint32_t> handedOver;

private:
    void record(const std::string& call)
    {
        {
            // The lock ends with this block, because the action below may read the journal itself
            // or block for long.
            std::lock_guard lock(mutex_);
            calls_.push_back(call);
            times_.push_back(clock.millisecondsNow());
        }
        if (action && call == actionCall)
            action();
    }

    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    std::vector<int64_t> times_;
    std::vector<uint32_t> posted_;
};

// Real time, with every pause fifty times shorter: for exits beside real threads.
class FastClock : public LoopClock {
public:
    LoopTime now() override { return std::chrono::steady_clock::now(); }
    // A pause of 1 s lasts 20 ms, and a deadline already past gives a negative time, which returns
    // at once. Because now() is not sped up, it can still be before the deadline when the pause
    // ends.
    void sleepUntil(LoopTime deadline) override { std::this_thread::sleep_for((deadline - now()) / 50); }
};

// The program's exit services, noting at the post whether a worker or another thread still ran.
class WatchedProgramExit : public ExitServices {
public:
    // Calls go on to the program's own services, so an exit through this class has its full
    // effect.
    ExitServices& program = gf_programExitServices();
    std::atomic<bool> workerRanAtPost{false};
    // -1 means that nothing was posted yet, as 0 is a real count.
    std::atomic<int32_t> threadsAtPost{-1};
    std::atomic<int> posts{0};

    void stopReaders() override { program.stopReaders(); }
    void requestRemoval(LiveAircraft& aircraft) override { program.requestRemoval(aircraft); }
    bool cancelQueuedCreate(const std::string& key) override { return program.cancelQueuedCreate(key); }
    void removeStaticParked() override { program.removeStaticParked(); }
    void handOverRemovalQueue() override { program.handOverRemovalQueue(); }
    void withdrawSimObjects() override { program.withdrawSimObjects(); }
    bool simObjectsWithdrawn() override { return program.simObjectsWithdrawn(); }
    bool workerRunning() override { return program.workerRunning(); }
    bool workerInRunPhase() override { return program.workerInRunPhase(); }
    bool realTrafficConnected() override { return program.realTrafficConnected(); }
    void closeRealTrafficServer() override { program.closeRealTrafficServer(); }
    void requestSimLinkStop() override { program.requestSimLinkStop(); }
    void joinSimLink() override { program.joinSimLink(); }
    void clearRemovedGhosts() override { program.clearRemovedGhosts(); }
    void clearLiveryCache() override { program.clearLiveryCache(); }
    void removeFlightPlanFolder() override { program.removeFlightPlanFolder(); }
    void resetRealTrafficFeed() override { program.resetRealTrafficFeed(); }
    void resetSimLink() override { program.resetSimLink(); }
    void resetTrafficState() override { program.resetTrafficState(); }
    void logLiveryMatchingSummary() override { program.logLiveryMatchingSummary(); }
    void logUnmatchedAircraft() override { program.logUnmatchedAircraft(); }
    bool parkAirportSet() override { return program.parkAirportSet(); }
    void leaveParkAirport() override { program.leaveParkAirport(); }
    void post(uint32_t message) override
    {
        // Both values are read before the message goes out, since it may start a new worker that
        // would blur what the exit left behind.
        workerRanAtPost = gf_workerRunning();
        threadsAtPost = g_activeThreads.load();
        ++posts;
        program.post(message);
    }
};

} // namespace apx::test

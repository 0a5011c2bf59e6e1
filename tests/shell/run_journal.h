// A recording fake of the run phase's services on top of the loop journal, and a virtual
// clock whose sleeps play a script of the other threads' doings.
#pragma once
#include "shell/run_phase.h"
#include "tests/shell/loop_journal.h"

#include <functional>
#include <map>
#include <optional>

namespace apx::test {

// Each service writes its name and arguments to the journal instead of doing its work, so a test
// can compare the order of the calls. What the run phase gets back is set beforehand in the
// fields, and two hooks let a test act in the middle of a call.
class RunJournal : public LoopJournalOf<RunPhaseServices> {
public:
    // Left empty, findAirport reports that there is no such airport.
    std::optional<Airport> airport;
    UserAircraft userPosition;
    bool onGroundRequestFails = false;
    // The hooks start as lambdas that do nothing, because calling an empty std::function throws.
    std::function<void()> onCreateFolder = [] {};
    std::function<void()> onMainLoop = [] {};

    void setTopmost(bool topmost) override { record(fmt::format("setTopmost({})", topmost)); }
    void initSimConnectQueues(int32_t majorVersion) override
    {
        record(fmt::format("initSimConnectQueues({})", majorVersion));
    }
    void reserveTrafficContainers() override { record("reserveTrafficContainers"); }
    void createFlightPlanFolder() override
    {
        record("createFlightPlanFolder");
        // The call is recorded before the hook runs, so whatever the hook records comes after it.
        onCreateFolder();
    }
    void clearLinkLamps() override { record("clearLinkLamps"); }
    void setFeedShown(bool shown) override { record(fmt::format("setFeedShown({})", shown)); }
    void setFeedStarted() override { record("setFeedStarted"); }
    void readParkAirports() override { record("readParkAirports"); }
    void enableRereadButton() override { record("enableRereadButton"); }
    std::optional<Airport> findAirport(const std::string& icao) override
    {
        record(fmt::format("findAirport({})", icao));
        return airport;
    }
    void setDestination(const std::string& icao, LatLon position) override
    {
        record(fmt::format("setDestination({},{},{})", icao, position.lat, position.lon));
    }
    void disableRangeBox() override { record("disableRangeBox"); }
    void startSimLink() override { record("startSimLink"); }
    bool requestUserOnGround() override
    {
        record("requestUserOnGround");
        return !onGroundRequestFails;
    }
    void countSimConnectError() override { record("countSimConnectError"); }
    UserAircraft requestUserPosition() override
    {
        record("requestUserPosition");
        return userPosition;
    }
    void requestUserTitleAndModel() override { record("requestUserTitleAndModel"); }
    void startRealTrafficServer(const std::string& port) override
    {
        record(fmt::format("startRealTrafficServer({})", port));
    }
    void connectRealTraffic() override { record("connectRealTraffic"); }
    void closeRealTrafficServer() override { record("closeRealTrafficServer"); }
    void startWeatherReader() override { record("startWeatherReader"); }
    void startTrafficReader() override { record("startTrafficReader"); }
    void logWarning(std::string_view text) override { record(fmt::format("logWarning({})", text)); }
    void runMainLoop() override
    {
        record("mainLoop");
        onMainLoop();
    }
};

// Virtual time in milliseconds; the script runs what other threads do at a given time.
class ScriptClock : public LoopClock {
public:
    // Several actions may share one time; they run in the order in which they were added.
    std::multimap<int64_t, std::function<void()>> script;
    int64_t sleeps = 0;

    LoopTime now() override { return time; }
    void sleepUntil(LoopTime deadline) override
    {
        ++sleeps;
        // Time never runs backwards: at 500 ms a deadline of 300 leaves it at 500, yet the sleep
        // is counted and due actions still run.
        time = std::max(time, deadline);
        const int64_t ms = millisecondsNow();
        // Time has already jumped to the deadline. In a sleep from 0 to 1000, actions set for 200
        // and 900 run in that order, and both read 1000 from now().
        while (!script.empty() && script.begin()->first <= ms) {
            // The action is copied and its entry erased before the call, so it may add to the
            // script itself. A new entry that is already due runs in this same loop.
            auto action = script.begin()->second;
            script.erase(script.begin());
            action();
        }
    }
    int64_t millisecondsNow() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    }

private:
    // The clock starts at zero, so the script's keys are milliseconds since the start of the test.
    LoopTime time{};
};

} // namespace apx::test

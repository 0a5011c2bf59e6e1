// A recording fake of the loop services: every call is appended to a journal with the second
// the test driver says it is, so that tests check what ran, in which order and when.
#pragma once
#include "core/log.h"
#include "shell/main_loop.h"
#include "shell/run_phase.h"
#include "traffic/traffic_services.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace apx::test {

// Turns service calls made by the main loop into comparable text entries, without doing any real
// work. Most overrides format their name and arguments and pass the text to record(), which drops
// ignored names and appends the rest with the current value of second. A test sets second, the
// ignored names and the canned answers first, drives the loop, then reads the entries back through
// calls(), secondsOf() or count(). The class is a template so that the same recording can sit on
// top of a larger services class.
struct JournalEntry {
    int64_t second;
    std::string call;
    bool operator==(const JournalEntry&) const = default;
};

// Base: LoopServices, or a services class that extends it.
template <class Base>
class LoopJournalOf : public Base {
public:
    // The second that the next entries are recorded with.
    int64_t second = 0;
    // Kept in call order and not cleared by the fake, so a test that looks at a later phase by
    // itself empties it first.
    std::vector<JournalEntry> entries;
    // Calls that are not recorded (the every-step and every-second calls, usually).
    std::set<std::string> ignored;

    // Answers of the fake.
    bool noDataShown = false;
    // Decides both the return value of rereadParkAirports() and whether its message argument is
    // written.
    bool rereadLeavesMessage = false;
    // With the default answer of false no aircraft counts as handled, so the loop goes on to the
    // next one.
    std::function<bool(LiveAircraft&)> userAirCollision = [](LiveAircraft&) { return false; };
    // Runs inside every traffic tick (to throw, to take time, to request an exit).
    std::function<void()> onTrafficTick;

    // The calls recorded, without their seconds.
    std::vector<std::string> calls() const
    {
        std::vector<std::string> names;
        for (const JournalEntry& entry : entries)
            names.push_back(entry.call);
        return names;
    }
    // The seconds at which a call was recorded.
    std::vector<int64_t> secondsOf(const std::string& call) const
    {
        std::vector<int64_t> seconds;
        for (const JournalEntry& entry : entries) {
            // Compares the whole recorded text, arguments included: "showMinutesToRenewal" does
            // not find "showMinutesToRenewal(19)".
            if (entry.call == call)
                seconds.push_back(entry.second);
        }
        return seconds;
    }
    size_t count(const std::string& call) const { return secondsOf(call).size(); }

    void trafficTick() override
    {
        // Recorded before the hook runs, so the entry is there even when the hook throws.
        record("trafficTick");
        if (onTrafficTick)
            onTrafficTick();
    }
    void processSimNotices() override { record("processSimNotices"); }
    void checkReaderDataFlow() override { record("checkReaderDataFlow"); }
    // fmt writes a bool as a word, which gives "setTrafficIntake(true)", not a 1.
    void setTrafficIntake(bool open) override { record(fmt::format("setTrafficIntake({})", open)); }
    void dropPendingPositionBlocks() override { record("dropPendingPositionBlocks"); }
    void setTrafficReference(LatLon position) override
    {
        // fmt prints floating-point values in their shortest exact form, so 50.5 and 8.25 become
        // "setTrafficReference(50.5,8.25)".
        record(fmt::format("setTrafficReference({},{})", position.lat, position.lon));
    }
    void startCallsignCollection() override { record("startCallsignCollection"); }
    void sendUserPositionToRealTraffic() override { record("sendUserPositionToRealTraffic"); }
    void sendSimTimeToRealTraffic(int64_t unixSeconds) override
    {
        record(fmt::format("sendSimTimeToRealTraffic({})", unixSeconds));
    }
    void checkNextParkedTwin() override { record("checkNextParkedTwin"); }
    void removeStaticParked() override { record("removeStaticParked"); }
    void avoidCollisionUserGnd() override { record("avoidCollisionUserGnd"); }
    bool avoidCollisionUserAir(LiveAircraft& aircraft) override
    {
        record(fmt::format("avoidCollisionUserAir({})", aircraft.callsignKey));
        return userAirCollision(aircraft);
    }
    void avoidCollisionLiveParked() override { record("avoidCollisionLiveParked"); }
    void removeParkedTwin(LiveAircraft& aircraft) override
    {
        record(fmt::format("removeParkedTwin({})", aircraft.callsignKey));
    }
    void requestRemoval(AiAircraft& aircraft) override
    {
        // The object id is added because several aircraft can share a callsign; "DLH1#3" tells
        // which one was picked.
        record(fmt::format("requestRemoval({}#{})", aircraft.callsignKey, aircraft.objectId));
    }
    void freeReservedStand() override { record("freeReservedStand"); }

    void updateParkAirport(bool showProgress) override { record(fmt::format("updateParkAirport({})", showProgress)); }
    void renewStaticParking() override { record("renewStaticParking"); }
    bool rereadParkAirports(bool check, std::string& message) override
    {
        record(fmt::format("rereadParkAirports({})", check));
        if (rereadLeavesMessage)
            message = "re-read message";
        return rereadLeavesMessage;
    }

    void refreshCounters() override { record("refreshCounters"); }
    void countStatusSecond() override { record("countStatusSecond"); }
    void clearStatusAndError() override { record("clearStatusAndError"); }
    void showStatus(const std::string& text, bool log) override { record(fmt::format("showStatus({},{})", text, log)); }
    void showError(const std::string& text) override { record(fmt::format("showError({})", text)); }
    // A plain question to the fake: it is answered without an entry, so expected call lists do not
    // contain it.
    bool readerShowsNoData() override { return noDataShown; }
    void showMinutesToRenewal(int32_t minutes) override { record(fmt::format("showMinutesToRenewal({})", minutes)); }
    void disableParkingControls() override { record("disableParkingControls"); }
    void enableRereadControls() override { record("enableRereadControls"); }
    void setAutoRange() override { record("setAutoRange"); }

    void startSystemErrorExit() override { record("startSystemErrorExit"); }
    // Must run inside a catch handler. The bare throw rethrows the exception being handled in
    // order to read its text, and without one it would end the program. An exception not derived
    // from std::exception is recorded as "?".
    void reportException(std::string_view functionName) override
    {
        std::string what = "?";
        try {
            throw;
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        record(fmt::format("reportException({},{})", functionName, what));
    }

    void logUnmatchedAircraft() override { record("logUnmatchedAircraft"); }
    void logLiveryMatchingSummary() override { record("logLiveryMatchingSummary"); }

    // Recorded under the short name "log", which is also the name to put into ignored.
    void logText(std::string_view text) override { record(fmt::format("log({})", text)); }
    void flushLog() override { record("flushLog"); }
    // A fixed time, so tests can compare g_weekTimeNow with makeWeekTime(3, 20) whenever they run;
    // the clock text below is fixed for the same reason.
    WeekTime weekTimeNow() override { return makeWeekTime(3, 20); }
    std::string utcClockText() override { return "12:00:00"; }

protected:
    void record(std::string call)
    {
        // The name is the text before the first bracket; without a bracket find() gives npos and
        // substr() keeps the whole text. Ignoring "showStatus" thus covers it with any arguments.
        // The name is a copy, so call can still be moved into the entry.
        const std::string name = call.substr(0, call.find('('));
        if (!ignored.contains(name))
            entries.push_back({second, std::move(call)});
    }
};

using LoopJournal = LoopJournalOf<LoopServices>;

} // namespace apx::test

/*
 * Exercises the rules that thin out aircraft parked at stands: expiry of live ones that have been
 * silent too long, and removal of parked ones beyond a wanted count. The fixture sets the
 * parameters so that two parked aircraft are wanted; a test may then change them. No test waits
 * for time to pass: the records get a backdated steady-clock value or week time, the function
 * under test is called, and the outcome is read from the object states, g_parkedLiveList or the
 * main window's average.
 */
#include "core/parameter_catalogue.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"
#include "tests/traffic/stand_fixture.h"
#include "traffic/traffic_limits.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>

namespace apx::test {
namespace {

// 60 seconds times 10,000,000 units of 100 ns.
constexpr int64_t perMinute = 600000000; // steady clock in 100 ns units

int64_t steadyNow()
{
    using Units = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;
    return std::chrono::duration_cast<Units>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class TrafficLimits : public StandFixture {
protected:
    void SetUp() override
    {
        StandFixture::SetUp();
        // With this parameter on, live aircraft are neither expired nor cut, so the removal tests
        // need it off.
        INITIAL_LOAD_ONLY.value = false;
        g_parkedLiveList.clear();
        // Every one of the three stands, at most two: two parked aircraft are wanted.
        CUSTOM_PARKING_PERCENTAGE.value = 100;
        CUSTOM_MAX_PARK.value = 2;
    }

    static AiAircraft& addParkedSince(const std::string& callsign, uint32_t standNumber, WeekTime since)
    {
        AiAircraft& parked = addParked(callsign, standNumber);
        parked.parkedSince = since;
        return parked;
    }

    // Also false when no parked aircraft has the callsign, so a false result does not prove that
    // the record still exists.
    static bool removingParked(const std::string& callsign)
    {
        return std::any_of(g_parkedAircraft.begin(), g_parkedAircraft.end(), [&](const AiAircraft& a) {
            return a.callsign == callsign && a.objectState == ObjectState::Removing;
        });
    }

    // Parked live and silent at its stand for the minutes (plus a little, as time goes by).
    static LiveAircraft& addSilent(const std::string& key, int32_t category, int32_t minutes)
    {
        LiveAircraft& aircraft = addLive(key, 1);
        aircraft.category = category;
        // The extra half minute keeps the whole-minute count stable: 90 minutes are stored as
        // 90.5, which still counts as 90 when the check runs a moment later.
        aircraft.parkedClock = steadyNow() - minutes * perMinute - perMinute / 2;
        return aircraft;
    }
};

TEST_F(TrafficLimits, LiveAircraftSilentAtTheirStandExpireByCategory)
{
    const LiveAircraft& heavy = addSilent("HVY", Heavy, 120);
    const LiveAircraft& largeOld = addSilent("OLD", Large, 91);
    // Large is pinned to the minute, as 90 stays and 91 goes. Heavy is only bracketed, as 120
    // stays and 181 goes.
    const LiveAircraft& largeAtLimit = addSilent("LIM", Large, 90);
    const LiveAircraft& heavyOld = addSilent("HOLD", Heavy, 181);
    LiveAircraft& reported = addSilent("REP", Large, 500);
    // This flag keeps the aircraft despite its 500 minutes, and the list then shows it with 0
    // minutes.
    reported.sampledAtStand = true;

    gf_removeExpiredParkedLive();
    EXPECT_FALSE(removing(heavy));
    EXPECT_TRUE(removing(largeOld));
    EXPECT_FALSE(removing(largeAtLimit));
    EXPECT_TRUE(removing(heavyOld));
    EXPECT_FALSE(removing(reported));
    // The two removed aircraft are missing from the list. The three kept ones come in the reverse
    // of the order they were added, which here is also ascending by minutes.
    ASSERT_EQ(g_parkedLiveList.size(), 3u);
    EXPECT_EQ(g_parkedLiveList[0].callsignKey, "REP");
    EXPECT_EQ(g_parkedLiveList[0].minutes, 0);
    EXPECT_EQ(g_parkedLiveList[1].callsignKey, "LIM");
    EXPECT_EQ(g_parkedLiveList[1].minutes, 90);
    EXPECT_EQ(g_parkedLiveList[2].callsignKey, "HVY");
    EXPECT_EQ(g_parkedLiveList[2].standNumber, 1u);
}

TEST_F(TrafficLimits, WithInitialLoadOnlyNoLiveAircraftExpires)
{
    INITIAL_LOAD_ONLY.value = true;
    const LiveAircraft& old = addSilent("OLD", Large, 400);
    gf_removeExpiredParkedLive();
    EXPECT_FALSE(removing(old));
    ASSERT_EQ(g_parkedLiveList.size(), 1u);
    // The list is still filled with the real silent time when expiry is off.
    EXPECT_EQ(g_parkedLiveList[0].minutes, 400);
}

TEST_F(TrafficLimits, TheLiveAircraftSilentLongestAreRemovedFirst)
{
    const LiveAircraft& recent = addSilent("NEW", Large, 5);
    const LiveAircraft& oldest = addSilent("OLD", Large, 60);
    const LiveAircraft& middle = addSilent("MID", Large, 30);
    gf_removeLongestParkedLive(2);
    EXPECT_TRUE(removing(oldest));
    EXPECT_TRUE(removing(middle));
    EXPECT_FALSE(removing(recent));
    // Two of the three are already being removed, so a request for five finds one left and must
    // stop there.
    gf_removeLongestParkedLive(5);
    EXPECT_TRUE(removing(recent)) << "more than there are removes them all";
}

TEST_F(TrafficLimits, TheParkedCountAndAverageFitCoverOnlyLiveAircraftAtStandsInTheSimulator)
{
    g_weekTimeNow = makeWeekTime(1, 20);
    // The second argument counts half hours: 20 - 16 = 4 units, which is two hours.
    addLive("A", 1).parkedSince = makeWeekTime(1, 16); // two hours
    addLive("B", 2).parkedSince = makeWeekTime(1, 20); // just now
    addLive("C", 0);
    LiveAircraft& leaving = addLive("D", 3);
    leaving.objectState = ObjectState::Removing;

    EXPECT_EQ(gf_countParkedLive(false), 2);
    // A value the calculation cannot give, so the 1.5 below proves that the call with true wrote
    // it.
    mainWindow.liveAverageFit = -1.0f;
    EXPECT_EQ(gf_countParkedLive(true), 2);
    EXPECT_FLOAT_EQ(mainWindow.liveAverageFit, 1.5f); // (4 + 0) / (2 x 2) + 0.5

    // With nothing parked the average must become 0 instead of dividing by a count of zero.
    g_liveAircraft.clear();
    EXPECT_EQ(gf_countParkedLive(true), 0);
    EXPECT_FLOAT_EQ(mainWindow.liveAverageFit, 0.0f);
}

TEST_F(TrafficLimits, ALiveAircraftAboutToParkBeyondTheWantedCountRemovesTheOneSilentLongest)
{
    const LiveAircraft& recent = addSilent("NEW", Large, 10);
    const LiveAircraft& oldest = addSilent("OLD", Large, 50);
    // The argument is the number about to park: 2 + 0 stays within the two wanted, while 2 + 1
    // exceeds it by one.
    gf_checkMaxPark(0);
    EXPECT_FALSE(removing(oldest)) << "two parked are wanted";
    gf_checkMaxPark(1);
    EXPECT_TRUE(removing(oldest));
    EXPECT_FALSE(removing(recent));
}

TEST_F(TrafficLimits, BeyondTheWantedCountTheStaticAircraftParkedLongestGoesOverTheWeeksEnd)
{
    // MON has stood for 8 half hours and SUN for 32. A plain comparison of week times would take
    // SUN for the newer one, because day 7 is greater than day 1.
    g_weekTimeNow = makeWeekTime(1, 24); // Monday noon
    addParkedSince("MON", 1, makeWeekTime(1, 16));
    addParkedSince("SUN", 2, makeWeekTime(7, 40));
    addParkedSince("GONE", 3, makeWeekTime(1, 20)).objectState = ObjectState::Removing;
    gf_checkMaxPark(0);
    EXPECT_TRUE(removingParked("SUN")) << "Sunday evening is longer ago than Monday morning";
    EXPECT_FALSE(removingParked("MON"));
}

TEST_F(TrafficLimits, InitialLoadOnlyKeepsLiveAircraftButStillCutsStaticOnes)
{
    INITIAL_LOAD_ONLY.value = true;
    g_weekTimeNow = makeWeekTime(3, 20);
    const LiveAircraft& live = addSilent("OLD", Large, 50);
    addSilent("NEW", Large, 5);
    addParkedSince("EARLY", 1, makeWeekTime(3, 2));
    addParkedSince("LATE", 2, makeWeekTime(3, 18));
    // Two live, two static and one arriving aircraft are well beyond the two wanted, yet a single
    // static one goes.
    gf_checkMaxPark(1);
    EXPECT_FALSE(removing(live));
    EXPECT_TRUE(removingParked("EARLY"));
    EXPECT_FALSE(removingParked("LATE")) << "at most one static aircraft per call";
}

TEST_F(TrafficLimits, WhenNoParkedAircraftAreWantedNothingIsCut)
{
    // Zero switches the cutting off; it does not mean that every parked aircraft has to go.
    CUSTOM_MAX_PARK.value = 0;
    const LiveAircraft& live = addSilent("OLD", Large, 50);
    addParkedSince("EARLY", 1, makeWeekTime(3, 2));
    gf_checkMaxPark(1);
    EXPECT_FALSE(removing(live));
    EXPECT_FALSE(removingParked("EARLY"));
}

} // namespace
} // namespace apx::test

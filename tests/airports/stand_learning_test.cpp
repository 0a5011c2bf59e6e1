/*
 * Checks how the stand table learns from observed traffic. gf_addRealOption and gf_addSoftOption
 * credit a half hour to an aircraft at a numbered stand, creating or extending an option for that
 * weekday, while gf_learnSoftOption picks a stand itself for a live aircraft that has none. The
 * stand keeps a record per aircraft id, with the time of the last credit, and this record decides
 * whether a gap is filled. Soft learning also depends on the traffic clock and on softLearnSlots,
 * so a test sets the clock before it learns.
 */
#include "airports/stand_learning.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"
#include "tests/airports/stand_fixture.h"
#include "traffic/live_aircraft.h"
#include "traffic/traffic_services.h"

#include <gmock/gmock.h>

using namespace apx;
using namespace apx::test;

namespace {

class StandLearning : public StandFixture {
protected:
    void SetUp() override
    {
        StandFixture::SetUp();
        // softLearnSlots is global; an entry left from another test could hold an aircraft back
        // for the next half hours.
        softLearnSlots.clear();
        LEARN_SOFT.value = true;
        WEEK.value = false;
        parkAirport.softLearningAllowed = true;
    }

    // The traffic clock at the half hour of the week (1 January 2024 was a Monday).
    static void clockAt(uint32_t day, uint32_t slot)
    {
        // The extra 60 seconds put the clock a minute inside the half hour rather than on its
        // edge. clockAt(2, 21) adds 86400 + 37800 + 60 seconds to Monday midnight and so means
        // Tuesday 10:31.
        g_professionalFeed = true;
        g_feedTrafficTime = 1704067200.0 + (day - 1) * 86400.0 + slot * 1800.0 + 60.0;
    }

    static LiveAircraft liveAt(double metres, Aircraft plane)
    {
        PositionSample sample;
        sample.position = metresEast(metres);
        LiveAircraft live(sample, std::move(plane), 0.0);
        // Both the sample and the live position are set, so the aircraft is at the same place
        // whichever of them is read.
        live.position = sample.position;
        return live;
    }
};

TEST_F(StandLearning, RealUseCreatesAnOptionAndFillsShortGaps)
{
    standsAre({{"A1"}, {"A2", 100}});
    const Aircraft plane = aircraft(17.0);
    Stand& a2 = stand("A2");

    // Stand numbers start at 1, so 2 means A2. A missing option is created with this one slot, and
    // a record under the aircraft's id 40001 points to it by its sequence number.
    EXPECT_TRUE(gf_addRealOption(2, plane, false, makeWeekTime(3, 20), false));
    ASSERT_EQ(a2.options.size(), 1u);
    EXPECT_EQ(a2.options[0].hours, halfHours({20}));
    EXPECT_EQ(a2.options[0].day, 3);
    EXPECT_EQ(a2.realUse.at(40001).weekTime, makeWeekTime(3, 20));
    EXPECT_EQ(a2.realUse.at(40001).sequence, 1);
    EXPECT_EQ(parkAirport.standUpdateCount, 1);
    EXPECT_EQ(mainWindow.learnUpdates, 1);

    // 90 minutes later: the two half hours between are filled too.
    EXPECT_TRUE(gf_addRealOption(2, plane, true, makeWeekTime(3, 23), false));
    EXPECT_EQ(a2.options[0].hours, halfHours({20, 21, 22, 23}));
    EXPECT_EQ(a2.realUse.at(40001).weekTime, makeWeekTime(3, 23));

    // Three hours later the gap stays open and the record keeps its time.
    EXPECT_TRUE(gf_addRealOption(2, plane, true, makeWeekTime(3, 29), false));
    EXPECT_EQ(a2.options[0].hours, halfHours({20, 21, 22, 23, 29}));
    EXPECT_EQ(a2.realUse.at(40001).weekTime, makeWeekTime(3, 23));

    // Another weekday is another option.
    EXPECT_TRUE(gf_addRealOption(2, plane, false, makeWeekTime(4, 29), false));
    EXPECT_EQ(a2.options.size(), 2u);
    // One update for each of the four successful calls, including those that only extended an
    // option.
    EXPECT_EQ(parkAirport.standUpdateCount, 4);
    EXPECT_TRUE(stand("A1").options.empty());
}

TEST_F(StandLearning, DepartureForgetsTheAircraft)
{
    standsAre({{"A1"}, {"A2", 100}});
    const Aircraft plane = aircraft(17.0);
    gf_addRealOption(1, plane, false, makeWeekTime(3, 20), false);

    // The last argument marks a departure. With an option for the day already there, the call only
    // erases the usage record: it returns false, and the update count stays at the 1 from the
    // arrival.
    EXPECT_FALSE(gf_addRealOption(1, plane, true, makeWeekTime(3, 20), true));
    EXPECT_TRUE(stand("A1").realUse.empty());
    EXPECT_EQ(parkAirport.standUpdateCount, 1);

    // A departure without an option of the day creates one and records the aircraft.
    EXPECT_TRUE(gf_addRealOption(2, plane, true, makeWeekTime(3, 20), true));
    EXPECT_EQ(stand("A2").options.size(), 1u);
    EXPECT_TRUE(stand("A2").realUse.contains(40001));
}

TEST_F(StandLearning, RealUseIsRefused)
{
    const Aircraft plane = aircraft(17.0);
    EXPECT_FALSE(gf_addRealOption(1, plane, false, makeWeekTime(3, 20), false)); // no stands

    // An option with learned set to false counts as archived. It blocks learning for its day at
    // A1, so the refused aircraft must neither extend it nor get a second option beside it.
    standsAre({{"A1", 0, 20, {use("G-EUPT", 3, halfHours({10}), false)}}, {"A2", 100}});
    const struct {
        const char* what;
        std::string registration;
        std::string key;
        uint32_t standNumber;
    } cases[] = {
        {"an archived option of the day", "G-EUPT", "BAW123", 1},
        {"no registration", "", "BAW123", 2},
        {"no callsign key", "G-EUPT", "", 2},
        {"no such stand", "G-EUPT", "BAW123", 3},
    };
    for (const auto& c : cases) {
        const Aircraft refused = aircraft(17.0, c.registration, c.key);
        EXPECT_FALSE(gf_addRealOption(c.standNumber, refused, true, makeWeekTime(3, 20), false)) << c.what;
    }
    // A refusal must leave no trace: no option, no extra hour and no counted update.
    EXPECT_EQ(stand("A1").options.size(), 1u);
    EXPECT_EQ(stand("A1").options[0].hours, halfHours({10}));
    EXPECT_TRUE(stand("A2").options.empty());
    EXPECT_EQ(parkAirport.standUpdateCount, 0);
}

TEST_F(StandLearning, AnOptionLeftOutOfAComputationIsTakenBackInByItsAircraft)
{
    // A1 puts the aircraft's own option between two foreign ones, to show that only its own is
    // taken back in. A2 holds an archived option and A3 a soft one.
    standsAre({{"A1", 0, 20, {use("G-X", 3, halfHours({10})), use("G-EUPT", 3, halfHours({10})), use("G-Y", 3, {})}},
               {"A2", 100, 20, {use("G-EUPT", 3, halfHours({10}), false)}},
               {"A3", 200, 20, {use("G-EUPT", 3, halfHours({10}), true, true)}}});
    for (Stand& s : parkAirport.stands)
        for (StandOption& option : s.options)
            option.sequence = 0; // the aircraft flew live while static parking was computed
    const Aircraft plane = aircraft(17.0);

    EXPECT_TRUE(gf_addRealOption(1, plane, true, makeWeekTime(3, 11), false));
    const Stand& a1 = stand("A1");
    ASSERT_EQ(a1.options.size(), 3u);
    // The sequence is restored from the place in the list: the second option becomes 2 again, and
    // its neighbours stay at 0. No new option is added; slot 11 goes into the old one.
    EXPECT_EQ(a1.options[1].sequence, 2);
    EXPECT_EQ(a1.options[1].hours, halfHours({10, 11}));
    EXPECT_EQ(a1.options[0].sequence, 0);
    EXPECT_EQ(a1.realUse.at(40001).sequence, 2);

    // An archived option taken back in still keeps the learning off for its day.
    EXPECT_FALSE(gf_addRealOption(2, plane, false, makeWeekTime(3, 11), false));
    EXPECT_EQ(stand("A2").options.size(), 1u);
    EXPECT_EQ(stand("A2").options[0].hours, halfHours({10}));

    EXPECT_TRUE(gf_addSoftOption(3, plane, false, makeWeekTime(3, 11)));
    ASSERT_EQ(stand("A3").options.size(), 1u);
    EXPECT_EQ(stand("A3").options[0].sequence, 1);
    EXPECT_EQ(stand("A3").options[0].hours, halfHours({10, 11}));
}

// The aircraft is seen on Sunday at slot 46, then on Monday at 0 and 2. The record still stands at
// Sunday 46 when the last call comes, a gap of four half hours across the end of the week, which
// is short enough to fill. Slot 47 goes to the Sunday option and 1 to the Monday one, and the
// record then moves to Monday 2 and the second option.
TEST_F(StandLearning, GapAcrossMidnightFillsBothDays)
{
    standsAre({{"A1"}});
    const Aircraft plane = aircraft(17.0);
    Stand& a1 = stand("A1");
    gf_addRealOption(1, plane, true, makeWeekTime(7, 46), false);
    gf_addRealOption(1, plane, true, makeWeekTime(1, 0), false); // a new option; the record stays
    EXPECT_EQ(a1.realUse.at(40001).weekTime, makeWeekTime(7, 46));

    EXPECT_TRUE(gf_addRealOption(1, plane, true, makeWeekTime(1, 2), false));
    ASSERT_EQ(a1.options.size(), 2u);
    EXPECT_EQ(a1.options[0].hours, halfHours({46, 47}));
    EXPECT_EQ(a1.options[1].hours, halfHours({0, 1, 2}));
    EXPECT_EQ(a1.realUse.at(40001).weekTime, makeWeekTime(1, 2));
    EXPECT_EQ(a1.realUse.at(40001).sequence, 2);
}

TEST_F(StandLearning, SoftLearningCreditsTheBestFittingFreeStand)
{
    // For a half span of 17 m, S15 is too small (15 + 1.8 = 16.8 m), BUSY is used in this very
    // slot and CARGO is not for this aircraft. Of S19, S30 and S40 the smallest that fits wins,
    // although S40 is nearer to the aircraft at 500 m.
    standsAre({{"S30", 0, 30},
               {"S15", 50, 15},
               {"S19", 100, 19},
               {"S40", 150, 40},
               {"BUSY", 200, 19, {use("G-ABCD", 1, halfHours({20}))}},
               {"CARGO", 250, 19, {}, true}});
    clockAt(1, 20);
    const LiveAircraft live = liveAt(500, aircraft(17.0));

    gf_learnSoftOption(live);
    Stand& chosen = stand("S19");
    ASSERT_EQ(chosen.options.size(), 1u);
    EXPECT_TRUE(chosen.options[0].soft);
    EXPECT_TRUE(chosen.options[0].learned);
    EXPECT_EQ(chosen.options[0].hours, halfHours({20}));
    EXPECT_TRUE(chosen.softUse.contains(40001));
    EXPECT_THAT(softLearnSlots, ::testing::ElementsAre(std::pair<uint32_t, int32_t>{40001, 20}));
    for (const char* other : {"S30", "S15", "S40", "CARGO"})
        EXPECT_TRUE(stand(other).options.empty()) << other;

    // Still recorded there half an hour later: the stand is credited again at once.
    clockAt(1, 21);
    gf_learnSoftOption(live);
    EXPECT_EQ(chosen.options[0].hours, halfHours({20, 21}));
    EXPECT_THAT(softLearnSlots, ::testing::ElementsAre(std::pair<uint32_t, int32_t>{40001, 21}));
}

TEST_F(StandLearning, SoftLearningHandlesAnAircraftOncePerHourAndAHalf)
{
    standsAre({{"A1"}, {"A2", 100}});
    Aircraft plane = aircraft(17.0, "");
    plane.hexId = 40002;
    const LiveAircraft live = liveAt(0, plane);
    // The entry of the other aircraft, with slot 5, would allow learning at once. It must not be
    // mistaken for this one's, which has slot 18.
    softLearnSlots = {{40001, 5}, {40002, 18}};

    // Slot 20 is two half hours after 18: nothing is learned, and the entry keeps its old slot so
    // that the wait is not prolonged.
    clockAt(2, 20);
    gf_learnSoftOption(live);
    EXPECT_TRUE(stand("A1").options.empty() && stand("A2").options.empty());
    EXPECT_EQ(softLearnSlots[1].second, 18);

    clockAt(2, 21); // three half hours on; without a registration soft learning still runs
    gf_learnSoftOption(live);
    // Both stands are alike, so either may be chosen; what matters is that just one option is
    // made.
    EXPECT_EQ(stand("A1").options.size() + stand("A2").options.size(), 1u);
    EXPECT_EQ(softLearnSlots[1].second, 21);
}

TEST_F(StandLearning, SoftLearningLeavesAircraftAlone)
{
    clockAt(5, 30);
    // The real use lies in slot 31, one half hour after the clock's 30, and is still expected to
    // keep soft learning away from this aircraft.
    const StandOption realNow = use("G-EUPT", 5, halfHours({31}));
    standsAre({{"A1", 0, 20, {realNow}}, {"A2", 100}});
    const struct {
        const char* what;
        double metresAway;
        uint32_t standNumber;
        bool learnSoft;
        bool allowed;
    } cases[] = {
        {"real use covers the aircraft", 0, 0, true, true},
        {"more than 5 nm away", 5.01 * metresPerNm, 0, true, true},
        {"at a stand", 0, 1, true, true},
        {"LEARN_SOFT off", 0, 0, false, true},
        {"not allowed at the airport", 0, 0, true, false},
    };
    for (const auto& c : cases) {
        LEARN_SOFT.value = c.learnSoft;
        parkAirport.softLearningAllowed = c.allowed;
        LiveAircraft live = liveAt(c.metresAway, aircraft(17.0));
        live.standNumber = c.standNumber;
        gf_learnSoftOption(live);
        // A new soft option could appear at either stand: A2 must stay empty and A1 must keep just
        // its real one.
        EXPECT_TRUE(stand("A2").options.empty()) << c.what;
        EXPECT_EQ(stand("A1").options.size(), 1u) << c.what;
        // Clears what a case may have recorded, so that the waiting time cannot decide the next
        // one.
        softLearnSlots.clear();
    }
}

TEST_F(StandLearning, AverageFitOfParkedAircraft)
{
    g_weekTimeNow = makeWeekTime(2, 10);
    // Gives parking times at slots 10, 8 and 6. The subtraction is unsigned, so the slot of the
    // week time above must not be smaller than the largest value in this list.
    for (uint32_t slotsAgo : {0u, 2u, 4u}) {
        AiAircraft parked;
        parked.objectState = slotsAgo == 4 ? ObjectState::Removing : ObjectState::InSimulator;
        parked.parkedSince = makeWeekTime(2, 10 - slotsAgo);
        g_parkedAircraft.push_back(parked);
    }
    AiAircraft waiting;
    waiting.objectState = ObjectState::CreateRequested;
    waiting.parkedSince = makeWeekTime(1, 0);
    g_parkedAircraft.push_back(waiting);

    // The aircraft being removed still counts, while the one only requested does not, although it
    // is in the list. Counting also refreshes the average shown in the main window.
    EXPECT_EQ(gf_countParkedStatics(true), 3);
    EXPECT_FLOAT_EQ(mainWindow.staticAverageFit, 1.5f);

    WEEK.value = true;
    // The two calls drop the requested aircraft and then the one being removed, which leaves the
    // two in the simulator.
    g_parkedAircraft.pop_back();
    g_parkedAircraft.pop_back();
    EXPECT_EQ(gf_countParkedStatics(true), 2);
    EXPECT_FLOAT_EQ(mainWindow.staticAverageFit, 1.5f);

    WEEK.value = false;
    g_parkedAircraft.clear();
    // With nobody parked the average is set to 0, so no old value remains and nothing is divided
    // by a count of zero.
    EXPECT_EQ(gf_countParkedStatics(true), 0);
    EXPECT_FLOAT_EQ(mainWindow.staticAverageFit, 0.0f);
}

} // namespace

/*
 * Checks how aircraft are chosen for the stands of an airport from the uses recorded for each
 * stand. Each test describes its stands and settings through shared globals, runs one computation
 * and reads the outcome back from the parking queue, staticFit, parkingBusy, the main window or
 * the log text. Time is counted in half-hour slots of a weekday, and an offset is the number of
 * slots the search went back from g_weekTimeNow. Stands, settings and clock therefore have to be
 * in place before the computation is called.
 */
#include "tests/airports/static_fixture.h"

#include "shell/main_window.h"
#include "traffic/traffic_reader.h"

#include <gtest/gtest.h>

namespace apx::test {
namespace {

constexpr int32_t wednesday = 3;

std::vector<int32_t> queuedOffsets()
{
    std::vector<int32_t> offsets;
    for (const ParkingItem& item : parkAirport.parkingQueue)
        offsets.push_back(item.offset);
    return offsets;
}

std::vector<std::string> queuedCallsigns()
{
    std::vector<std::string> callsigns;
    for (const ParkingItem& item : parkAirport.parkingQueue)
        callsigns.push_back(item.callsign);
    return callsigns;
}

TEST_F(StaticParkingTest, WantedCountRoundsThePercentageOfTheStands)
{
    struct Case {
        int32_t stands;
        int32_t percentage;
        int32_t customPercentage;
        int32_t customMax;
        int32_t wanted;
        int32_t shownPercent;
    };
    // The value -1 leaves a custom setting out of play. Counts are rounded: 3 stands at 30 % are
    // 0.9 and give 1, 5 stands at 30 % are 1.5 and give 2. A custom maximum lowers the result and
    // the shown percentage follows it, so 2 of 10 stands show 20. Without a custom setting a low
    // percentage can still give 1 where the product is 0, as for 1 stand at 0 %.
    for (const Case& c : {Case{1, 0, -1, -1, 1, 0}, Case{3, 30, -1, -1, 1, 30}, Case{3, 60, -1, -1, 2, 60},
                          Case{5, 30, -1, -1, 2, 30}, Case{10, 30, -1, 0, 0, 0}, Case{10, 30, -1, 2, 2, 20},
                          Case{10, 30, 0, -1, 0, 0}, Case{0, 30, -1, -1, 1, 30}, Case{0, 60, -1, -1, 0, 60},
                          Case{0, 60, -1, 5, 0, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.stands << " stands at " << c.percentage << "%");
        // The cases share one airport, so the stands of the previous case have to go first.
        parkAirport.stands.clear();
        for (int32_t i = 0; i < c.stands; ++i)
            addStand(std::to_string(i), 100.0 * i, 20, {});
        parking_percentage.value = c.percentage;
        CUSTOM_PARKING_PERCENTAGE.value = c.customPercentage;
        CUSTOM_MAX_PARK.value = c.customMax;
        EXPECT_EQ(gf_wantedParkedCount(), c.wanted);
        // The call above also writes the count and the percentage to the window, so these two can
        // only be read after it.
        EXPECT_EQ(mainWindow.maxPark, c.wanted);
        EXPECT_EQ(mainWindow.maxParkPercent, c.shownPercent);
    }
}

// Now is Wednesday slot 20, so the uses in slots 20, 19, 18 and 16 lie at offsets 0, 1, 2 and 4.
// The expected queues below follow from these distances.
class ComputationTest : public StaticParkingTest {
protected:
    // Six stands far apart: two used now, one each half an hour, an hour and two hours ago,
    // and one without use.
    void SetUp() override
    {
        StaticParkingTest::SetUp();
        addStand("A", 0, 20, {use("KLM", "B738", "R1", "NOW1", wednesday, {20})});
        addStand("B", 200, 20, {use("KLM", "B738", "R2", "NOW2", wednesday, {20})});
        addStand("C", 400, 20, {use("KLM", "B738", "R3", "BACK1", wednesday, {19})});
        addStand("D", 600, 20, {use("KLM", "B738", "R4", "BACK2", wednesday, {18})});
        addStand("E", 800, 20, {use("KLM", "B738", "R5", "BACK4", wednesday, {16})});
        addStand("F", 1000, 20, {});
        numberStands();
        g_weekTimeNow = makeWeekTime(wednesday, 20);
    }
};

TEST_F(ComputationTest, QueueHoldsTheBestFitsLastUpToTheWantedCount)
{
    // 67 % of 6 is 4.02, so 4 are wanted. Offset 0 yields A and B, offset 1 yields C and offset 2
    // yields D, which completes the count; E at offset 4 is not reached.
    parking_percentage.value = 67; // 4 of 6
    gf_computeStaticParking();
    EXPECT_EQ(queuedOffsets(), (std::vector<int32_t>{2, 1, 0, 0}));
    EXPECT_EQ(staticFit.real, 2);
    // -1 shows that no soft pass ran, because the real one found enough.
    EXPECT_EQ(staticFit.soft, -1);
    EXPECT_TRUE(parkingBusy);
    EXPECT_NE(logText().find("4 real positions found, Max fit=24 hours, day 3, hh:20 or 10.5 hrs fit: 1.5 hour"),
              std::string::npos);
    EXPECT_NE(logText().find("4 positions (67% vs wanted 67%, with Max fit=24 hours)"), std::string::npos);
}

TEST_F(ComputationTest, MaxFitZeroSearchesOnlyTheCurrentHalfHour)
{
    MAX_FIT.value = 0;
    // With soft uses off, the queue shows the result of the real search alone.
    PARK_SOFT.value = false;
    gf_computeStaticParking();
    EXPECT_EQ(queuedCallsigns(), (std::vector<std::string>{"NOW1", "NOW2"}));
}

TEST_F(ComputationTest, SoftPassFillsWhatTheRealPassLeftOnlyWhenAllowed)
{
    // F gets a soft use in the current slot. The real uses within one slot are NOW1, NOW2 and
    // BACK1, three of the six wanted.
    stand("F").options.push_back(use("BAW", "A320", "R6", "SOFT1", wednesday, {20}, "", true));
    stand("F").options.back().sequence = 1;
    MAX_FIT.value = 1;
    parking_percentage.value = 100;
    PARK_SOFT.value = false;
    gf_computeStaticParking();
    EXPECT_EQ(queuedCallsigns().size(), 3u);

    for (BoolParameter* allow : std::initializer_list<BoolParameter*>{&PARK_SOFT, &PARK_FAKE}) {
        // Both switches are cleared first, so each round proves that one of them alone is enough.
        PARK_SOFT.value = PARK_FAKE.value = false;
        allow->value = true;
        // Every option goes back to sequence 1, so that the second round starts from the same
        // options as the first.
        for (Stand& s : parkAirport.stands)
            for (StandOption& option : s.options)
                option.sequence = 1;
        gf_computeStaticParking();
        EXPECT_EQ(queuedCallsigns().size(), 4u);
        EXPECT_EQ(staticFit.real, 1);
        EXPECT_EQ(staticFit.soft, 1);
        EXPECT_TRUE(staticFit.softMark);
    }
}

TEST_F(ComputationTest, RealPassThatSucceedsLeavesTheSoftUsesAlone)
{
    stand("F").options.push_back(use("BAW", "A320", "R6", "SOFT1", wednesday, {20}, "", true));
    stand("F").options.back().sequence = 1;
    // The real uses of A and B cover the two wanted, so SOFT1 is not taken although it would fit
    // at offset 0.
    parking_percentage.value = 34; // 2 of 6
    gf_computeStaticParking();
    EXPECT_EQ(queuedCallsigns(), (std::vector<std::string>{"NOW1", "NOW2"}));
    EXPECT_FALSE(staticFit.softMark);
}

TEST_F(ComputationTest, SurplusOfTheLastOffsetIsCutFromTheBack)
{
    // Nothing at offset 1, then three stands at offset 2 where one more is needed: the first of
    // them stays with the two of offset 0.
    stand("C").options[0].hours = HoursBitset{}.set(18);
    // Slot 18 is added beside 16, so E is now found at offset 2 instead of 4.
    stand("E").options[0].hours.set(18);
    parking_percentage.value = 50; // 3 of 6
    gf_computeStaticParking();
    EXPECT_EQ(queuedCallsigns(), (std::vector<std::string>{"BACK1", "NOW1", "NOW2"}));
    EXPECT_EQ(queuedOffsets(), (std::vector<int32_t>{2, 0, 0}));
}

TEST_F(ComputationTest, LiveCallsignsCollectedSinceTheAnnouncementAreLeftOut)
{
    trafficReader.feed.collectCallsigns = true;
    // BACK1_ differs from the callsign BACK1 by its underscore and still keeps it out. BACK4 lies
    // beyond the two slots, so only two uses remain.
    trafficReader.feed.callsignsSeen = {"NOW1", "BACK1_"};
    parking_percentage.value = 100;
    MAX_FIT.value = 2;
    PARK_SOFT.value = false;
    gf_computeStaticParking();
    EXPECT_EQ(queuedCallsigns(), (std::vector<std::string>{"BACK2", "NOW2"}));
    // The run ends the collecting and empties the list, so old callsigns do not affect the next
    // one.
    EXPECT_FALSE(trafficReader.feed.collectCallsigns);
    EXPECT_TRUE(trafficReader.feed.callsignsSeen.empty());
}

TEST_F(ComputationTest, ReservedStandStaysFree)
{
    parkAirport.reservedStand = "A";
    MAX_FIT.value = 0;
    PARK_SOFT.value = false;
    gf_computeStaticParking();
    EXPECT_EQ(queuedCallsigns(), std::vector<std::string>{"NOW2"});
    EXPECT_TRUE(stand("A").reserved);
}

TEST_F(ComputationTest, NothingFoundEnablesTheControlsAgain)
{
    // One day later the latest use lies 48 slots back, far outside the limit of 3.
    g_weekTimeNow = makeWeekTime(wednesday + 1, 20);
    MAX_FIT.value = 3;
    // Set beforehand so that the check below can show the flag being cleared.
    parkingBusy = true;
    gf_computeStaticParking();
    EXPECT_TRUE(parkAirport.parkingQueue.empty());
    EXPECT_FALSE(parkingBusy);
    EXPECT_NE(logText().find("no parking positions found"), std::string::npos);
}

} // namespace
} // namespace apx::test

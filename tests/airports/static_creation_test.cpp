/*
 * Tests how queued parking items become parked aircraft. Each call of gf_createNextStaticParked
 * takes the item at the back of the queue, looks up its stand and livery, checks the live aircraft
 * nearby, and then adds both a parked aircraft and a matching create request. An item that fails
 * one of these checks is removed without creating anything. The tests share global lists and the
 * identifier counter, so the expected numbers depend on the order of the calls.
 */
#include "tests/airports/static_fixture.h"

#include "airports/static_creation.h"
#include "liveries/livery_index.h"
#include "shell/main_window.h"

#include <gtest/gtest.h>

namespace apx::test {
namespace {

constexpr int32_t monday = 1;
constexpr int32_t sunday = 7;

const std::string klmTitle = "KLM Boeing 737-800";

// Airline, type and registration are fixed, so the items differ in callsign, stand and timing. The
// airline and type match the livery title entered in SetUp.
ParkingItem item(std::string callsign, uint32_t standNumber, int32_t offset = 0, std::string second = "",
                 bool nextSlotToo = true)
{
    return {0, offset, "KLM", "B738", standNumber, std::move(callsign), std::move(second), "PH-BXA", false, nextSlotToo};
}

// Builds three stands for the tests: A and B are 40 m apart with 25 m radii and so are neighbours,
// while C stands clear of both. C also gets a cargo flag and a heading, so that a test can see
// them copied to the parked aircraft. The base SetUp has to run first, since it resets the
// settings and lists used here.
class CreationTest : public StaticParkingTest {
protected:
    void SetUp() override
    {
        StaticParkingTest::SetUp();
        liveryIndex = LiveryIndex{};
        liveryIndex.airlineTypeTitles[0]["KLM"]["B738"] = {klmTitle};
        addStand("A", 0, 25, {});
        addStand("B", 40, 25, {});
        addStand("C", 300, 25, {});
        stand("C").cargo = true;
        stand("C").heading = 1.0;
        numberStands();
        // Set close to the start of the week so that an item with an offset reaches back across
        // the week end.
        g_weekTimeNow = makeWeekTime(monday, 1);
    }
    void TearDown() override
    {
        liveryIndex = LiveryIndex{};
        StaticParkingTest::TearDown();
    }
    // The callsign is fixed because the expected log texts quote KLM77. Movement state and stand
    // number decide whether the aircraft is in the way.
    static void addLive(int32_t movementState, uint32_t standNumber)
    {
        LiveAircraft& live = g_liveAircraft.emplace_back();
        live.callsignKey = "KLM77";
        live.movementState = movementState;
        live.standNumber = standNumber;
    }
};

TEST(ParkedName, ComesFromTheCallsignInUseWithOneStar)
{
    struct Case {
        ParkingItem item;
        uint32_t counter;
        const char* name;
    };
    // Trailing underscores and stars are removed before a single star is added, so KLM123__ and
    // KLM123* give the same name. The second callsign replaces the first when nextSlotToo is
    // false. An empty callsign is built from the airline and the counter: KLM and 17 give KLM17*.
    const Case cases[] = {
        {item("KLM123_", 1), 5, "KLM123*"},
        {item("KLM123", 1, 0, "KLM124", false), 5, "KLM124*"},
        {item("KLM123", 1, 0, "KLM124", true), 5, "KLM123*"},
        {item("KLM123*", 1), 5, "KLM123*"},
        {item("KLM123__", 1), 5, "KLM123*"},
        {item("", 1), 17, "KLM17*"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lf_parkedName(c.item, c.counter), c.name) << c.item.callsign;
}

TEST_F(CreationTest, EachCallCreatesTheBackItemWithItsCreateRequest)
{
    // KLM2 is at the back and is created first. Its offset of 3 leads to the parkedSince below:
    // Monday 1 less three half hours is Sunday 46.
    parkAirport.parkingQueue = {item("KLM1", 1), item("KLM2", 3, 3)};

    gf_createNextStaticParked();
    ASSERT_EQ(g_parkedAircraft.size(), 1u);
    ASSERT_EQ(parkAirport.parkingQueue.size(), 1u);
    const AiAircraft& parked = g_parkedAircraft[0];
    EXPECT_EQ(parked.callsignKey, "KLM2*");
    EXPECT_EQ(parked.callsign, "KLM2");
    EXPECT_EQ(parked.registration, "PH-BXA");
    // The counter is raised before it is used, so the first identifier is 1 when counting starts
    // from 0.
    EXPECT_EQ(parked.hexId, 1u);
    EXPECT_EQ(parked.standNumber, 3u);
    EXPECT_DOUBLE_EQ(parked.standPosition.lat, stand("C").position.lat);
    EXPECT_DOUBLE_EQ(parked.standPosition.lon, stand("C").position.lon);
    EXPECT_DOUBLE_EQ(parked.standHeading, 1.0);
    EXPECT_TRUE(parked.standCargo);
    EXPECT_EQ(parked.category, Large);
    EXPECT_EQ(parked.objectState, ObjectState::CreateRequested);
    EXPECT_EQ(parked.parkedSince, makeWeekTime(sunday, 46));
    EXPECT_EQ(parked.liveryTitle, klmTitle);
    ASSERT_EQ(g_parkedCreateQueue.size(), 1u);
    const AiCreateRequest& request = g_parkedCreateQueue.front();
    EXPECT_EQ(request.callsign, "KLM2*");
    EXPECT_EQ(request.liveryTitle, klmTitle);
    EXPECT_EQ(request.hexid, 1);
    EXPECT_DOUBLE_EQ(request.initPosition.latitude, stand("C").position.lat);
    EXPECT_DOUBLE_EQ(request.initPosition.longitude, stand("C").position.lon);
    // The stand heading is in radians and the request takes degrees: 1.0 * 180 / pi is about
    // 57.2958.
    EXPECT_DOUBLE_EQ(request.initPosition.heading, 57.29577951308232);
    EXPECT_EQ(request.initPosition.onGround, 1u);
    EXPECT_EQ(request.initPosition.altitude, 0.0);

    gf_createNextStaticParked();
    EXPECT_EQ(g_parkedAircraft.size(), 2u);
    EXPECT_EQ(g_parkedAircraft[1].callsignKey, "KLM1*");
    EXPECT_EQ(g_parkedAircraft[1].hexId, 2u);
    EXPECT_TRUE(parkAirport.parkingQueue.empty());
}

TEST_F(CreationTest, LiveAircraftParkingOnOrBesideTheStandPreventsTheCreation)
{
    struct Case {
        const char* name;
        int32_t movementState;
        uint32_t standNumber;
        bool created;
        const char* logged;
    };
    // A live aircraft matters when it is heading for or standing at the item's own stand or a
    // neighbour. One still airborne does not prevent the creation, even with this stand assigned.
    const Case cases[] = {
        {"to this stand", MovementState::ToStand, 1, false, "A       : no static parking for KLM1, live aircraft KLM77 standing here"},
        {"at the neighbour", MovementState::AtStand, 2, false,
         "A       : no static parking for KLM1, live aircraft KLM77 is adjacent at B, possibly colliding"},
        {"at a stand farther away", MovementState::AtStand, 3, true, nullptr},
        {"still airborne for this stand", MovementState::Airborne, 1, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_liveAircraft.clear();
        g_parkedAircraft.clear();
        g_parkedCreateQueue.clear();
        addLive(c.movementState, c.standNumber);
        parkAirport.parkingQueue = {item("KLM1", 1)};
        gf_createNextStaticParked();
        // The item is gone in both outcomes, so a prevented creation is not tried again from the
        // queue.
        EXPECT_TRUE(parkAirport.parkingQueue.empty());
        EXPECT_EQ(g_parkedAircraft.size(), c.created ? 1u : 0u);
        EXPECT_EQ(g_parkedCreateQueue.size(), c.created ? 1u : 0u);
        if (c.logged != nullptr) {
            EXPECT_NE(logText().find(c.logged), std::string::npos);
        }
    }
}

TEST_F(CreationTest, ItemsWithoutStandOrLiveryAreDropped)
{
    // There are three stands, so 9 matches none of them. Number 0 takes the same way out but has
    // its own log text.
    parkAirport.parkingQueue = {item("KLM1", 9)};
    gf_createNextStaticParked();
    EXPECT_NE(logText().find("===> stand with id unknown not found"), std::string::npos);
    parkAirport.parkingQueue = {item("KLM1", 0)};
    gf_createNextStaticParked();
    EXPECT_NE(logText().find("===> stand with id sid==0? not found"), std::string::npos);

    ParkingItem unknownAirline = item("XYZ1", 1);
    unknownAirline.airline = "XYZ";
    unknownAirline.type = "ZZZZ";
    parkAirport.parkingQueue = {unknownAirline};
    gf_createNextStaticParked();

    EXPECT_TRUE(parkAirport.parkingQueue.empty());
    EXPECT_TRUE(g_parkedAircraft.empty());
    EXPECT_TRUE(g_parkedCreateQueue.empty());
}

TEST_F(CreationTest, EmptyStandTableLeavesTheQueueAlone)
{
    parkAirport.stands.clear();
    parkAirport.parkingQueue = {item("KLM1", 1)};
    gf_createNextStaticParked();
    // With no stands the call returns before taking an item, unlike an unknown stand number, which
    // costs the item.
    EXPECT_EQ(parkAirport.parkingQueue.size(), 1u);
}

TEST_F(CreationTest, IdentifiersCountToNineThousandNineHundredNinetyNineThenStartAtZero)
{
    // The three calls step the counter to 9999, then to 0 and then to 1. The unnamed item is last
    // in the queue and so goes first, which is why its name carries 9999. Stand 3 is used twice: a
    // parked aircraft already there does not stop the second creation.
    parkedAircraftCounter = 9998;
    parkAirport.parkingQueue = {item("KLM1", 1), item("KLM2", 3), item("", 3)};
    for (int i = 0; i < 3; ++i)
        gf_createNextStaticParked();
    ASSERT_EQ(g_parkedAircraft.size(), 3u);
    EXPECT_EQ(g_parkedAircraft[0].hexId, 9999u);
    EXPECT_EQ(g_parkedAircraft[0].callsignKey, "KLM9999*");
    EXPECT_EQ(g_parkedAircraft[1].hexId, 0u);
    EXPECT_EQ(g_parkedAircraft[2].hexId, 1u);
}

} // namespace
} // namespace apx::test

/*
 * Drives gf_updateParkAirport step by step, with the position, height and ground flag of the user
 * aircraft as input. One step chooses an airport from the list, the next loads its parking file,
 * and later steps keep it or close it again. The outcome is spread over global state: parkAirport,
 * the traffic feed, the live aircraft, the parameters and the list file. The set-up must have read
 * the list before a step can choose from it.
 */
#include "airports/park_airport_list.h"
#include "airports/park_step.h"
#include "airports/parking_services.h"
#include "core/parameter_catalogue.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "tests/airports/sample_airport_fixture.h"
#include "traffic/traffic_reader.h"
#include "traffic/traffic_services.h"

#include <algorithm>
#include <gmock/gmock.h>

using namespace apx;
using namespace apx::test;
using ::testing::HasSubstr;

namespace fs = std::filesystem;

namespace {

const LatLon heathrow{51.47, -0.4543};
// About 0.6 nm south of the airport position above. An aircraft on the ground here is on stand G1,
// which then becomes the reserved stand.
const LatLon standG1{51.4596, -0.4580};
const LatLon northolt{51.553, -0.418167};

// Due north of a position by the distance (a minute of latitude is a nautical mile).
LatLon northOf(LatLon from, double nm)
{
    return {from.lat + nm / 60.0, from.lon};
}

// EGLL as the only park airport.
class ParkStepTest : public SampleAirportFixture {
protected:
    void SetUp() override
    {
        SampleAirportFixture::SetUp();
        writeFile(parkAirportsFile, "EGLL\n");
        ASSERT_TRUE(gf_readParkAirports());
        // Starts as true so that a test can see the load switch it off.
        LEARN_SOFT.value = true;
        g_groundStateKnown = true;
    }
    // Sets what a park step reads about the user. The height matters for an airborne aircraft and
    // stays zero in the ground tests.
    static void userAt(LatLon position, bool onGround, double aboveGroundFeet = 0.0)
    {
        g_userAircraft.latitude = position.lat;
        g_userAircraft.longitude = position.lon;
        g_userAircraft.altitudeAboveGround = aboveGroundFeet;
        g_userOnGround = onGround;
    }
    static std::string parkIcao() { return gf_parkAirportDisplay().icao; }
    // Two park steps: the choice, then the load.
    static void chooseAndLoad()
    {
        gf_updateParkAirport(false);
        gf_updateParkAirport(false);
    }
};

TEST_F(ParkStepTest, OnTheGroundTheAirportIsChosenAndLoadedOneStepLater)
{
    userAt(standG1, true);
    gf_updateParkAirport(true);
    EXPECT_EQ(parkIcao(), "EGLL");
    EXPECT_TRUE(parkAirport.newParkAirport);
    // The first step only chooses. Callsigns are collected from now on, before the stands are
    // there.
    EXPECT_FALSE(parkAirport.standsLoaded);
    EXPECT_TRUE(parkingBusy);
    EXPECT_TRUE(trafficReader.feed.collectCallsigns);

    gf_updateParkAirport(false);
    EXPECT_FALSE(parkAirport.newParkAirport);
    EXPECT_TRUE(parkAirport.standsLoaded);
    EXPECT_TRUE(parkAirport.parkAirportLoaded);
    EXPECT_EQ(parkAirport.stands.size(), 20u);
    // The reference is the airport altitude of 83 from the parking file, so it is known only after
    // the load.
    EXPECT_EQ(trafficReader.feed.groundReference, 83.0);
    const std::string log = logText();
    EXPECT_THAT(log, HasSubstr("User aircraft on the ground at EGLL"));
    EXPECT_THAT(log, HasSubstr("The park airport is EGLL (LHR)"));
}

TEST_F(ParkStepTest, AirborneTheFirstListAirportIsInSightWithinBothLimits)
{
    struct Case {
        const char* name;
        double distanceNm;
        double aboveGroundFeet;
        bool inSight;
    };
    // 18000 ft is still in sight and one foot more is not. The distance limit lies between 19.99
    // and 20.1 nm, and a single exceeded limit is enough to rule the airport out.
    for (const Case& c : {Case{"at the limits", 19.99, 18000.0, true}, Case{"too high", 19.99, 18001.0, false},
                          Case{"too far", 20.1, 18000.0, false}}) {
        SCOPED_TRACE(c.name);
        userAt(northOf(heathrow, c.distanceNm), false, c.aboveGroundFeet);
        gf_updateParkAirport(false);
        EXPECT_EQ(parkIcao(), c.inSight ? "EGLL" : "");
        EXPECT_EQ(parkAirport.newParkAirport, c.inSight);
        // An airport chosen in one case would still be there in the next, so each case starts from
        // a cleared state with the list read again.
        gf_resetParkAirportState();
        gf_readParkAirports();
    }
}

TEST_F(ParkStepTest, TheParkAirportIsKeptInSightAndLeftOutOfSight)
{
    userAt(northOf(heathrow, 10.0), false, 3000.0);
    chooseAndLoad();
    ASSERT_TRUE(parkAirport.standsLoaded);

    // 15 nm is farther than before but within the limit, so the loaded airport stays.
    userAt(northOf(heathrow, 15.0), false, 3000.0);
    gf_updateParkAirport(false);
    EXPECT_EQ(parkIcao(), "EGLL");

    userAt(northOf(heathrow, 25.0), false, 3000.0);
    gf_updateParkAirport(false);
    EXPECT_EQ(parkIcao(), "");
    EXPECT_FALSE(parkAirport.standsLoaded);
    EXPECT_TRUE(parkAirport.stands.empty());
    // The traffic feed must forget the position as well, not just the park airport itself.
    EXPECT_FALSE(trafficReader.feed.parkAirportPosition.has_value());
    EXPECT_THAT(logText(), HasSubstr("EGLL (LHR) is out of sight (25.0 nm), parked aircraft will be removed"));
}

TEST_F(ParkStepTest, ANearerListAirportInSightReplacesTheParkAirport)
{
    writeFile(parkAirportsFile, "EGLL\nEGWU\n");
    gf_readParkAirports();
    // A negative distance goes south: 3 nm below Heathrow, away from Northolt, so that EGLL is the
    // nearer one and gets chosen.
    userAt(northOf(heathrow, -3.0), false, 2000.0);
    chooseAndLoad();
    ASSERT_EQ(parkIcao(), "EGLL");

    // Over Northolt now: it comes first in the list and is nearer than the park airport.
    userAt(northolt, false, 2000.0);
    gf_updateParkAirport(false);
    // This step only closes EGLL. The new airport is not taken over at once, because the parked
    // aircraft are removed first; choosing it is left to a later step.
    EXPECT_EQ(parkIcao(), "");
    EXPECT_THAT(logText(), HasSubstr("EGWU is in sight (0.0 nm), parked aircraft at EGLL (LHR) will be removed first"));

    // Northolt has no parking file: chosen, then closed again by the load.
    chooseAndLoad();
    EXPECT_EQ(parkIcao(), "");
    EXPECT_THAT(logText(), HasSubstr("EGWU not found"));
}

TEST_F(ParkStepTest, GoodLearnedDataSwitchesSoftLearningOffAndIsSavedOnLeaving)
{
    userAt(standG1, true);
    chooseAndLoad();
    EXPECT_FALSE(LEARN_SOFT.value);
    EXPECT_FALSE(parkAirport.softLearningAllowed);
    // The switched-off parameter counts as a change to be saved, so leaving writes the learned
    // file even with 0 stand updates.
    EXPECT_TRUE(parkChangesPending);

    gf_leaveParkAirport();
    EXPECT_TRUE(fs::exists("airports/learned/stock/EGLL.xml"));
    EXPECT_THAT(logText(), HasSubstr("\"airports/learned/stock/EGLL.xml\" saved with 0 updates and one or more "
                                     "parameter changes"));
}

TEST_F(ParkStepTest, TheUsersStandBecomesTheReservedStandWhenTheAirportLoads)
{
    userAt(standG1, true);
    chooseAndLoad();
    // The list held only "EGLL" before; the load found the user on G1 and saved that stand.
    EXPECT_EQ(readFile(parkAirportsFile), "EGLL,G1\r\n");
    EXPECT_EQ(parkAirport.reservedStand, "G1");
    EXPECT_TRUE(parkAirport.reservedStandFound);
    EXPECT_EQ(gf_parkAirportDisplay().reservedStand, "G1");
}

TEST_F(ParkStepTest, LeavingWithdrawsTheLiveAircraftAtStandsAndRestoresMaxLive)
{
    userAt(standG1, true);
    chooseAndLoad();
    struct Live {
        uint32_t hexId;
        int32_t movement;
        int32_t object;
    };
    // One aircraft for each way of leaving. 11 is on its way to a stand and is kept with its
    // stand, 12 and 13 are removed, 14 has been requested but not created yet and can only be
    // marked for removal later, and 15 is in the air and left alone.
    for (const Live& live : {Live{11, MovementState::ToStand, inSimulator}, Live{12, MovementState::PushingBack, inSimulator},
                             Live{13, MovementState::Taxiing, inSimulator}, Live{14, MovementState::AtStand, createRequested},
                             Live{15, MovementState::Airborne, inSimulator}}) {
        LiveAircraft& aircraft = g_liveAircraft.emplace_back();
        aircraft.hexId = live.hexId;
        // Differs from hexId so that the queue check below shows which of the two numbers is
        // queued.
        aircraft.objectId = live.hexId + 100;
        aircraft.callsignKey = "CS" + std::to_string(live.hexId);
        aircraft.movementState = live.movement;
        aircraft.objectState = live.object;
        aircraft.standNumber = 3;
        aircraft.standPosition = {51.47, -0.48};
    }
    // The user's own limit differs from the one in force, so the 25 after leaving shows that it
    // was restored.
    g_userMaxLive = 25;
    MAX_LIVE.value = 10;

    gf_leaveParkAirport();
    // Looks aircraft up by hexId, so the checks do not depend on their position in the list. The
    // id must be present.
    const auto live = [](uint32_t hexId) -> const LiveAircraft& {
        return *std::find_if(g_liveAircraft.begin(), g_liveAircraft.end(),
                             [&](const LiveAircraft& a) { return a.hexId == hexId; });
    };
    EXPECT_EQ(live(11).objectState, inSimulator);
    EXPECT_EQ(live(11).standNumber, 3u);
    EXPECT_EQ(live(12).objectState, removing);
    EXPECT_EQ(live(12).standNumber, 0u);
    EXPECT_EQ(live(12).standPosition.lat, 0.0);
    EXPECT_EQ(live(13).objectState, removing);
    EXPECT_TRUE(live(14).removeWhenCreated);
    EXPECT_EQ(live(14).standNumber, 0u);
    EXPECT_EQ(live(15).objectState, inSimulator);
    // The queue holds object ids, 12 + 100 and 13 + 100, in the order of the aircraft. 14 is
    // absent because it does not exist in the simulator yet.
    EXPECT_EQ(std::vector<uint32_t>(g_removalQueue.begin(), g_removalQueue.end()), (std::vector<uint32_t>{112, 113}));
    EXPECT_EQ(MAX_LIVE.value, 25);
}

TEST_F(ParkStepTest, ARereadTakesOverTheReservedStandEditedInTheFile)
{
    writeFile(parkAirportsFile, "EGLL,501\n");
    gf_readParkAirports();
    // In the air, so the load finds no stand under the user and the 501 from the file stays
    // reserved.
    userAt(northOf(heathrow, 5.0), false, 1500.0);
    chooseAndLoad();
    ASSERT_EQ(parkAirport.reservedStand, "501");

    writeFile(parkAirportsFile, "EGLL,G1\n");
    std::string message;
    EXPECT_TRUE(gf_rereadParkAirports(true, message));
    EXPECT_EQ(message, "reserved stand changed from \"501\" to \"G1\"");
    EXPECT_EQ(parkAirport.reservedStand, "G1");
    // The flag has to move along with the name: G1 gets it and the other stands must not have it.
    for (const Stand& stand : parkAirport.stands)
        EXPECT_EQ(stand.reserved, stand.id == "G1") << stand.id;

    // Without the check, or with nothing changed, the list is only read again.
    writeFile(parkAirportsFile, "EGLL,502\n");
    message.clear();
    EXPECT_TRUE(gf_rereadParkAirports(false, message));
    EXPECT_EQ(message, "park airports and stands are okay");
    EXPECT_EQ(parkAirport.reservedStand, "G1");
}

TEST_F(ParkStepTest, ADestinationFarAwayDoesNotPushTheParkAirportOutOfSight)
{
    userAt(standG1, true);
    chooseAndLoad();
    DESTINATION.setValue("EHAM");
    // Puts EHAM at the front while the user is still near Heathrow. Whether the park airport is in
    // sight must be judged by its own distance, not by that of the front entry.
    gf_putParkAirportFirst("EHAM", {52.308613, 4.763889});

    userAt(northOf(heathrow, -3.0), false, 1500.0);
    gf_updateParkAirport(false);
    EXPECT_EQ(parkIcao(), "EGLL");
    EXPECT_EQ(gf_parkAirportEntries().front().icao, "EHAM");
    EXPECT_GT(gf_parkAirportEntries().front().distanceNm, 100.0);
    // The parameter is global, so it is emptied again for the tests that follow.
    DESTINATION.setValue("");
}

TEST_F(ParkStepTest, AFileThatCannotBeReadClosesTheParkAirportAgain)
{
    // This third-party file is used for EGLL instead of the stock one, and it lacks the altitude.
    // The load throws error 65, which the park step catches and logs.
    writeFile("airports/my_thirdparty/EGLL.xml", parkingXml(parameter("publisher", "P"), ""));
    userAt(standG1, true);
    gf_updateParkAirport(false);
    ASSERT_TRUE(trafficReader.feed.collectCallsigns);
    // Stands for a callsign seen between the choice and the load, so that the clearing below has
    // something to remove.
    trafficReader.feed.callsignsSeen.insert("KLM1008");
    gf_updateParkAirport(false);
    EXPECT_EQ(parkIcao(), "");
    EXPECT_FALSE(parkAirport.newParkAirport);
    EXPECT_THAT(logText(), HasSubstr("65: Parameter altitude not found"));
    // No computation follows, so the callsigns are no longer collected.
    EXPECT_FALSE(trafficReader.feed.collectCallsigns);
    EXPECT_TRUE(trafficReader.feed.callsignsSeen.empty());
}

} // namespace

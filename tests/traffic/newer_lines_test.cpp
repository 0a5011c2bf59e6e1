// Newer lines of a known aircraft: its identity brought up to date, and the livery change of an
// aircraft that turns out to be another flight.
#include "tests/traffic/notice_fixture.h"

#include <gtest/gtest.h>

namespace apx::test {
namespace {

// Builds both sides of a takeLine call: taxiing() gives the live record under test and line() the
// newer data passed to it. GUID_CHANGES is on at the start of each test, so a new identity leads
// to a livery change unless the test switches it off.
class NewerLineTest : public NoticeTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first: it clears the shared lists and reserves room for 16
        // live records, which keeps the references handed out by taxiing() valid.
        NoticeTest::SetUp();
        // A fixed tick makes the expected play time exact: the first sample after a livery change
        // is due one tick later, at 7001.
        g_trafficTickCounter = 7000;
        GUID_CHANGES.value = true;
    }

    // A taxiing aircraft in the simulator, away from its samples.
    static LiveAircraft& taxiing()
    {
        LiveAircraft& aircraft = addLive(0x4CA001, "BAW1", false, MovementState::Taxiing);
        aircraft.objectId = 50;
        aircraft.objectState = ObjectState::InSimulator;
        aircraft.onGround = true;
        aircraft.origin = "LHR";
        aircraft.destination = "JFK";
        // Slightly off the first sample at 51.47, -0.45, so that a test can tell whether a restart
        // sample was built from the record or from the old samples.
        aircraft.position = {51.4705, -0.4512};
        aircraft.heading = 2.0;
        aircraft.bank = 0.01;
        aircraft.altitude = 83.0;
        return aircraft;
    }

    // Only the key and the route are chosen by the caller. The registration G-EUUA differs from
    // the record's own G-BAW1, and callsign is left unset, so a callsign found in the record
    // afterwards was derived from the key.
    static Aircraft line(const std::string& key, const std::string& origin = "LHR",
                         const std::string& destination = "JFK")
    {
        Aircraft other;
        other.callsignKey = key;
        other.registration = "G-EUUA";
        other.origin = origin;
        other.destination = destination;
        return other;
    }
};

TEST_F(NewerLineTest, ANewCallsignWithGuidChangesRemovesTheObjectToCreateItAgainWhereItStands)
{
    LiveAircraft& aircraft = taxiing();
    // This must be a copy, because takeLine puts a new sample at the front and a reference would
    // no longer show the old one.
    const PositionSample oldFirst = aircraft.samples.front();
    // False goes here with the started livery change. Lines that leave the object in the simulator
    // give true, except for the ghost key in the last test.
    EXPECT_FALSE(aircraft.takeLine(line("BAW2")));

    EXPECT_EQ(aircraft.callsignKey, "BAW2");
    EXPECT_EQ(aircraft.callsign, "BAW2");
    EXPECT_EQ(aircraft.objectState, ObjectState::LiveryChange);
    EXPECT_EQ(aircraft.keptHeading, 2.0);
    EXPECT_EQ(g_removalQueue, (std::deque<uint32_t>{50}));
    // The restart sample is put in front of the two that were there, and takes position, bank and
    // altitude from the record. The old first sample moves to index 1, so the aircraft starts
    // where it stands and then follows its stream.
    ASSERT_EQ(aircraft.samples.size(), 3u);
    const PositionSample& restart = aircraft.samples.front();
    EXPECT_EQ(restart.position.lat, 51.4705);
    EXPECT_EQ(restart.position.lon, -0.4512);
    EXPECT_EQ(restart.roll, 0.01);
    EXPECT_EQ(restart.altitude, 83.0);
    EXPECT_EQ(restart.playTick, 7001);
    EXPECT_EQ(aircraft.samples[1].position.lat, oldFirst.position.lat);
    EXPECT_FALSE(aircraft.samples[1].stationary);

    // The simulator's removal hands the record back to the admission.
    passes(1, {notice(noticeObjectRemoved, 50, 0)});
    EXPECT_EQ(aircraft.objectState, ObjectState::None);
    EXPECT_TRUE(aircraft.recreate);
}

// With the switch off the identity is exchanged in place: no removal is queued and the samples
// stay at two.
TEST_F(NewerLineTest, WithoutGuidChangesOnlyTheIdentityChanges)
{
    GUID_CHANGES.value = false;
    LiveAircraft& aircraft = taxiing();
    // The second callsign belongs to the old identity, so it has to go when the new key is taken,
    // even though the line brings none.
    aircraft.secondCallsign = "SHT1";
    EXPECT_TRUE(aircraft.takeLine(line("BAW2")));
    EXPECT_EQ(aircraft.callsignKey, "BAW2");
    EXPECT_EQ(aircraft.secondCallsign, "");
    EXPECT_EQ(aircraft.objectState, ObjectState::InSimulator);
    EXPECT_EQ(aircraft.samples.size(), 2u);
    EXPECT_TRUE(g_removalQueue.empty());
}

TEST_F(NewerLineTest, LinesThatKeepTheFlightKeepTheLivery)
{
    struct Case {
        const char* what;
        Aircraft other;
        std::string origin;
        std::string destination;
    };
    // The record flies LHR to JFK with the registration G-BAW1, which addLive builds from "G-" and
    // the first four characters of the key. The second case thus sends the registration where a
    // callsign is expected. A changed destination alone, BOS for JFK, is not taken for an aircraft
    // already in the simulator with a complete route.
    const Case cases[] = {
        {"same line", line("BAW1"), "LHR", "JFK"},
        {"key is the registration", line("G-BAW1"), "LHR", "JFK"},
        {"empty key", line(""), "LHR", "JFK"},
        {"only the destination", line("BAW1", "LHR", "BOS"), "LHR", "JFK"},
        {"no route", line("BAW1", "", ""), "LHR", "JFK"},
    };
    for (const Case& c : cases) {
        // Each case needs a record of its own; otherwise several with the same identifier and key
        // would share the list.
        g_liveAircraft.clear();
        LiveAircraft& aircraft = taxiing();
        EXPECT_TRUE(aircraft.takeLine(c.other)) << c.what;
        EXPECT_EQ(aircraft.callsignKey, "BAW1") << c.what;
        EXPECT_EQ(aircraft.origin, c.origin) << c.what;
        EXPECT_EQ(aircraft.destination, c.destination) << c.what;
        EXPECT_EQ(aircraft.objectState, ObjectState::InSimulator) << c.what;
    }
    // The queue is not cleared between the cases, so this one check covers all of them.
    EXPECT_TRUE(g_removalQueue.empty());
}

// The key stays the same here, so the route alone decides. LHR-JFK to AMS-CDG differs at both ends
// and starts a change. JFK-LHR also differs at both ends, but leads to the park airport, and then
// the old route is kept.
TEST_F(NewerLineTest, ANewRouteStartsALiveryChangeUnlessItLeadsBackToThePark)
{
    LiveAircraft& aircraft = taxiing();
    aircraft.heading = 1.0;
    // The record is on the ground although its state says airborne. The livery change puts it back
    // to taxiing and takes the target heading from the current heading.
    aircraft.setMovementState(MovementState::Airborne);
    EXPECT_FALSE(aircraft.takeLine(line("BAW1", "AMS", "CDG")));
    EXPECT_EQ(aircraft.origin, "AMS");
    EXPECT_EQ(aircraft.destination, "CDG");
    EXPECT_EQ(aircraft.movementState, MovementState::Taxiing);
    EXPECT_EQ(aircraft.targetHeading, 1.0);
    EXPECT_EQ(aircraft.objectState, ObjectState::LiveryChange);

    g_liveAircraft.clear();
    // Set only for the second half: the fixture resets the park airport, so the first line was
    // judged without it.
    parkAirport.airport.iata = "LHR";
    LiveAircraft& returning = taxiing();
    EXPECT_TRUE(returning.takeLine(line("BAW1", "JFK", "LHR")));
    EXPECT_EQ(returning.origin, "LHR");
    EXPECT_EQ(returning.objectState, ObjectState::InSimulator);
}

// Filling an empty end is enough to start a change, whereas replacing one known end, as in the BOS
// case above, is not.
TEST_F(NewerLineTest, AMissingRouteEndIsFilledAndTheAircraftGetsItsPlanByANewCreation)
{
    LiveAircraft& aircraft = taxiing();
    aircraft.destination.clear();
    EXPECT_FALSE(aircraft.takeLine(line("BAW1", "LHR", "JFK")));
    EXPECT_EQ(aircraft.destination, "JFK");
    EXPECT_EQ(aircraft.objectState, ObjectState::LiveryChange);
}

TEST_F(NewerLineTest, AnAircraftAtItsStandKeepsOnlyItsFirstSampleAndStaysThere)
{
    LiveAircraft& aircraft = taxiing();
    aircraft.setMovementState(MovementState::AtStand);
    // The record holds its heading in radians while samples hold their track in degrees, so pi/2
    // has to come out as 90.0.
    aircraft.heading = 1.5707963267948966;
    // A third sample gives the cut something to drop. The logged size of 3 is that of the stream
    // before the cut.
    aircraft.samples.push_back(sample(false, 51.49));
    EXPECT_FALSE(aircraft.takeLine(line("BAW2")));
    // What remains is the restart sample and the old first one, both stationary so that the
    // aircraft does not leave its stand. The restart lies at 51.47, the latitude of the old first
    // sample, not at the record's 51.4705 as for a taxiing aircraft.
    ASSERT_EQ(aircraft.samples.size(), 2u);
    EXPECT_TRUE(aircraft.samples[0].stationary);
    EXPECT_TRUE(aircraft.samples[1].stationary);
    EXPECT_EQ(aircraft.samples[0].playTick, 7001);
    EXPECT_EQ(aircraft.samples[0].position.lat, 51.47);
    EXPECT_DOUBLE_EQ(aircraft.samples[1].track, 90.0);
    EXPECT_EQ(aircraft.movementState, MovementState::AtStand);
    EXPECT_NE(log().find("livery change stream.size: 3 !"), std::string::npos);
}

TEST_F(NewerLineTest, TakeOffApproachAndPushBackNeverChangeTheIdentity)
{
    // Variants 0 and 1 leave the movement state at taxiing, so the flag alone must hold the line
    // off; 2 and 3 do it by state. The line changes both key and route, either of which would
    // otherwise start a livery change.
    for (int variant = 0; variant < 4; ++variant) {
        g_liveAircraft.clear();
        LiveAircraft& aircraft = taxiing();
        aircraft.takingOff = variant == 0;
        aircraft.approach = variant == 1;
        if (variant >= 2)
            aircraft.setMovementState(variant == 2 ? MovementState::PushingBack : MovementState::PushedBack);
        EXPECT_TRUE(aircraft.takeLine(line("BAW2", "AMS", "CDG"))) << variant;
        EXPECT_EQ(aircraft.callsignKey, "BAW1") << variant;
        EXPECT_EQ(aircraft.origin, "LHR") << variant;
    }
    EXPECT_TRUE(g_removalQueue.empty());
}

TEST_F(NewerLineTest, ANotYetCreatedAircraftTakesMissingValuesAndNewRouteEnds)
{
    LiveAircraft& aircraft = addLive(0x4CA001, "", false);
    aircraft.objectState = ObjectState::None;
    // For an empty key addLive still sets the registration to "G-", which would not count as
    // missing.
    aircraft.registration.clear();
    aircraft.origin = "LHR";
    EXPECT_TRUE(aircraft.takeLine(line("BAW7", "LGW", "JFK")));
    EXPECT_EQ(aircraft.callsignKey, "BAW7");
    EXPECT_EQ(aircraft.registration, "G-EUUA");
    // Before creation there is no object to replace, so a differing origin is simply taken over:
    // LGW replaces LHR.
    EXPECT_EQ(aircraft.origin, "LGW");
    EXPECT_EQ(aircraft.destination, "JFK");

    // The key is filled only while it is empty, so a second line with BAW8 leaves BAW7 in place.
    EXPECT_TRUE(aircraft.takeLine(line("BAW8")));
    EXPECT_EQ(aircraft.callsignKey, "BAW7");
}

TEST_F(NewerLineTest, ANewKeyRemovesItsGhostAndAGhostKeyOfALiveAircraftEndsTheLine)
{
    // The ghost's key is the coming key with an underscore added. Its identifier is another one,
    // so the key is the only link between the two.
    LiveAircraft& ghost = addLive(0x4CA002, "BAW2_", false);
    ghost.objectId = 60;
    ghost.objectState = ObjectState::InSimulator;
    LiveAircraft& aircraft = taxiing();
    EXPECT_FALSE(aircraft.takeLine(line("BAW2")));
    EXPECT_EQ(ghost.objectState, ObjectState::Removing);
    // The ghost's object is queued ahead of the aircraft's own.
    EXPECT_EQ(g_removalQueue, (std::deque<uint32_t>{60, 50}));

    // Both lists are emptied, since the removals of the first half would otherwise fail the check
    // for an empty queue below.
    g_liveAircraft.clear();
    g_removalQueue.clear();
    addLive(0x4CA003, "BAW3", false).objectState = ObjectState::InSimulator;
    LiveAircraft& another = taxiing();
    // Here false does not mean a livery change: the key is taken, but BAW3 is live under the base
    // key, so the line ends and the object stays as it is.
    EXPECT_FALSE(another.takeLine(line("BAW3_")));
    EXPECT_EQ(another.callsignKey, "BAW3_");
    EXPECT_EQ(another.objectState, ObjectState::InSimulator);
    EXPECT_TRUE(g_removalQueue.empty());
}

} // namespace
} // namespace apx::test

/*
 * Tests how a waiting live aircraft is admitted: whether it waits, loses a sample, is dropped or
 * is requested from the simulator. Each test sets up the global world, builds an aircraft from a
 * few position samples and passes it to admit(), which turns the aircraft's state into one
 * Outcome. The recorder answers for the rest of the program, except in the test that goes through
 * gf_admitLiveAircraft. A second fixture adds a park airport with three stands. Since the world is
 * global, resetWorld must run between independent cases.
 */
#include "admission_recorder.h"
#include "airports/stand_learning.h"
#include "airports/stand_table.h"
#include "core/dbase.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "tests/support/temp_dir.h"
#include "traffic/admission.h"
#include "traffic/sim_commands.h"
#include "traffic/traffic_services.h"
#include "traffic/user_aircraft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace apx {
namespace {

using test::AdmissionRecorder;
using test::MotionRecorder;
using test::newLiveAircraft;
using test::offsetMetres;
using test::sampleAt;
using test::standingAt;

// Positions in the tests are offsets from this point in metres, north first and then east.
constexpr LatLon field{51.4706, -0.4619};
constexpr int32_t now = 1000;

// waits leaves the samples untouched, while heldBack gives up the first one, so that the next
// attempt starts from a later position. dropped means the aircraft leaves the buffer, and placed
// that its creation is requested.
enum class Outcome { waits, heldBack, dropped, placed };

const char* outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::waits: return "waits";
    case Outcome::heldBack: return "held back";
    case Outcome::dropped: return "dropped";
    case Outcome::placed: return "placed";
    }
    return "?";
}

// The basic world has no park airport, so aircraft on the ground end up taxiing.
class Admission : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The TempDir member already exists at this point, so the log is written into the test's
        // own folder.
        gf_openLog();
        LOG.value = true;
        resetWorld();
    }
    // Closes the log before the TempDir member is destroyed and its folder removed.
    void TearDown() override { gf_closeLog(); }

    // The user far away and high; nothing waiting, no limits, no park airport.
    void resetWorld()
    {
        // Assigned in place, because the context keeps a reference to this object.
        services = AdmissionRecorder{};
        g_userAircraft = {};
        // More than 10 degrees of latitude from the field, so the checks around the user do not
        // interfere unless a test moves the user.
        g_userAircraft.latitude = 40.0;
        g_userAircraft.longitude = 10.0;
        g_userAircraft.altitude = 35000;
        g_userAircraft.altitudeAboveGround = 35000;
        g_userOnGround = false;
        COLLISION_USER_AIR.value = true;
        COLLISION_USER_GND.value = true;
        MAX_LIVE.value = -1;
        BLOCK_CALLSIGN.setValue("");
        g_liveAircraft.clear();
        g_parkedAircraft.clear();
        g_idsToCreate.clear();
        g_liveCreateQueue.clear();
        g_parkedTwinChecks.clear();
        unmatchedAircraft.clear();
        liveryCache.clear();
        dbase.dbRegistrations.clear();
        parkAirport.stands.clear();
        parkAirport.airport = {};
        parkAirport.reservedStand.clear();
        parkAirport.standUpdateCount = 0;
    }

    // Runs one admission attempt and derives the outcome from what it changed. The aircraft must
    // not already be in the CreateRequested state, or it would be reported as placed.
    Outcome admit(LiveAircraft& aircraft)
    {
        // Counted beforehand, because an attempt that holds the aircraft back removes a sample.
        const size_t samples = aircraft.samples.size();
        aircraft.admit(context);
        if (aircraft.removeFromBuffer)
            return Outcome::dropped;
        if (aircraft.objectState == ObjectState::CreateRequested)
            return Outcome::placed;
        // For example, 3 samples before and 2 after mean held back; 3 and 3 mean waits.
        return aircraft.samples.size() + 1 == samples ? Outcome::heldBack : Outcome::waits;
    }

    std::string log()
    {
        // Lines still in the buffer would otherwise be missing from the file.
        gf_flushLog();
        return test::readFile(dir / "Log.txt");
    }

    // Flies east at 250 knots and 3000 ft. The first sample is due in 50 ticks, early enough to be
    // placed at once, so a case only has to change what it tests.
    static LiveAircraft flying(std::string key = "BAW12")
    {
        return newLiveAircraft(
            {sampleAt(field, now + 50, 250, 3000), sampleAt(offsetMetres(field, 0, 3000), now + 800, 250, 3000)},
            std::move(key));
    }
    // Two ground samples 40 m apart, heading east, also due early enough to be placed at once.
    static LiveAircraft taxiing(LatLon from = field, double speed = 10)
    {
        return newLiveAircraft(
            {sampleAt(from, now + 50, speed), sampleAt(offsetMetres(from, 0, 40), now + 400, speed)});
    }
    // Counts as an existing live aircraft, for example towards MAX_LIVE.
    static LiveAircraft inSimulator(uint32_t hexId)
    {
        LiveAircraft aircraft = flying();
        aircraft.hexId = hexId;
        aircraft.objectState = ObjectState::InSimulator;
        return aircraft;
    }

    test::TempDir dir;
    // Declared before the context, which binds a reference to it.
    AdmissionRecorder services;
    // The tick equals now, so a sample's lead is its playTick minus 1000. The 20 in the week time
    // returns as the soft-learning slot in the stand tests.
    AdmissionContext context{
        .services = services, .tick = now, .weekTime = makeWeekTime(3, 20), .steadyClock = 123456789};
};

// Most cases change one thing in an aircraft that would be placed. Those that combine two
// obstacles show which check comes first, because the two would give different outcomes.
TEST_F(Admission, TestsRunInTheirOrder)
{
    struct Case {
        const char* name;
        // Runs after the reset and may change the globals and the recorder as well as the
        // aircraft.
        std::function<LiveAircraft(AdmissionRecorder&)> make;
        Outcome expected;
    };
    // The lead allowed before the first sample is 100 ticks in the air and when standing, and 300
    // when moving on the ground. The cases take the last value that passes and the first that does
    // not.
    const std::vector<Case> cases = {
        {"no sample",
         [](auto&) {
             auto a = flying();
             a.samples.clear();
             return a;
         },
         Outcome::dropped},
        {"airborne, 101 ticks before its first sample",
         [](auto&) {
             // A playTick of 1101 against tick 1000 is one tick too early. Nothing is used up, so
             // the aircraft can be tried again later.
             auto a = flying();
             a.samples[0].playTick = now + 101;
             return a;
         },
         Outcome::waits},
        {"airborne, 100 ticks before its first sample",
         [](auto&) {
             auto a = flying();
             a.samples[0].playTick = now + 100;
             return a;
         },
         Outcome::placed},
        {"moving on the ground, 301 ticks before",
         [](auto&) {
             auto a = taxiing();
             a.samples[0].playTick = now + 301;
             return a;
         },
         Outcome::waits},
        {"moving on the ground, 300 ticks before",
         [](auto&) {
             auto a = taxiing();
             a.samples[0].playTick = now + 300;
             return a;
         },
         Outcome::placed},
        {"standing on the ground, 101 ticks before",
         [](auto&) {
             // At 0 knots the shorter limit of 100 ticks applies, although the aircraft is on the
             // ground.
             auto a = taxiing(field, 0);
             a.samples[0].playTick = now + 101;
             return a;
         },
         Outcome::waits},
        {"one sample only",
         [](auto&) {
             auto a = flying();
             // A flying aircraft needs a second sample; with only one it is dropped.
             a.samples.pop_back();
             return a;
         },
         Outcome::dropped},
        {"a ghost removed before, also with mixed samples",
         [](auto& s) {
             // Mixed samples alone would hold the aircraft back, so the drop shows that the ghost
             // check comes first.
             s.removedGhosts.insert("BAW12_");
             auto a = flying("BAW12_");
             a.samples[1].airborne = false;
             return a;
         },
         Outcome::dropped},
        {"a ghost not removed before", [](auto&) { return flying("BAW12_"); }, Outcome::placed},
        {"airborne and ground samples",
         [](auto&) {
             // The first sample is in the air and the second on the ground. Giving up the first
             // leaves samples of one kind for the next attempt.
             auto a = flying();
             a.samples[1].airborne = false;
             return a;
         },
         Outcome::heldBack},
        {"ten live creates waiting",
         [](auto&) {
             // Ten waiting creates are still accepted; the eleventh closes the queue to new
             // aircraft.
             g_liveCreateQueue.resize(10);
             return flying();
         },
         Outcome::placed},
        {"eleven live creates waiting",
         [](auto&) {
             g_liveCreateQueue.resize(11);
             return flying();
         },
         Outcome::heldBack},
        {"eleven live creates waiting, created again after a livery change",
         [](auto&) {
             g_liveCreateQueue.resize(11);
             auto a = flying();
             // A movement state other than New marks an aircraft that was placed before, and the
             // queue limit does not apply to it.
             a.movementState = MovementState::Airborne;
             return a;
         },
         Outcome::placed},
        {"MAX_LIVE reached, none farther away",
         [](auto&) {
             // One aircraft in the simulator, one id to create and one queued create add up to the
             // limit of 3. The recorder's default answer is that none farther away can be removed.
             MAX_LIVE.value = 3;
             g_liveAircraft.push_back(inSimulator(1));
             g_idsToCreate.push_back(2);
             g_liveCreateQueue.resize(1);
             return flying();
         },
         Outcome::dropped},
        {"MAX_LIVE reached, a farther one removed",
         [](auto& s) {
             MAX_LIVE.value = 1;
             g_liveAircraft.push_back(inSimulator(1));
             // false means that a farther aircraft was removed, so there is room for this one.
             s.farthestLiveGone = false;
             return flying();
         },
         Outcome::placed},
        {"below MAX_LIVE",
         [](auto&) {
             // One aircraft against a limit of 2. The recorder would answer that nothing can be
             // removed, so being placed shows that the limit was not yet reached.
             MAX_LIVE.value = 2;
             g_liveAircraft.push_back(inSimulator(1));
             return flying();
         },
         Outcome::placed},
        {"blocked callsign",
         [](auto&) {
             BLOCK_CALLSIGN.setValue("BAW12");
             return flying();
         },
         Outcome::dropped},
        {"blocked callsign in another case",
         [](auto&) {
             // The blocked callsign is compared case-sensitively.
             BLOCK_CALLSIGN.setValue("baw12");
             return flying();
         },
         Outcome::placed},
        {"blocked callsign with mixed samples",
         [](auto&) {
             // Held back, not dropped: the check for mixed samples comes before the one for
             // blocked callsigns.
             BLOCK_CALLSIGN.setValue("BAW12");
             auto a = flying();
             a.samples[1].airborne = false;
             return a;
         },
         Outcome::heldBack},
        {"no callsign, registration unknown", [](auto&) { return flying(""); }, Outcome::dropped},
        {"invalid callsign", [](auto&) { return flying("@@@@@@@@"); }, Outcome::dropped},
        {"no livery found earlier for its text",
         [](auto&) {
             // The text is built from airline, type and registration, here those set by
             // newLiveAircraft.
             unmatchedAircraft.insert("BAW A320 G-EUUA");
             return flying();
         },
         Outcome::dropped},
        {"a ghost whose base aircraft is live",
         [](auto& s) {
             // The base is listed without the trailing mark that the ghost's key carries.
             s.ghostBases.insert("BAW12");
             return flying("BAW12_");
         },
         Outcome::dropped},
        {"no livery",
         [](auto& s) {
             s.matchedTitle = "";
             return flying();
         },
         Outcome::dropped},
    };
    for (const Case& c : cases) {
        resetWorld();
        LiveAircraft aircraft = c.make(services);
        // Compares names, not enum values, so that a failure prints readable words.
        EXPECT_STREQ(outcomeName(admit(aircraft)), outcomeName(c.expected)) << c.name;
    }
}

// The first attempt runs the matcher and stores the aircraft's text. The second aircraft has the
// same text and is dropped on that alone, so the matcher's count stays at 1. The livery cache is
// filled only when a livery is found.
TEST_F(Admission, AnAircraftWithoutLiveryIsRememberedAndNotMatchedAgain)
{
    services.matchedTitle = "";
    LiveAircraft first = flying();
    ASSERT_EQ(admit(first), Outcome::dropped);
    EXPECT_TRUE(unmatchedAircraft.contains("BAW A320 G-EUUA"));
    EXPECT_TRUE(liveryCache.empty());

    LiveAircraft again = flying();
    EXPECT_EQ(admit(again), Outcome::dropped);
    EXPECT_EQ(services.matcherRuns, 1);
}

TEST_F(Admission, KeepsClearOfTheUserOnTheGround)
{
    g_userOnGround = true;
    g_userAircraft.latitude = field.lat;
    g_userAircraft.longitude = field.lon;
    // Taxiing 120 m away: one sample less per tick while within 150 m, dropped at the last.
    LiveAircraft aircraft = newLiveAircraft({sampleAt(offsetMetres(field, 120, 0), now, 10),
                                             sampleAt(offsetMetres(field, 125, 0), now + 100, 10),
                                             sampleAt(offsetMetres(field, 130, 0), now + 200, 10)});
    // The three samples become two, then one. The last cannot be given up, so the third attempt
    // drops the aircraft.
    EXPECT_EQ(admit(aircraft), Outcome::heldBack);
    EXPECT_EQ(admit(aircraft), Outcome::heldBack);
    EXPECT_EQ(admit(aircraft), Outcome::dropped);

    // With the check switched off, the same distance of 120 m no longer matters.
    COLLISION_USER_GND.value = false;
    LiveAircraft unchecked = newLiveAircraft(
        {sampleAt(offsetMetres(field, 120, 0), now, 10), sampleAt(offsetMetres(field, 125, 0), now + 300, 10)});
    EXPECT_EQ(admit(unchecked), Outcome::placed);
}

// Follows one aircraft through several attempts. The first one sets deferredNearUser, and from
// then on the flag holds the aircraft back until the user is on the ground and slow enough.
TEST_F(Admission, AnAircraftHeldBackNearTheLowUserWaitsUntilTheUserStands)
{
    // The user flies north, 500 ft above the ground; an aircraft taxies 1 nm ahead.
    g_userAircraft.latitude = field.lat;
    g_userAircraft.longitude = field.lon;
    g_userAircraft.heading = 0.0;
    g_userAircraft.altitude = 600;
    g_userAircraft.altitudeAboveGround = 500;
    const LatLon ahead = offsetMetres(field, 1852, 0);
    // The samples lie 1200 m apart to the north, so each one given up moves the aircraft away from
    // the user. After three attempts that hold it back, the first sample is the fourth, 1852 +
    // 3600 = 5452 m away, and two samples remain for placing it.
    auto aheadAircraft = [&](int32_t samples) {
        std::vector<PositionSample> list;
        for (int32_t i = 0; i < samples; ++i)
            list.push_back(sampleAt(offsetMetres(ahead, 1200.0 * i, 0), now + 10 * i, 5));
        return newLiveAircraft(list);
    };
    LiveAircraft aircraft = aheadAircraft(5);
    EXPECT_EQ(admit(aircraft), Outcome::heldBack);
    EXPECT_TRUE(aircraft.deferredNearUser);

    // Once deferred it stays held back in the air, even when it is no longer on the line.
    g_userAircraft.altitudeAboveGround = 5000;
    EXPECT_EQ(admit(aircraft), Outcome::heldBack);

    // The user has landed and still rolls faster than 8 knots.
    g_userOnGround = true;
    g_userAircraft.groundVelocity = 20;
    EXPECT_EQ(admit(aircraft), Outcome::heldBack);
    // The user stands; the aircraft, far enough away and slow, is placed.
    g_userAircraft.groundVelocity = 0;
    // Placing the aircraft also clears the flag.
    EXPECT_EQ(admit(aircraft), Outcome::placed);
    EXPECT_FALSE(aircraft.deferredNearUser);

    // 600 ft beside the user's line, or with the user higher up, nothing waits.
    struct Case {
        double east;
        double heightAboveGround;
        Outcome expected;
    };
    // 600 ft are about 182.9 m, so 150 m is inside the strip and 183 m just outside. The last case
    // is exactly on the line, but the user is at 1000 ft, too high for the check.
    for (const Case& c :
         {Case{150, 500, Outcome::heldBack}, Case{183, 500, Outcome::placed}, Case{0, 1000, Outcome::placed}}) {
        // The part above ended with the user on the ground, so the user is put back into the air
        // for each case.
        g_userOnGround = false;
        g_userAircraft.altitudeAboveGround = c.heightAboveGround;
        LiveAircraft other = newLiveAircraft({sampleAt(offsetMetres(ahead, 0, c.east), now, 10),
                                              sampleAt(offsetMetres(ahead, 40, c.east), now + 300, 10)});
        EXPECT_STREQ(outcomeName(admit(other)), outcomeName(c.expected)) << c.east << " m east";
    }
}

// Each aircraft starts east of the user, and its course decides how closely it would pass.
// Distance and height difference limit the check as well.
TEST_F(Admission, AnAirborneAircraftOnACourseThroughTheUserWaits)
{
    g_userAircraft.latitude = field.lat;
    g_userAircraft.longitude = field.lon;
    g_userAircraft.altitude = 5000;
    g_userAircraft.altitudeAboveGround = 4900;
    struct Case {
        double eastNm;
        double track;
        double altitude;
        bool near;
    };
    // The miss distance is the range times the sine of the angle off the direct course, 270. For
    // track 260 that is 3 nm x sin 10 = 0.52 nm, for track 250 it is 3 nm x sin 20 = 1.03 nm; the
    // limit lies between them. The last case aims straight at the user but is too far away.
    const Case cases[] = {
        {3, 270, 5900, true},  // flies straight at the user
        {3, 260, 5000, true},  // passes about 3200 ft beside
        {3, 250, 5000, false}, // passes about 6200 ft beside
        {3, 0, 5000, false},   // flies north, 3 nm beside
        {3, 270, 8000, false}, // 3000 ft higher
        {6.5, 270, 5000, false},
    };
    for (const Case& c : cases) {
        const LatLon at = offsetMetres(field, 0, c.eastNm * 1852);
        LiveAircraft aircraft = newLiveAircraft(
            {sampleAt(at, now, 250, c.altitude), sampleAt(offsetMetres(at, 0, -1000), now + 800, 250, c.altitude)});
        // Set by hand, because the course is taken from the first sample's track and not from the
        // line between the samples, which runs west in each case.
        aircraft.samples[0].track = c.track;
        // Asked before admit(), which may remove the very sample that the answer depends on.
        EXPECT_EQ(aircraft.nearUserAirborne(), c.near) << c.eastNm << " nm, track " << c.track;
        const Outcome outcome = admit(aircraft);
        EXPECT_EQ(outcome == Outcome::heldBack, c.near);
        EXPECT_EQ(aircraft.deferredNearUser, c.near);
    }
    // The aircraft below is again on a collision course, so only the switched-off option lets it
    // be placed.
    COLLISION_USER_AIR.value = false;
    LiveAircraft aircraft = newLiveAircraft(
        {sampleAt(offsetMetres(field, 0, 3 * 1852), now, 250, 5000), sampleAt(field, now + 800, 250, 5000)});
    aircraft.samples[0].track = 270;
    EXPECT_EQ(admit(aircraft), Outcome::placed);
}

// The database entry for the registration overrides the type and airline that came with the
// aircraft. Where there is no entry, the airline is derived from the callsign and the type stays.
TEST_F(Admission, IdentityFromTheReferenceDatabase)
{
    dbase.dbRegistrations["G-EUUA"] = {.airline = "BAW", .type = "A319", .operatorCode = "", .cargo = false};
    // Has both an airline and an operator code: the expected airline below is GEC, so the operator
    // code takes precedence.
    dbase.dbRegistrations["D-AISB"] = {.airline = "DLH", .type = "A321", .operatorCode = "GEC", .cargo = true};
    struct Case {
        std::string key;
        std::string registration;
        std::string airline;
        std::string wantKey, wantAirline, wantType;
        bool wantCargo;
    };
    // The incoming type is A320 in each row, so A319 or A321 proves that the database was used.
    // N12345 is no airline callsign and gives PVT, while EZY12 gives EZY.
    const Case cases[] = {
        {"BAW12", "G-EUUA", "", "BAW12", "BAW", "A319", false},
        {"BAW12", "GEUUA", "XXX", "BAW12", "BAW", "A319", false}, // a spelling with the dash
        {"DLH4AB", "D-AISB", "DLH", "DLH4AB", "GEC", "A321", true},
        {"", "G-EUUA", "", "G-EUUA", "BAW", "A319", false},       // no callsign: the registration
        {"N12345", "N12345", "", "N12345", "PVT", "A320", false}, // unknown, no airline callsign
        {"EZY12", "G-XXXX", "", "EZY12", "EZY", "A320", false},   // the airline from the callsign
    };
    // The world is not reset between the rows, because that would clear the database entries.
    for (const Case& c : cases) {
        LiveAircraft aircraft = flying(c.key);
        aircraft.registration = c.registration;
        aircraft.airline = c.airline;
        ASSERT_EQ(admit(aircraft), Outcome::placed) << c.registration;
        EXPECT_EQ(aircraft.callsignKey, c.wantKey);
        EXPECT_EQ(aircraft.airline, c.wantAirline) << c.registration;
        EXPECT_EQ(aircraft.type, c.wantType) << c.registration;
        EXPECT_EQ(aircraft.cargo, c.wantCargo) << c.registration;
    }
}

// Checks what is set when an aircraft is placed in the air: attitude, speeds, heading, the queued
// id and the cached livery.
TEST_F(Admission, PlacedInTheAir)
{
    LiveAircraft aircraft = flying();
    // Climbing at 1200 ft/min, the pitch is -3 - 8.8 x 1200 / 2400 = -7.4 degrees; a negative
    // pitch is nose up.
    aircraft.samples[0].verticalSpeed = 1200;
    aircraft.samples[0].roll = 0.1;
    ASSERT_EQ(admit(aircraft), Outcome::placed);
    EXPECT_EQ(aircraft.movementState, MovementState::Airborne);
    EXPECT_EQ(aircraft.liveryTitle, "Airbus A320 Test Air");
    EXPECT_NEAR(aircraft.pitch, -7.4 * degToRad, 1e-12);
    EXPECT_EQ(aircraft.bank, 0.1);
    EXPECT_EQ(aircraft.altitude, 3000);
    // 1200 ft/min divided by 60 is 20 ft per second.
    EXPECT_EQ(aircraft.blockVerticalSpeed, 20);
    EXPECT_EQ(aircraft.blockAirspeed, 250);
    EXPECT_NEAR(aircraft.heading, pi / 2, 1e-3) << "towards the second sample, due east";
    EXPECT_EQ(aircraft.position.lat, field.lat);
    // Placing an aircraft in the air uses up no sample.
    EXPECT_EQ(aircraft.samples.size(), 2u);
    EXPECT_EQ(g_idsToCreate, std::vector<uint32_t>{0x400a01});
    EXPECT_EQ(g_parkedTwinChecks, std::list<uint32_t>{0x400a01});
    EXPECT_TRUE(services.called("remove ghost of BAW12"));
    EXPECT_EQ(liveryCache.at(0x400a01), "Airbus A320 Test Air");

    // Climb is limited to 2400 ft/min, descent counts half down to 3000 ft/min.
    for (const auto& [verticalSpeed, degrees] :
         {std::pair{0.0, -3.0}, {3000.0, -11.8}, {-1000.0, -1.1667}, {-4000.0, 2.5}}) {
        resetWorld();
        LiveAircraft other = flying();
        other.samples[0].verticalSpeed = verticalSpeed;
        ASSERT_EQ(admit(other), Outcome::placed);
        EXPECT_NEAR(other.pitch * radToDeg, degrees, 1e-3) << verticalSpeed << " ft/min";
    }

    // A ghost removes no ghost; a kept heading stays.
    resetWorld();
    LiveAircraft ghost = flying("BAW12_");
    ghost.keptHeading = 7.0;
    ASSERT_EQ(admit(ghost), Outcome::placed);
    EXPECT_FALSE(services.called("remove ghost of BAW12_"));
    // The kept heading replaces the direction to the second sample and is brought into one turn:
    // 7.0 - 6.2832 = 0.7168 radians.
    EXPECT_NEAR(ghost.heading, 7.0 - twoPi, 1e-12);
}

// On the ground the pitch is a fixed 0.6 degrees, not derived from a vertical speed.
TEST_F(Admission, PlacedOnTheGroundAwayFromStands)
{
    LiveAircraft moving = taxiing();
    ASSERT_EQ(admit(moving), Outcome::placed);
    EXPECT_EQ(moving.movementState, MovementState::Taxiing);
    EXPECT_NEAR(moving.pitch, 0.6 * degToRad, 1e-12);
    EXPECT_NEAR(moving.heading, pi / 2, 1e-3);
    EXPECT_FALSE(moving.samples[0].stationary);

    // A standing aircraft keeps still: both samples stationary at 0 knots, heading its track.
    resetWorld();
    // The first sample still moves at 3 knots but the ones after it are stationary, so it is made
    // stationary too.
    LiveAircraft standing = newLiveAircraft({sampleAt(field, now, 3), standingAt(offsetMetres(field, 0, 1), now + 300),
                                             standingAt(offsetMetres(field, 0, 2), now + 600)});
    standing.samples[0].track = 180;
    standing.samples[1].groundSpeed = 2;
    standing.samples[2].groundSpeed = 2;
    ASSERT_EQ(admit(standing), Outcome::placed);
    EXPECT_EQ(standing.movementState, MovementState::Taxiing);
    EXPECT_TRUE(standing.samples[0].stationary);
    for (const PositionSample& sample : standing.samples)
        EXPECT_EQ(sample.groundSpeed, 0);
    // The heading is the track of 180 degrees, although the samples creep east: over 2 m the
    // direction between positions means little.
    EXPECT_NEAR(standing.heading, pi, 1e-12);
    EXPECT_TRUE(services.calls.empty() || !services.called("stand search 55.0 m named")) << "no park airport";
}

// Adds a park airport at the field with three stands in a row: A1 lies 500 m north, A2 is 30 m
// east of A1 and A3 is 80 m west of it. The recorder offers A1 as the free stand.
class AdmissionAtStands : public Admission {
protected:
    void SetUp() override
    {
        // resetWorld is not virtual, so the base SetUp runs only the base version. The second call
        // adds the stands.
        Admission::SetUp();
        resetWorld();
    }
    // Hides the base version, so tests of this fixture get the stands back with each reset.
    void resetWorld()
    {
        Admission::resetWorld();
        parkAirport.airport.icao = "EGLL";
        parkAirport.airport.latitude = field.lat;
        parkAirport.airport.longitude = field.lon;
        const LatLon a1 = offsetMetres(field, 500, 0);
        parkAirport.stands.emplace_back("A1", std::vector<StandOption>{}, a1, 1.0, 30.0, false, false, false);
        parkAirport.stands.emplace_back("A2", std::vector<StandOption>{}, offsetMetres(a1, 0, 30), 1.0, 30.0, false,
                                        false, false);
        parkAirport.stands.emplace_back("A3", std::vector<StandOption>{}, offsetMetres(a1, 0, -80), 1.0, 30.0, false,
                                        false, false);
        // Gives the stands their numbers, which start at 1: stands[0] is stand 1. The neighbours
        // below are listed by number.
        lf_numberStands();
        parkAirport.stands[0].neighbours = {2, 3};
        // Half wingspans in nautical miles: 0.0092 is about 17 m and 0.0215 about 40 m.
        dbase.dbHalfWingspans = {{"A320", 0.0092}, {"A388", 0.0215}};
        // Taken after the last stand was added, because a growing vector may move its elements.
        services.freeStand = &parkAirport.stands[0];
    }
    // Takes the stand's number, not its index, and derives the identity from it: stand 2 gives
    // P2*, G-PAR2 and object id 102.
    AiAircraft parkedOn(uint32_t stand, std::string type, int32_t state = ObjectState::InSimulator)
    {
        Aircraft aircraft;
        aircraft.type = std::move(type);
        aircraft.callsignKey = fmt::format("P{}*", stand);
        aircraft.registration = fmt::format("G-PAR{}", stand);
        AiAircraft parked(std::move(aircraft), stand, parkAirport.stands[stand - 1].position, 1.0, false);
        parked.objectState = state;
        parked.objectId = 100 + stand;
        parked.hexId = stand;
        return parked;
    }
    // Standing 10 m from stand A1.
    LiveAircraft parkedLive()
    {
        const LatLon at = offsetMetres(parkAirport.stands[0].position, 10, 0);
        return newLiveAircraft({standingAt(at, now), standingAt(at, now + 300)});
    }
};

// The live aircraft takes stand A1. The aircraft parked there must go, and so must a neighbour
// whose wings would not leave enough room.
TEST_F(AdmissionAtStands, ParkedAtTheNearestFreeStandWhichIsClearedOfParkedAircraft)
{
    g_parkedAircraft.push_back(parkedOn(1, "A320"));
    // The same registration as the live aircraft, which selects the log text about the same live
    // version.
    g_parkedAircraft.back().registration = "G-EUUA";
    g_parkedAircraft.push_back(parkedOn(2, "A388")); // 57 m of wingspans on a stand 30 m away
    g_parkedAircraft.push_back(parkedOn(3, "A388")); // 80 m away
    LiveAircraft aircraft = parkedLive();
    aircraft.samples[0].track = 12;

    ASSERT_EQ(admit(aircraft), Outcome::placed);
    const Stand& stand = parkAirport.stands[0];
    EXPECT_EQ(aircraft.movementState, MovementState::AtStand);
    EXPECT_EQ(aircraft.standNumber, 1u);
    EXPECT_EQ(aircraft.standPosition.lat, stand.position.lat);
    EXPECT_EQ(aircraft.standHeading, 1.0);
    EXPECT_EQ(aircraft.heading, 1.0);
    EXPECT_EQ(aircraft.parkedClock, 123456789);
    EXPECT_TRUE(stand.occupied);
    // Two samples are reduced to one, moved onto the stand's exact position and given the stand's
    // heading.
    ASSERT_EQ(aircraft.samples.size(), 1u);
    EXPECT_EQ(aircraft.samples[0].position.lat, stand.position.lat);
    EXPECT_EQ(aircraft.samples[0].position.lon, stand.position.lon);
    // The stand's heading of 1.0 radian in degrees; the sample's own track of 12 is replaced.
    EXPECT_NEAR(aircraft.samples[0].track, 57.29577951308232, 1e-12);
    EXPECT_TRUE(aircraft.samples[0].stationary);
    EXPECT_EQ(aircraft.position.lat, stand.position.lat);

    // The half wingspans of an A320 and an A388 add up to about 57 m. That is more than the 30 m
    // to A2, so P2* goes, and less than the 80 m to A3, so P3* stays.
    EXPECT_EQ(g_parkedAircraft[0].objectState, ObjectState::Removing);
    EXPECT_EQ(g_parkedAircraft[1].objectState, ObjectState::Removing);
    EXPECT_EQ(g_parkedAircraft[2].objectState, ObjectState::InSimulator);
    // The whole sequence is compared, so the order counts as well. A standing aircraft may also
    // use named stands, hence the word in the search note.
    const std::vector<std::string> calls = {"stand search 55.0 m named", "real option 1", "soft slot 20", "max park 1",
                                            "remove ghost of BAW12"};
    EXPECT_EQ(services.calls, calls);
    const std::string text = log();
    EXPECT_NE(text.find("A1      : P1*      G-EUUA makes place for the same live version BAW12 G-EUUA "),
              std::string::npos);
    EXPECT_NE(text.find("A2      : P2*      removed by adjacent parking BAW12 at 1"), std::string::npos);

    // Unchanged stand data: no soft-learning slot, the parking limit is still checked.
    resetWorld();
    // addRealOption now reports no change, and the soft-learning slot depends on that answer.
    services.realOptionChanges = false;
    LiveAircraft other = parkedLive();
    ASSERT_EQ(admit(other), Outcome::placed);
    EXPECT_FALSE(services.called("soft slot 20"));
    EXPECT_TRUE(services.called("max park 1"));
}

// Each case makes A1 unavailable for a different reason. Besides the drop, the test checks that
// nothing was changed before the refusal.
TEST_F(AdmissionAtStands, AStandThatIsNotToBeTakenDropsTheAircraft)
{
    struct Case {
        const char* name;
        std::function<void(AdmissionRecorder&)> setup;
    };
    const Case cases[] = {
        {"the reserved stand", [](auto&) { parkAirport.reservedStand = "A1"; }},
        {"the user's stand", [](auto& s) { s.standOfUser = "A1"; }},
        {"claimed by a live aircraft", [](auto& s) { s.refuseClaim = true; }},
        {"a live aircraft on a neighbour", [](auto& s) { s.refuseNeighbour = true; }},
    };
    for (const Case& c : cases) {
        resetWorld();
        // One live aircraft for the claim checks to be asked about.
        g_liveAircraft.push_back(inSimulator(1));
        g_parkedAircraft.push_back(parkedOn(1, "A320"));
        c.setup(services);
        LiveAircraft aircraft = parkedLive();
        EXPECT_EQ(admit(aircraft), Outcome::dropped) << c.name;
        EXPECT_FALSE(parkAirport.stands[0].occupied) << c.name;
        // The parked aircraft must still be there: place is made only once the stand is really
        // taken.
        EXPECT_EQ(g_parkedAircraft[0].objectState, ObjectState::InSimulator) << c.name;
        EXPECT_TRUE(g_idsToCreate.empty()) << c.name;
    }
}

// Speed, distance and the presence of a free stand decide between parking, taxiing and waiting.
TEST_F(AdmissionAtStands, WhereTheStandIsLookedFor)
{
    // Moving slowly, its last sample within 35 m: the search is made at the last sample.
    const LatLon a1 = parkAirport.stands[0].position;
    // The last sample is 20 m from the first and at 3 knots, so the aircraft is about to stop. As
    // it still moves, the search leaves out the named stands.
    LiveAircraft slow = newLiveAircraft({sampleAt(a1, now, 4), sampleAt(offsetMetres(a1, 10, 0), now + 300, 4),
                                         sampleAt(offsetMetres(a1, 20, 0), now + 600, 3)});
    ASSERT_EQ(admit(slow), Outcome::placed);
    EXPECT_TRUE(services.called("stand search 55.0 m"));
    EXPECT_NEAR(services.searchedAt.lat, offsetMetres(a1, 20, 0).lat, 1e-12);
    EXPECT_EQ(slow.movementState, MovementState::AtStand);

    // Moving on, or far from the park airport: taxiing without a search.
    resetWorld();
    // The same positions, but at 6 knots later on, so the aircraft is passing and not parking.
    LiveAircraft fast = newLiveAircraft({sampleAt(a1, now, 4), sampleAt(offsetMetres(a1, 10, 0), now + 300, 6),
                                         sampleAt(offsetMetres(a1, 20, 0), now + 600, 6)});
    LiveAircraft away = parkedLive();
    for (PositionSample& sample : away.samples)
        sample.position = offsetMetres(field, 5.1 * 1852, 0);
    for (LiveAircraft* aircraft : {&fast, &away}) {
        ASSERT_EQ(admit(*aircraft), Outcome::placed);
        EXPECT_EQ(aircraft->movementState, MovementState::Taxiing);
    }
    // rfind with position 0 matches only at the start, so this tests that the first note is not a
    // stand search.
    EXPECT_TRUE(services.calls.empty() || services.calls.front().rfind("stand search", 0) != 0);

    // No free stand: a standing aircraft waits a sample; a slowly moving one taxies.
    resetWorld();
    // The reset offers A1 again, so the stand has to be withdrawn after it.
    services.freeStand = nullptr;
    LiveAircraft standing = parkedLive();
    // A third sample, so that two remain after one is given up.
    standing.samples.push_back(standing.samples.back());
    EXPECT_EQ(admit(standing), Outcome::heldBack);
    // Still New, so the next attempt looks for a stand again.
    EXPECT_EQ(standing.movementState, MovementState::New);
    resetWorld();
    services.freeStand = nullptr;
    // At 4 knots this aircraft would have parked at A1; without a free stand it taxies on.
    LiveAircraft rolling = newLiveAircraft({sampleAt(a1, now, 4), sampleAt(offsetMetres(a1, 10, 0), now + 300, 4)});
    EXPECT_EQ(admit(rolling), Outcome::placed);
    EXPECT_EQ(rolling.movementState, MovementState::Taxiing);
}

// Parking a cargo aircraft turns the stand into a cargo stand, marks the change and counts it as
// an update of the airport's stand data.
TEST_F(AdmissionAtStands, ACargoAircraftMarksItsStandAsCargo)
{
    LiveAircraft aircraft = parkedLive();
    aircraft.cargo = true;
    ASSERT_EQ(admit(aircraft), Outcome::placed);
    EXPECT_TRUE(parkAirport.stands[0].cargo);
    EXPECT_TRUE(parkAirport.stands[0].cargoChanged);
    EXPECT_EQ(parkAirport.standUpdateCount, 1);
    EXPECT_NE(log().find("===> EGLL stand: A1, cargo attribute set to true, " + aircraft.nameRegRouteTypeText() +
                         " parked here"),
              std::string::npos);

    // A stand that is a cargo stand already stays as it was.
    resetWorld();
    // The reset has rebuilt the stands, so cargoChanged is false again and would show a needless
    // change.
    parkAirport.stands[0].cargo = true;
    LiveAircraft other = parkedLive();
    other.cargo = true;
    ASSERT_EQ(admit(other), Outcome::placed);
    EXPECT_TRUE(other.standCargo);
    EXPECT_FALSE(parkAirport.stands[0].cargoChanged);
}

// Enters through gf_admitLiveAircraft, so the program's own services do the work: they find the
// stand, settle the claim and store the learned use.
TEST_F(AdmissionAtStands, TheProgramsServicesFindTheStandAndLearnItsUse)
{
    MotionRecorder motion;
    MotionContext motionContext{motion};
    motionContext.tick = now;
    motionContext.weekTime = makeWeekTime(3, 20);
    parkAirport.stands[0].occupied = true; // the nearest stand is taken: A2, 30 m further, is free
    // A livery cached for this hexId is used for the aircraft, so the test needs no livery data.
    liveryCache[0x400a01] = "Airbus A320 Test Air";
    // Its ghost holds A2 in the simulator: the claim of the real aircraft removes it.
    LiveAircraft ghost = inSimulator(0x400a02);
    ghost.callsignKey = "BAW12_";
    ghost.movementState = MovementState::AtStand;
    ghost.standNumber = 2;
    g_liveAircraft.push_back(ghost);
    LiveAircraft aircraft = parkedLive();
    for (PositionSample& sample : aircraft.samples)
        sample.position = offsetMetres(parkAirport.stands[1].position, 10, 0);
    gf_admitLiveAircraft(aircraft, motionContext);
    ASSERT_EQ(aircraft.objectState, ObjectState::CreateRequested);
    EXPECT_EQ(g_liveAircraft[0].objectState, ObjectState::Removing);
    EXPECT_EQ(aircraft.movementState, MovementState::AtStand);
    EXPECT_EQ(aircraft.standNumber, 2u);
    EXPECT_TRUE(parkAirport.stands[1].occupied);
    // The stand had no options before, so the one found here was learned from this aircraft.
    ASSERT_EQ(parkAirport.stands[1].options.size(), 1u);
    EXPECT_EQ(parkAirport.stands[1].options[0].registration, "G-EUUA");
    // The slot is the 20 of the week time, stored with the aircraft's hexId.
    EXPECT_EQ(softLearnSlots, (std::vector<std::pair<uint32_t, int32_t>>{{0x400a01, 20}}));
}

// An aircraft whose creation is already requested cannot be removed yet, so it is marked and goes
// later. The test calls gf_makePlaceAtStand directly, without an admission.
TEST_F(AdmissionAtStands, AParkedAircraftStillBeingCreatedGoesOnceItIsCreated)
{
    g_parkedAircraft.push_back(parkedOn(1, "A320", ObjectState::CreateRequested));
    // Wide enough to be cleared off the neighbour stand, as in the test above, had it been in the
    // simulator.
    g_parkedAircraft.push_back(parkedOn(2, "A388", ObjectState::CreateRequested));
    gf_makePlaceAtStand(parkedLive(), parkAirport.stands[0]);
    EXPECT_TRUE(g_parkedAircraft[0].removeWhenCreated);
    EXPECT_EQ(g_parkedAircraft[0].objectState, ObjectState::CreateRequested);
    EXPECT_FALSE(g_parkedAircraft[1].removeWhenCreated) << "only aircraft in the simulator are cleared off neighbours";
}

// A create that is still in the queue can be taken back. The request and the parked aircraft both
// disappear, and nothing has to be removed from the simulator.
TEST_F(AdmissionAtStands, AQueuedCreateOfAParkedAircraftOnTheStandIsCancelled)
{
    g_parkedAircraft.push_back(parkedOn(3, "A320"));
    // Stands in the middle of the list, so removing it must neither skip nor disturb the entries
    // on either side.
    g_parkedAircraft.push_back(parkedOn(1, "A320", ObjectState::CreateRequested));
    g_parkedAircraft.push_back(parkedOn(2, "C172")); // small enough for the neighbour stand
    // Carries the callsign and hexId that parkedOn gives the aircraft on stand 1. resetWorld does
    // not clear this queue, so the test has to end with it empty.
    AiCreateRequest request;
    request.callsign = "P1*";
    request.hexid = 1;
    g_parkedCreateQueue.push_back(request);
    gf_makePlaceAtStand(parkedLive(), parkAirport.stands[0]);
    EXPECT_TRUE(g_parkedCreateQueue.empty());
    ASSERT_EQ(g_parkedAircraft.size(), 2u);
    // The order of the remaining aircraft is kept: P3*, P1*, P2* becomes P3*, P2*.
    EXPECT_EQ(g_parkedAircraft[0].callsignKey, "P3*");
    EXPECT_EQ(g_parkedAircraft[1].callsignKey, "P2*");
    EXPECT_EQ(g_parkedAircraft[1].objectState, ObjectState::InSimulator);
    EXPECT_NE(log().find("queued A1      : P1*      G-PAR1 makes place for BAW12 G-EUUA "), std::string::npos);
}

} // namespace
} // namespace apx

/*
 * Fills a traffic line, builds aircraft records from it and compares the stored fields with
 * literal values. The helper supplies the same flight with a changing type, because the
 * constructor takes ticks, pitches and half span from what the shared dbase lists for that type.
 * Those lists must therefore be filled before an Aircraft is built. The finished record is then
 * handed to LiveAircraft and AiAircraft, which add their own starting state.
 */
#include "core/dbase.h"
#include "traffic/aircraft.h"
#include "traffic/ai_aircraft.h"
#include "traffic/live_aircraft.h"
#include "traffic/traffic_line.h"

#include <cmath>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdexcept>

namespace apx {
namespace {

using ::testing::AnyOf;
using ::testing::DoubleNear;

// Pi / 180. The records hold angles in radians, so a test divides by this to compare in degrees,
// or multiplies to get the expected radians.
constexpr double deg = 0.017453292519943295;

TrafficLine lineOfType(const std::string& type)
{
    TrafficLine line;
    line.airline = "KLM";
    line.type = type;
    line.origin = "AMS";
    line.destination = "JFK";
    line.callsignKey = "KLM1234";
    line.callsign = "KLM1234";
    line.secondCallsign = "X";
    line.registration = "PH-ABC";
    line.lineFlag = 1;
    return line;
}

// B744 is listed as heavy and H135 as rotorcraft, while ZZZZ stands in neither list and so shows
// the default numbers.
TEST(AircraftRecord, TheCategoryOfTheTypeGivesTicksAndScatteredPitches)
{
    dbase.dbHeavyTypes = {"B744"};
    dbase.dbRotorcraftTypes = {"H135"};
    dbase.dbHalfWingspans = {{"B744", 0.0172}};
    struct Case {
        std::string type;
        int32_t flare, derotation, rotation, climbPitch;
        double rotationPitchDeg, climbPitchDeg;
    };
    for (const Case& c : {Case{"B744", 450, 450, 250, 400, -5, -12.5}, Case{"H135", 100, 100, 100, 100, -20, -30},
                          Case{"ZZZZ", 250, 250, 100, 200, -9, -15}}) {
        SCOPED_TRACE(c.type);
        const Aircraft aircraft(lineOfType(c.type));
        EXPECT_EQ(aircraft.flareTicks, c.flare);
        EXPECT_EQ(aircraft.derotationTicks, c.derotation);
        EXPECT_EQ(aircraft.rotationTicks, c.rotation);
        EXPECT_EQ(aircraft.climbPitchTicks, c.climbPitch);
        // The scatter can go either way, so both ends are accepted: a rotation pitch of -5 degrees
        // becomes -5.125 or -4.875. The climb pitch scatters by 5 percent, so -12.5 becomes
        // -13.125 or -11.875.
        EXPECT_THAT(aircraft.rotationPitch / deg, AnyOf(DoubleNear(c.rotationPitchDeg * 1.025, 1e-9),
                                                        DoubleNear(c.rotationPitchDeg * 0.975, 1e-9)));
        EXPECT_THAT(aircraft.climbPitch / deg,
                    AnyOf(DoubleNear(c.climbPitchDeg * 1.05, 1e-9), DoubleNear(c.climbPitchDeg * 0.95, 1e-9)));
        // Even the B744 record, with its heavy ticks, still says Large: the constructor uses the
        // type's listing without storing a category.
        EXPECT_EQ(aircraft.category, Large) << "the caller sets the category";
    }
    EXPECT_DOUBLE_EQ(Aircraft(lineOfType("B744")).halfSpan, 0.0172);
}

TEST(AircraftRecord, TheLineHandsOverItsIdentityTexts)
{
    const Aircraft aircraft(lineOfType("B738"));
    EXPECT_EQ(aircraft.airline, "KLM");
    EXPECT_EQ(aircraft.type, "B738");
    EXPECT_EQ(aircraft.origin, "AMS");
    EXPECT_EQ(aircraft.destination, "JFK");
    EXPECT_EQ(aircraft.callsignKey, "KLM1234");
    EXPECT_EQ(aircraft.callsign, "KLM1234");
    EXPECT_EQ(aircraft.secondCallsign, "X");
    EXPECT_EQ(aircraft.registration, "PH-ABC");
    EXPECT_EQ(aircraft.lineFlag, 1);
    EXPECT_TRUE(aircraft.liveryTitle.empty());
    EXPECT_EQ(aircraft.hexId, 0u);
}

TEST(AircraftRecord, CategoryTablesInRadiansAndOnlyForTheSixCategories)
{
    Aircraft aircraft;
    aircraft.category = Heavy;
    // Works from the category field, so that has to be set first. The nominal and the current turn
    // rate both start from the same table value.
    aircraft.setCategoryRates();
    EXPECT_DOUBLE_EQ(aircraft.groundTurnRateNominal, 0.05 * deg);
    EXPECT_DOUBLE_EQ(aircraft.groundTurnRate, 0.05 * deg);
    EXPECT_DOUBLE_EQ(aircraft.maxClimbRate, 0.5);
    EXPECT_DOUBLE_EQ(aircraft.taxiSpeed, 3);
    EXPECT_DOUBLE_EQ(gf_categoryPerformance(Rotorcraft).rotationSpeed, 0);
    EXPECT_DOUBLE_EQ(gf_categoryPerformance(HighPerf).bankLimit, 90 * deg);
    EXPECT_DOUBLE_EQ(gf_categoryPerformance(Light).pitchRateLimit, 0.01 * deg);
    // Six categories give the indexes 0 to 5. The lookup is bounds checked, so 6, one past the
    // end, and -1 throw.
    EXPECT_THROW(gf_categoryPerformance(6), std::out_of_range);
    EXPECT_THROW(gf_categoryPerformance(-1), std::out_of_range);
}

TEST(AircraftRecord, LogTexts)
{
    Aircraft aircraft;
    aircraft.callsignKey = "KLM1234";
    aircraft.registration = "PH-ABC";
    aircraft.airline = "KLM";
    aircraft.type = "B738";
    aircraft.origin = "AMS";
    const std::string text = aircraft.nameRegRouteTypeText();
    // The destination is unset and leaves blanks after the arrow. The parts are 9 characters up to
    // the registration, 9 up to the origin, 9 up to the airline and 8 for "KLM B738", 35 together.
    EXPECT_EQ(text, "KLM1234  PH-ABC   AMS->    KLM B738");
    EXPECT_EQ(text.size(), 35u);
    EXPECT_EQ(aircraft.noLiveryText(), "KLM B738 PH-ABC");
}

TEST(AircraftRecord, CallsignKeyTests)
{
    struct Case {
        std::string key;
        bool valid;
        std::string airline; // after airlineFromIcaoCallsign, starting from "OLD"
    };
    // The two checks are independent: ABC123456 is not valid, yet it still yields the airline ABC.
    // The keys that yield an airline have three ASCII letters followed by a digit. BAW lacks the
    // digit, N123 has too few letters, and the last key starts with two bytes outside ASCII.
    for (const Case& c : {Case{"@@@@@@@@", false, "OLD"}, Case{"ABC123456", false, "ABC"}, Case{"N12345", true, "OLD"},
                          Case{"DLH4AB", true, "DLH"}, Case{"D-ABCD", true, "OLD"}, Case{"N123", true, "OLD"},
                          Case{"", false, "OLD"}, Case{"BAW12", true, "BAW"}, Case{"BAW", true, "OLD"},
                          Case{"\xC3\x84XY1", true, "OLD"}}) {
        SCOPED_TRACE(c.key);
        Aircraft aircraft;
        aircraft.callsignKey = c.key;
        aircraft.airline = "OLD";
        EXPECT_EQ(aircraft.hasValidCallsign(), c.valid);
        // "OLD" serves as a marker: the return value has to be true exactly when the airline was
        // replaced.
        EXPECT_EQ(aircraft.airlineFromIcaoCallsign(), c.airline != "OLD");
        EXPECT_EQ(aircraft.airline, c.airline);
    }
}

TEST(AircraftRecord, ANewLiveAircraftWaitsWithItsFirstSampleAndNoCurve)
{
    PositionSample first;
    first.position = {52.3, 4.7};
    first.playTick = 3000;
    const LiveAircraft aircraft(first, Aircraft(lineOfType("B738")), 1700000000.5);
    EXPECT_EQ(aircraft.movementState, MovementState::New);
    EXPECT_EQ(aircraft.previousMovementState, MovementState::New);
    EXPECT_EQ(aircraft.objectState, ObjectState::None);
    EXPECT_EQ(aircraft.throttleIndex, 5);
    EXPECT_EQ(aircraft.flapsIndex, 4);
    ASSERT_EQ(aircraft.samples.size(), 1u);
    EXPECT_EQ(aircraft.samples.front().playTick, 3000);
    EXPECT_DOUBLE_EQ(aircraft.lastLineTime, 1700000000.5);
    // A single sample gives no path between two points yet, so the curve stays inactive.
    EXPECT_FALSE(aircraft.curve.active());
    EXPECT_EQ(aircraft.earlyWindow, 1000);
    EXPECT_EQ(aircraft.lateWindow, 1000);
    EXPECT_EQ(aircraft.rotationCountdown, 1);
    EXPECT_DOUBLE_EQ(aircraft.heightAboveGround, 2500);
    EXPECT_EQ(aircraft.standNumber, 0u);
    EXPECT_EQ(aircraft.callsignKey, "KLM1234");
}

TEST(AircraftRecord, AStaticallyParkedAircraftTakesItsStand)
{
    const AiAircraft parked(Aircraft(lineOfType("B738")), 17, LatLon{52.1, 4.2}, 1.5, true);
    EXPECT_EQ(parked.standNumber, 17u);
    EXPECT_DOUBLE_EQ(parked.standPosition.lat, 52.1);
    EXPECT_DOUBLE_EQ(parked.standHeading, 1.5);
    EXPECT_TRUE(parked.standCargo);
    EXPECT_EQ(parked.objectState, ObjectState::None);
    EXPECT_EQ(parked.throttleIndex, 5);
    EXPECT_EQ(parked.flapsIndex, 4);
    EXPECT_FALSE(parked.removeWhenCreated || parked.removeFromBuffer || parked.representsLive);
}

TEST(AircraftRecord, MovementStateChangesRememberThePreviousState)
{
    LiveAircraft aircraft;
    aircraft.setMovementState(MovementState::Taxiing);
    aircraft.setMovementState(MovementState::ToStand);
    EXPECT_EQ(aircraft.movementState, MovementState::ToStand);
    // The memory goes back one step: the second change overwrites New with Taxiing.
    EXPECT_EQ(aircraft.previousMovementState, MovementState::Taxiing);
}

} // namespace
} // namespace apx

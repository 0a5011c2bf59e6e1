/*
 * Checks which aircraft are removed to keep them clear of the user or of a taxiing live aircraft.
 * The tests place aircraft at computed distances just inside and outside each limit, call one of
 * the three avoidance functions and ask removing() for the result. The two ground checks skip a
 * mover that has stayed where it was last checked, so the order of moves and calls within a test
 * matters. Units differ between helpers: gf_destinationPoint takes radians and feet, metresFrom
 * takes degrees and metres.
 */
#include "tests/traffic/stand_fixture.h"
#include "traffic/user_aircraft.h"

#include <cmath>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <vector>

namespace apx::test {
namespace {

constexpr double feetPerNm = 6076.11549;

class CollisionAvoidance : public StandFixture {
protected:
    // Puts the user in flight, 3000 ft above ground and heading north. Tests of the low or
    // grounded user change the height or position themselves.
    void SetUp() override
    {
        StandFixture::SetUp();
        g_userAircraft = {};
        g_userAircraft.latitude = user.lat;
        g_userAircraft.longitude = user.lon;
        g_userAircraft.altitude = 5000.0;
        g_userAircraft.altitudeAboveGround = 3000.0;
        g_userAircraft.heading = 0.0;
    }

    void moveUser(LatLon position)
    {
        g_userAircraft.latitude = position.lat;
        g_userAircraft.longitude = position.lon;
    }

    // Initialised with the fixture object, so it is ready when SetUp copies it into
    // g_userAircraft.
    const LatLon user = metresFrom(airportCentre, 0.0, 2000.0);
};

TEST_F(CollisionAvoidance, AnAirborneAircraftIsRemovedWhenItsTrackPassesCloseToTheUserAtItsHeight)
{
    struct Case {
        double aboveUserFeet;
        double besideFeet;
        bool removed;
    };
    // The rows bracket both limits: 900 ft of height difference removes, above or below, while
    // 1000 ft does not; a track 600 ft to the side removes, 800 ft does not.
    for (const Case& c : {Case{900, 600, true}, Case{1000, 600, false}, Case{-900, 600, true}, Case{900, 800, false}}) {
        SCOPED_TRACE(testing::Message() << c.aboveUserFeet << " ft above, " << c.besideFeet << " ft beside");
        g_liveAircraft.clear();
        LiveAircraft& aircraft = addLive("BAW1", 0);
        aircraft.onGround = false;
        aircraft.position = gf_destinationPoint(user, 60.0 * degToRad, 3.0 * feetPerNm);
        aircraft.altitude = g_userAircraft.altitude + c.aboveUserFeet;
        // Flying towards the user, its track line passing the user at the given distance.
        const double off = std::asin(c.besideFeet / (3.0 * feetPerNm));
        aircraft.heading = gf_keepHeading(gf_initialBearing(user, aircraft.position) + pi + off);
        EXPECT_EQ(gf_avoidCollisionUserAir(aircraft), c.removed);
        EXPECT_EQ(removing(aircraft), c.removed);
    }
}

TEST_F(CollisionAvoidance, AnAirborneAircraftFarAwayOrNotInTheSimulatorStays)
{
    LiveAircraft& far = addLive("FAR", 0);
    far.onGround = false;
    // Height and heading both fit a removal, so the distance of 4.5 nm alone keeps the aircraft.
    far.position = gf_destinationPoint(user, 0.0, 4.5 * feetPerNm);
    far.altitude = g_userAircraft.altitude;
    far.heading = pi; // straight at the user
    EXPECT_FALSE(gf_avoidCollisionUserAir(far));
    far.position = gf_destinationPoint(user, 0.0, 2.0 * feetPerNm);
    // At 2 nm the aircraft is nearer than the removed ones in the test above, which leaves its
    // object state as the reason it stays.
    far.objectState = ObjectState::CreateRequested;
    EXPECT_FALSE(gf_avoidCollisionUserAir(far));
}

TEST_F(CollisionAvoidance, AnAircraftOnTheGroundOnTheLowUsersHeadingLineIsRemoved)
{
    struct Case {
        double userHeightFeet;
        double besideFeet;
        bool removed;
    };
    // The user flies north, so an offset to the east is the distance from the heading line. 40 ft
    // removes and 80 ft does not; at 600 ft above ground even an aircraft exactly on the line
    // stays.
    for (const Case& c : {Case{300, 40, true}, Case{300, 80, false}, Case{600, 0, false}}) {
        SCOPED_TRACE(testing::Message() << c.userHeightFeet << " ft high, " << c.besideFeet << " ft beside");
        g_liveAircraft.clear();
        g_userAircraft.altitudeAboveGround = c.userHeightFeet;
        LiveAircraft& aircraft = addLive("BAW1", 0);
        const LatLon ahead = gf_destinationPoint(user, 0.0, 0.5 * feetPerNm);
        aircraft.position = gf_destinationPoint(ahead, pi / 2, c.besideFeet);
        EXPECT_EQ(gf_avoidCollisionUserAir(aircraft), c.removed);
    }
    g_liveAircraft.clear();
    // The last row left the user at 600 ft, where nothing on the ground is removed, so the height
    // must be lowered again.
    g_userAircraft.altitudeAboveGround = 300;
    LiveAircraft& behind = addLive("BEHIND", 0);
    behind.position = gf_destinationPoint(user, pi, 0.8 * feetPerNm);
    EXPECT_TRUE(gf_avoidCollisionUserAir(behind)) << "behind the user on the same line";
}

TEST_F(CollisionAvoidance, OnTheGroundTheUserRemovesTheFirstLiveAircraftWithinBothWingspans)
{
    moveUser(airportCentre);
    // The reach is 1.1 times the sum of both half spans, converted from nautical miles to feet.
    // Positions at 1.05 and 0.95 of it lie on either side of the limit.
    const double reach = 1.1 * (gf_userHalfWingspanNm() + 0.01) * feetPerNm; // addLive's half span 0.01
    LiveAircraft& outside = addLive("OUT", 0, "OTHER");
    outside.position = gf_destinationPoint(airportCentre, 1.0, reach * 1.05);
    LiveAircraft& inside = addLive("IN", 0, "OTHER");
    inside.position = gf_destinationPoint(airportCentre, 1.0, reach * 0.95);
    LiveAircraft& insideToo = addLive("IN2", 0, "OTHER");
    insideToo.position = inside.position;
    const AiAircraft& parked = addParked("KLM1", 1); // on the user's position

    gf_avoidCollisionUserGnd();
    EXPECT_FALSE(removing(outside));
    EXPECT_TRUE(removing(inside));
    EXPECT_FALSE(removing(insideToo)) << "one per call";
    EXPECT_FALSE(removing(parked)) << "parked aircraft only when no live one was removed";
}

TEST_F(CollisionAvoidance, TheUserChecksParkedAircraftAgainOnlyAfterItMoved)
{
    moveUser(stand(3).position);
    // Called before any aircraft is parked, so that the user's present position counts as already
    // checked when KLM1 appears.
    gf_avoidCollisionUserGnd();
    const AiAircraft& parked = addParked("KLM1", 3);
    gf_avoidCollisionUserGnd();
    EXPECT_FALSE(removing(parked)) << "the user has not moved";
    moveUser(metresFrom(stand(3).position, 90.0, 1.0));
    gf_avoidCollisionUserGnd();
    EXPECT_TRUE(removing(parked));

    const AiAircraft& far = addParked("KLM2", 1);
    moveUser(metresFrom(stand(3).position, 90.0, 2.0));
    gf_avoidCollisionUserGnd();
    EXPECT_FALSE(removing(far));
}

TEST_F(CollisionAvoidance, ATaxiingLiveAircraftRemovesAParkedAircraftItsWingsWouldTouch)
{
    const AiAircraft& near = addParked("KLM1", 1);
    const AiAircraft& far = addParked("KLM2", 3);
    LiveAircraft& taxiing = addLive("BAW1", 0, "OTHER");
    taxiing.position = metresFrom(stand(1).position, 0.0, 15.0); // within 1.1 x (0.01 + 0.001) nm, 22 m
    taxiing.movementState = MovementState::ToStand;

    gf_avoidCollisionLiveParked();
    EXPECT_TRUE(removing(near));
    EXPECT_FALSE(removing(far));

    // Standing still: not checked again.
    const AiAircraft& later = addParked("KLM3", 1);
    gf_avoidCollisionLiveParked();
    EXPECT_FALSE(removing(later));
    taxiing.landingRoll = true;
    // The aircraft moves while the check is off. The skipped call must not note this position as
    // checked, or the last call, made without a further move, would spare KLM3.
    taxiing.position = metresFrom(stand(1).position, 0.0, 14.0);
    gf_avoidCollisionLiveParked();
    EXPECT_FALSE(removing(later)) << "not during the landing roll";
    taxiing.landingRoll = false;
    gf_avoidCollisionLiveParked();
    EXPECT_TRUE(removing(later));
}

TEST_F(CollisionAvoidance, ATaxiingLiveAircraftRemovesTheFirstParkedAircraftOfTheListItsWingsTouch)
{
    // Parked aircraft around the taxiing one (half span 0.01 nm): reach 1.1 x (0.01 + theirs).
    struct Parked {
        double bearing;
        double metres;
        double halfSpan;
        int32_t state = ObjectState::InSimulator;
    };
    struct Case {
        const char* name;
        LatLon taxiing;
        std::vector<Parked> parked;
        int removed; // index into parked, -1 for none
    };
    const LatLon north = {89.9999, 20.0};
    // A half span of 0.001 gives a reach of 1.1 x 0.011 nm, or 22.4 m; 0.03 gives 1.1 x 0.04 nm,
    // or 81.5 m. So 60 m is within reach of the wide aircraft while 30 m is too far for a narrow
    // one. The polar row starts about 11 m from the pole: 15 m north ends on the opposite
    // meridian, close by although the longitudes differ by 180 degrees.
    const Case cases[] = {
        {"the first in the list, not the nearest", airportCentre, {{0, 300, 0.001}, {0, 20, 0.001}, {180, 5, 0.001}}, 1},
        {"a wide one reaches farther than the others", airportCentre,
         {{90, 400, 0.001}, {0, 60, 0.03}, {180, 10, 0.001}}, 1},
        {"only the wide one", airportCentre, {{0, 60, 0.03}, {0, 30, 0.001}}, 0},
        {"just out of reach due north", airportCentre, {{0, 1.1 * 0.011 * 1852 * 1.001, 0.001}}, -1},
        {"just within reach due north", airportCentre, {{0, 1.1 * 0.011 * 1852 * 0.999, 0.001}}, 0},
        {"same latitude, out of reach due east", airportCentre, {{90, 30, 0.001}}, -1},
        {"same latitude, within reach due west", airportCentre, {{270, 20, 0.001}}, 0},
        {"not in the simulator", airportCentre,
         {{0, 5, 0.001, ObjectState::CreateRequested}, {0, 10, 0.001, ObjectState::Removing}, {0, 15, 0.001}}, 2},
        {"across the pole", north, {{0, 30, 0.001}, {0, 15, 0.001}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_liveAircraft.clear();
        g_parkedAircraft.clear();
        LiveAircraft& taxiing = addLive("BAW1", 0, "OTHER");
        taxiing.position = c.taxiing;
        for (const Parked& p : c.parked) {
            AiAircraft& parked = addParked(fmt::format("P{}", g_parkedAircraft.size()), 1);
            // Replaces the position of stand 1 that addParked was given; the order of adding keeps
            // list index and row index equal.
            parked.standPosition = metresFrom(c.taxiing, p.bearing, p.metres);
            parked.halfSpan = p.halfSpan;
            parked.objectState = p.state;
        }
        gf_avoidCollisionLiveParked();
        for (size_t i = 0; i < c.parked.size(); ++i) {
            const bool expected = static_cast<int>(i) == c.removed;
            // An aircraft already being removed before the call still counts as removing
            // afterwards, though it was not the one chosen.
            EXPECT_EQ(removing(g_parkedAircraft[i]), expected || c.parked[i].state == ObjectState::Removing) << i;
        }
    }
}

} // namespace
} // namespace apx::test

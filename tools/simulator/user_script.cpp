/*
 * Computes the user aircraft's position and motion from the script and a time alone. Nothing is
 * kept between calls, so a caller may jump in time or change the start point and still get a
 * consistent state. Angles are radians once the script's heading is converted, and distances go to
 * the geometry helper in feet.
 */
#include "tools/simulator/user_script.h"

#include "core/geometry.h"

#include <cmath>

namespace apx::standin {

namespace {

constexpr double feetPerNm = 6076.115485564304;
constexpr double taxiSpeedKt = 10.0;
constexpr double taxiLegSeconds = 60.0;
constexpr double circleRadiusNm = 3.0;
constexpr double circleSpeedKt = 160.0;
constexpr double circleHeightFt = 3000.0;

void lf_onGroundAt(SimAircraft& user, LatLon where, double heading, double speed, double groundElevation)
{
    user.latitude = where.lat;
    user.longitude = where.lon;
    user.heading = heading;
    user.groundSpeed = speed;
    user.trueAirspeed = speed;
    user.altitude = groundElevation + user.staticCgHeight;
    user.pitch = 0.0;
    user.bank = 0.0;
    user.verticalSpeed = 0.0;
    user.userOnGround = true;
}

} // namespace

// The match is case-sensitive, and kind keeps its old value when the result is false.
bool gf_parseScriptKind(const std::string& text, UserScript::Kind& kind)
{
    if (text == "parked")
        kind = UserScript::Kind::parked;
    else if (text == "taxi")
        kind = UserScript::Kind::taxi;
    else if (text == "fly")
        kind = UserScript::Kind::fly;
    else
        return false;
    return true;
}

void gf_placeUser(const UserScript& script, double t, double groundElevation, SimAircraft& user)
{
    LatLon start{script.latitude, script.longitude};
    // The added full turn lifts a negative heading before fmod, which keeps the sign of its input:
    // -90 degrees becomes 270.
    double heading = std::fmod(script.headingDegrees * degToRad + twoPi, twoPi);
    switch (script.kind) {
    case UserScript::Kind::parked:
        lf_onGroundAt(user, start, heading, 0.0, groundElevation);
        break;
    case UserScript::Kind::taxi: {
        // Out along the heading for one leg, back for the next.
        double phase = std::fmod(t, 2 * taxiLegSeconds);
        bool out = phase < taxiLegSeconds;
        // On the way back the distance shrinks with the time left: at t = 90 the phase is 90, so
        // 30 seconds at 10 knots put the user about 506 feet from the start.
        double along = (out ? phase : 2 * taxiLegSeconds - phase) * taxiSpeedKt / 3600.0 * feetPerNm;
        LatLon where = gf_destinationPoint(start, heading, along);
        lf_onGroundAt(user, where, out ? heading : std::fmod(heading + pi, twoPi), taxiSpeedKt, groundElevation);
        break;
    }
    case UserScript::Kind::fly: {
        // Clockwise around the start, the start's heading pointing at the circle's first point.
        double angle = heading + t * circleSpeedKt / 3600.0 / circleRadiusNm;
        LatLon where = gf_destinationPoint(start, std::fmod(angle, twoPi), circleRadiusNm * feetPerNm);
        user.latitude = where.lat;
        user.longitude = where.lon;
        // The circle is flown clockwise, so the nose points a quarter turn ahead of the bearing
        // from the centre.
        user.heading = std::fmod(angle + pi / 2, twoPi);
        user.altitude = groundElevation + circleHeightFt;
        user.groundSpeed = circleSpeedKt;
        user.trueAirspeed = circleSpeedKt;
        user.pitch = 0.0;
        user.bank = 0.35; // a steady turn
        user.verticalSpeed = 0.0;
        user.userOnGround = false;
        break;
    }
    }
}

} // namespace apx::standin

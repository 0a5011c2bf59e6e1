/*
 * Bends the taxi path of a live aircraft into quadratic curves and prepares its next leg on the
 * ground. groundStep branches on the movement state: a push back counts down its phases, a parked
 * aircraft leaves its stand, and by default the leg is planned and a stand looked for. After that
 * timeGroundSample sets when the target is due. All of this works on the sample queue, where
 * samples[0] is the start, samples[1] the target and samples[2] the point behind it. Building a
 * curve removes the middle one, so planning must come before timing.
 */
#include "traffic/ground_curve.h"

#include "traffic/live_aircraft.h"
#include "traffic/sample_following.h"

#include <algorithm>
#include <cmath>

namespace apx {

namespace {
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

double metresPerDegreeLongitude(double latitude)
{
    return std::cos(latitude * degToRad) * metresPerDegreeLatitude;
}
} // namespace

LocalOffset gf_localOffset(LatLon origin, LatLon position)
{
    // The longitude scale is taken at the origin's latitude, and pointAt divides by the same
    // scale, so an offset converts back to the position it came from.
    return {(position.lat - origin.lat) * metresPerDegreeLatitude,
            (position.lon - origin.lon) * metresPerDegreeLongitude(origin.lat)};
}

void GroundCurve::clear()
{
    // active() tests the control point for NaN, so this is what switches the curve off.
    t0 = t1 = controlEast = controlNorth = nan;
}

void GroundCurve::build(LatLon origin, LatLon control, LatLon end)
{
    originLat = origin.lat;
    originLon = origin.lon;
    t0 = 0.0;
    t1 = 1.0;
    const LocalOffset controlOffset = gf_localOffset(origin, control);
    const LocalOffset endOffset = gf_localOffset(origin, end);
    controlEast = controlOffset.east;
    controlNorth = controlOffset.north;
    endEast = endOffset.east;
    endNorth = endOffset.north;
}

bool GroundCurve::pointAt(double t, LatLon& position, double& direction) const
{
    // Written as a negated range test so that a NaN t fails as well.
    if (!active() || !(t >= t0 && t <= t1))
        return false;
    const double u = (t - t0) / (t1 - t0);
    if (!(u >= 0.0 && u <= 1.0))
        return false;
    // The start point is the origin of the frame, so its Bezier term drops out. With the control
    // point 100 m north and the end 100 m north and 100 m east, u = 0.5 gives 25 m east and 75 m
    // north, and a direction of 45 degrees.
    const double east = 2 * u * (1 - u) * controlEast + u * u * endEast;
    const double north = 2 * u * (1 - u) * controlNorth + u * u * endNorth;
    // The derivative of the curve; east goes first into atan2, which makes the angle run clockwise
    // from north.
    direction = std::atan2(2 * (1 - u) * controlEast + 2 * u * (endEast - controlEast),
                           2 * (1 - u) * controlNorth + 2 * u * (endNorth - controlNorth));
    if (direction < 0.0)
        direction += twoPi;
    const double lonScale = metresPerDegreeLongitude(originLat);
    position = {originLat + north / metresPerDegreeLatitude, lonScale > 0.0 ? originLon + east / lonScale : originLon};
    return true;
}

} // namespace apx

// The ground step of a live aircraft and the curves, middle samples and timing it uses.

namespace apx {

namespace {

constexpr double curveLegNm = 0.02699784017278618;      // 50 m
constexpr double densifyLegNm = 0.05399568034557236;    // 100 m
constexpr double standProbeNm = 0.018898488120950324;   // 35 m
constexpr double nmPerMetre = 0.0005399568034557236;

double deg(double radians) { return radians * radToDeg; }

} // namespace

// Needs two samples. The fields not averaged here are copied from the first one. Inserting into
// the deque invalidates s0 and s1, so they must not be read after the insert.
void LiveAircraft::insertMidpoint()
{
    const PositionSample& s0 = samples[0];
    const PositionSample& s1 = samples[1];
    PositionSample middle = s0;
    // Summed in 64 bits because two large ticks could overflow an int32.
    middle.playTick = static_cast<int32_t>((int64_t{s0.playTick} + s1.playTick) / 2);
    middle.position = {(s0.position.lat + s1.position.lat) / 2, (s0.position.lon + s1.position.lon) / 2};
    middle.groundSpeed = (s0.groundSpeed + s1.groundSpeed) / 2;
    middle.altitude = (s0.altitude + s1.altitude) / 2;
    middle.airborne = middle.altitude > 0.0;
    if (!middle.airborne)
        middle.altitude = 0.0;
    middle.stationary = false;
    samples.insert(samples.begin() + 1, middle);
}

void LiveAircraft::densify()
{
    const PositionSample& s0 = samples[0];
    const PositionSample& s1 = samples[1];
    // Splits only legs of 100 m or more on which the speed changes by over 5 knots, so that the
    // change is spread over two steps.
    if ((s0.groundSpeed > 0.0 || s1.groundSpeed > 0.0) && std::fabs(s0.groundSpeed - s1.groundSpeed) > 5.0 &&
        gf_distanceNm(s0.position, s1.position) >= densifyLegNm)
        insertMidpoint();
}

// Needs three samples. The curve starts at the aircraft's current position, not at samples[0],
// uses samples[1] as control point and ends at samples[2]. Erasing samples[1] then makes the end
// of the curve the current target.
void LiveAircraft::buildCurve()
{
    PositionSample& s2 = samples[2];
    // A missing end speed is filled with the mean of the two before it: 10 and 14 knots give 12.
    if (s2.groundSpeed == 0.0)
        s2.groundSpeed = (samples[1].groundSpeed + samples[0].groundSpeed) / 2;
    curve.build(position, samples[1].position, s2.position);
    samples.erase(samples.begin() + 1);
}

void LiveAircraft::groundStep(MotionContext& context)
{
    MotionServices& services = context.services;
    switch (movementState) {
    case MovementState::PushingBack:
        // pushBack starts the phase at 2. The first step here brings it to 1 and settles the
        // quarter turn; the next one ends the push back.
        --pushBackPhase;
        if (pushBackPhase == 1) {
            // With no valid side the quarter turn queued last is dropped and the push stays
            // straight. Otherwise the default side stays, or is exchanged for the other one.
            if (!pushBackAltSideValid) {
                samples.pop_back();
            } else {
                if (pushBackAltSide) {
                    samples.pop_back();
                    samples.push_back(pushBackOtherSide);
                }
                if (samples.size() >= 3) {
                    buildCurve();
                    const int32_t ticks = std::max(gf_roundTicks(90 / groundTurnRate / 100), 1);
                    curveStep = 1.0 / ticks;
                    curveTurnAngle = 90;
                }
            }
        } else if (pushBackPhase < 1) {
            targetHeading = heading;
            services.queueClientEvent(objectId, engineAutoStartEvent, 0);
            services.setThrottle(*this, 0);
            services.setFlaps(*this, 1);
            setMovementState(MovementState::PushedBack);
            pushBackPhase = 1;
            pushBackMark = 900;
            extrapolationSteps = 0;
            leaveStand = false;
        }
        break;
    case MovementState::PushedBack:
        break;
    case MovementState::AtStand:
        lateWindow = takingOff ? 5000 : 3000;
        earlyWindow = 3000;
        if (leaveStand) {
            // Wrapping matters across north: a stand heading of 350 and a bearing of 20 degrees
            // differ by 30, not 330, and lead to a pull out. An offset of 89.6 rounds to 90 and
            // leads to a push back.
            const double off = gf_wrapAngle(gf_initialBearing(standPosition, samples.back().position) - standHeading);
            if (std::fabs(std::round(deg(off))) < 90)
                services.pullOut(*this);
            else
                services.pushBack(*this);
        }
        break;
    default:
        planTaxiLeg(context);
        triggerStandChoice(context);
        break;
    }
    // Checked again because the branches above can shorten the queue.
    if (samples.size() >= 2)
        timeGroundSample(context);
}

// Reads samples[1] unchecked, so the queue must hold a start and a target.
void LiveAircraft::planTaxiLeg(const MotionContext&)
{
    if (samples[1].stationary)
        return;
    if (samples.size() < 3) {
        if (extrapolationSteps < 1)
            densify();
    } else {
        const double turn = std::fabs(deg(turnToNextSample()));
        if (!samples[2].stationary && turn > 3) {
            const PositionSample& s0 = samples[0];
            const PositionSample& s1 = samples[1];
            const bool longSlowLeg = gf_distanceNm(s0.position, s1.position) > curveLegNm && s0.groundSpeed <= 43 &&
                                     std::max(s1.playTick - s0.playTick, 25) >= 600;
            // On a long, slow leg a sharp turn is not begun at once: the added midpoint becomes
            // the target, and the corner stays in the queue for a later step.
            if (turn > 45 && longSlowLeg) {
                insertMidpoint();
            } else if (turn <= 160 && !gf_samePosition(s0.position, samples[2].position)) {
                buildCurve();
                curveTurnAngle = turn;
            } else {
                densify();
            }
        } else {
            densify();
        }
    }
    // A curve supplies its own direction, so steering toward the target heading is used only
    // without one, and only for errors above 3 degrees.
    if (curve.active()) {
        steering = false;
    } else {
        headingError = std::fabs(deg(gf_wrapAngle(targetHeading - heading)));
        steering = headingError > 3;
    }
}

void LiveAircraft::triggerStandChoice(MotionContext& context)
{
    const bool leftStand = previousMovementState == MovementState::AtStand ||
                           previousMovementState == MovementState::PushingBack ||
                           previousMovementState == MovementState::PushedBack;
    // An aircraft that has just left a stand is not sent to another one, unless it is towed.
    if (!samples.back().stationary || movementState != MovementState::Taxiing || !context.parkAirport ||
        !context.parkAirport->standsLoaded || (!towed && leftStand))
        return;
    if (extrapolationSteps >= 1) {
        context.services.chooseStandForParking(*this, standArg);
    } else if (samples.size() >= 2 && samples[1].groundSpeed <= 5 &&
               gf_distanceNm(position, samples.back().position) <= standProbeNm) {
        context.services.chooseStandForParking(*this, false);
    }
}

void LiveAircraft::timeGroundSample(MotionContext& context)
{
    const PositionSample& s0 = samples[0];
    PositionSample& s1 = samples[1];
    if (s1.stationary) {
        int64_t playTick = std::max(int64_t{s0.playTick} + std::max(s1.playTick - s0.playTick, minimumTicksToGo),
                                    int64_t{context.tick} + minimumTicksToGo);
        // Without extrapolation the time stays near the one the sample came with: 5000 with
        // windows of 3000 each way allows 2000 to 8000.
        if (extrapolationSteps <= 0)
            playTick = std::clamp(playTick, int64_t{s1.playTick} - earlyWindow, int64_t{s1.playTick} + lateWindow);
        s1.playTick = gf_addTicks(0, std::max<int64_t>(playTick, context.tick));
        return;
    }
    // Starts from the nominal rate again, so the scaling of one leg does not carry over to the
    // next.
    groundTurnRate = groundTurnRateNominal;
    const double c = gf_distanceNm(s0.position, s1.position);
    const int32_t n = std::max(gf_roundTicks(c * ticksPerHour / estimatedSpeed()), minimumTicksToGo);
    if ((curve.active() || steering) && groundTurnRate > 0.0) {
        const double a = steering ? headingError : curveTurnAngle;
        const int32_t k = std::max(gf_roundTicks(a / groundTurnRate / 100), 1);
        if (a != 0.0 && c > 0.0) {
            const double q = static_cast<double>(n) / k;
            if (a > 45) {
                groundTurnRate *= std::min(q, std::min(a, 90.0) / 30);
                if (a >= 90) {
                    earlyWindow = std::max(earlyWindow, 2000);
                    lateWindow = std::max(lateWindow, 2000);
                }
            } else {
                double r = q;
                // Here q is the time for the leg over the time for the turn. With q = 4, a = 20
                // degrees and a leg of 60 m, r is min(4, 2, 2) = 2 and the rate is halved. With q
                // = 0.5 the rate doubles, so the turn still fits the leg.
                if (q >= 1.2)
                    r = std::min({q, q * 10 / a, q * 30 * nmPerMetre / c});
                if (r != 0.0)
                    groundTurnRate /= r;
            }
        }
    }
    clampPlayTick(context, n);
}

} // namespace apx

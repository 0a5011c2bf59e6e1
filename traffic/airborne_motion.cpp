/*
 * Flies a live aircraft between its position samples in two layers: airborneStep plans per-tick
 * rates for altitude, pitch, bank and heading toward samples[1], and moveOneTick applies them on
 * each tick. The plan reads samples[0] and samples[1] unchecked, so it needs at least two samples.
 * While movementState is TookOff the plan leaves pitch to climbOutStep, and while flareStage is
 * above 0 it leaves pitch and altitude to flareStep. Nose up is negative throughout, and 6000
 * ticks make a minute, so 600 feet per minute is 0.1 feet per tick.
 */
#include "traffic/airborne_motion.h"

#include "core/log.h"
#include "traffic/live_aircraft.h"
#include "traffic/sample_following.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace apx {

namespace {

constexpr LightSet allLightsOn{1, 1, 1, 1, 1, 1, 1};
constexpr LightSet highLights{1, 1, 0, 0, 0, 0, 1};
// Keeps the curve parameter just short of 1, however many steps are added.
constexpr double maxCurveT = 0.999999;

double deg(double radians) { return radians * radToDeg; }

} // namespace

double gf_pitchForVerticalSpeed(double verticalSpeed)
{
    // Descent counts half, so the nose drops less than it rises: 2400 feet per minute gives 3 + 4
    // * 2.2 = 11.8 degrees nose up, -600 gives 3 - 0.5 * 2.2 = 1.9 degrees nose up.
    const double v = verticalSpeed >= 0.0 ? std::min(verticalSpeed, 2400.0) : std::max(verticalSpeed, -3000.0) * 0.5;
    return basePitchInAir - (v / 600) * 2.2 * degToRad;
}

double LiveAircraft::touchdownDescentRate(const MotionContext& context) const
{
    if (heightAboveGround <= 100.0)
        return -600.0;
    // High pressure steepens the descent and low pressure flattens it, by 6 feet per minute per
    // unit of QNH: a mean of -700 becomes -760 at 1023 and -640 at 1003. The cap keeps the descent
    // at 601 or steeper.
    const double mean = (samples[0].verticalSpeed + samples[1].verticalSpeed) / 2;
    return std::min(mean - (context.qnh - 1013) * 6, -601.0);
}

void LiveAircraft::setDescentRate(PositionSample& target, double feetPerMinute)
{
    // The sample is overwritten too, because airborneStep later derives the target pitch from its
    // vertical speed.
    target.verticalSpeed = feetPerMinute;
    verticalSpeed = feetPerMinute;
    verticalRate = feetPerMinute / 6000;
}

bool LiveAircraft::skipToAirborneSample(MotionContext& context, int32_t n)
{
    // n counts samples from 1, so sample n has index n - 1. With n = 3 only index 1 is erased and
    // the old index 2 becomes samples[1]; samples[0] stays as the start of the leg.
    if (n < 2 || samples.size() < static_cast<size_t>(n) || !samples[static_cast<size_t>(n) - 1].airborne)
        return false;
    samples.erase(samples.begin() + 1, samples.begin() + (n - 1));
    const double distance = gf_distanceNm(samples[0].position, samples[1].position);
    // The leg is now longer, so its play time is worked out anew from distance and speed before
    // ticksToGo is used for the climb rate.
    clampPlayTick(context, gf_roundTicks(distance * ticksPerHour / estimatedSpeed()));
    const PositionSample& next = samples[1];
    verticalRate = next.altitude > altitude
                       ? std::min((next.altitude - altitude) / ticksToGo(context), maxClimbRate)
                       : 0.0;
    return true;
}

void LiveAircraft::descendToGround(MotionContext& context)
{
    double verticalSpeeds = 0.0;
    for (const PositionSample& sample : samples)
        verticalSpeeds += sample.verticalSpeed;
    // A clearly positive sum outside an approach means a climb although both samples are on the
    // ground. The nearest later airborne sample then becomes the target; if none is found, the
    // aircraft climbs at 601 feet per minute or more.
    if (!approach && verticalSpeeds > 100) {
        const int32_t last = std::min(static_cast<int32_t>(samples.size()) - 1, 10);
        for (int32_t n = 3; n <= last; ++n) {
            if (skipToAirborneSample(context, n)) {
                context.services.setGear(*this, true);
                return;
            }
        }
        setDescentRate(samples[1], std::max(samples[1].verticalSpeed, 601.0));
    } else {
        setDescentRate(samples[1], touchdownDescentRate(context));
    }
    context.services.setGear(*this, true);
}

void LiveAircraft::airborneStep(MotionContext& context)
{
    // TookOff must survive here: climbOutStep itself switches to Airborne once the climb-out is
    // complete.
    if (movementState != MovementState::TookOff && movementState != MovementState::Airborne)
        setMovementState(MovementState::Airborne);
    airspeed = samples[1].trueAirspeed;
    verticalSpeed = samples[1].verticalSpeed;

    // During the flare the vertical rate and pitch rate belong to flareStep; planning them here
    // would undo its stages.
    if (flareStage == 0) {
        const bool fromAir = samples[0].airborne;
        const bool toAir = samples[1].airborne;
        const int32_t ticks = ticksToGo(context);
        const double climb = samples[1].altitude - altitude;
        if (!fromAir && !toAir) {
            descendToGround(context);
        } else if (!fromAir) {
            verticalRate = climb <= 0.0 ? 0.0 : std::min(climb / ticks, maxClimbRate);
        } else if (!toAir) {
            if (context.qnh > 1013 || !context.parkAirport) {
                setDescentRate(samples[1], context.qnh >= 1014 ? touchdownDescentRate(context) : -601.0);
            } else {
                verticalRate = (context.parkAirport->altitude - altitude) / ticks;
            }
            context.services.setGear(*this, true);
        } else if (!approach) {
            const double rate = climb / ticks;
            // Up to 1000 feet above ground the climb is at least 0.2 feet per tick (1200 feet per
            // minute), unless maxClimbRate is lower, so a level or lower sample cannot push the
            // aircraft back down.
            verticalRate = heightAboveGround > 1000 ? std::min(rate, maxClimbRate)
                                                    : std::min(std::max(rate, 0.2), maxClimbRate);
        } else if (samples[0].altitude == samples[1].altitude && heightAboveGround <= 1000 &&
                   samples[0].verticalSpeed + samples[1].verticalSpeed <= 100) {
            // Two equal altitudes low on the approach would give a rate of zero and leave the
            // aircraft hanging level, so a descent is imposed.
            setDescentRate(samples[1], touchdownDescentRate(context));
        } else {
            verticalRate = climb / ticks;
        }
        if (movementState != MovementState::TookOff) {
            const double limit = gf_categoryPerformance(category).pitchRateLimit;
            // Must follow the branches above, as setDescentRate may have changed this vertical
            // speed.
            const double target = gf_pitchForVerticalSpeed(samples[1].verticalSpeed);
            pitchRate = std::clamp((target - pitch) / ticksToGo(context), -limit, limit);
        }
    }

    const PositionSample& next = samples[1];
    const int32_t ticks = ticksToGo(context);
    const double headingBelow = approach ? 2000.0 : 1000.0;
    // Reported heading is followed only near the ground and only together with a reported roll;
    // otherwise the turn comes from the sample positions.
    const bool feedHeading = next.headingUsable && next.roll && next.trueHeading && heightAboveGround < headingBelow;
    const double turn = feedHeading ? gf_wrapAngle(*next.trueHeading - heading) : turnToNextSample();
    headingRate = turn / ticks;
    if (!next.roll)
        setBankFromTurn(turn, ticks);
    else
        bankRate = (*next.roll - bank) / ticks;

    applyAirborneLights(context);
}

void LiveAircraft::applyAirborneLights(MotionContext& context)
{
    MotionServices& services = context.services;
    if (samples[0].altitude < highLightsAltitude) {
        // The two flags exclude each other, so the light events are queued once per crossing of
        // the altitude and not on every step.
        if (!lowLightsSet) {
            lowLightsSet = true;
            highLightsSet = false;
            services.queueLightEvents(objectId, allLightsOn);
        }
        const bool bigAircraft = category == Buzjets || category == Large || category == Heavy;
        if (heightAboveGround <= (bigAircraft ? 2050.0 : 625.0))
            configureApproach(context);
        else
            configureEnRoute(context);
    } else if (!highLightsSet) {
        highLightsSet = true;
        lowLightsSet = false;
        services.queueLightEvents(objectId, highLights);
        services.setThrottle(*this, isRotorcraft() ? 4 : 3);
        services.setGear(*this, false);
        services.setFlaps(*this, 0);
    }
}

double LiveAircraft::turnToNextSample() const
{
    if (samples.size() < 3)
        return 0.0;
    // Aims along the leg after the next sample, so the aircraft reaches samples[1] already
    // pointing at samples[2]. With fewer than three samples that leg is unknown and the heading is
    // kept.
    return gf_wrapAngle(gf_initialBearing(samples[1].position, samples[2].position) - heading);
}

void LiveAircraft::setBankFromTurn(double turn, int32_t ticks)
{
    const CategoryPerformance& performance = gf_categoryPerformance(category);
    // Bank has the opposite sign to the turn and equals its angle up to the limit. With a limit of
    // 30 degrees, a turn of +40 wants -30; from level over 1000 ticks that is -0.03 degrees per
    // tick, then cut to the category's rate limit, such as 0.02.
    const double wanted = -std::clamp(turn, -performance.bankLimit, performance.bankLimit);
    bankRate = std::clamp((wanted - bank) / std::max(ticks, 1), -performance.bankRateLimit, performance.bankRateLimit);
}

void LiveAircraft::configureEnRoute(MotionContext& context)
{
    MotionServices& services = context.services;
    const double climb = samples[0].verticalSpeed;
    decayWindows();
    services.queueCabinLightsEvent(objectId, 1);
    takingOff = false;
    approach = false;
    if (climb <= -250 && throttleIndex == 3)
        services.setThrottle(*this, isRotorcraft() ? 4 : 2);
    else if (climb > 400 && throttleIndex == 4)
        services.setThrottle(*this, isRotorcraft() ? 4 : 3);
    if (heightAboveGround >= 2400) {
        services.setGear(*this, false);
        services.setFlaps(*this, 0);
    } else if (heightAboveGround >= 2000) {
        if (climb <= 100 && flapsIndex == 0)
            services.setFlaps(*this, 1);
    } else if (climb <= 100) {
        // One flap step per call, so the flaps run out gradually from 0 to 2; the third step waits
        // for configureApproach.
        if (flapsIndex == 0)
            services.setFlaps(*this, 1);
        else if (flapsIndex == 1)
            services.setFlaps(*this, 2);
    }
}

void LiveAircraft::configureApproach(MotionContext& context)
{
    MotionServices& services = context.services;
    const double climb = samples[0].verticalSpeed;
    const bool nearParkAirport =
        context.parkAirport && gf_distanceNm(position, context.parkAirport->position) <= 10.0;
    services.queueCabinLightsEvent(objectId, 0);
    if (climb <= -250) {
        // The approach flag makes the landing setup run once. Clearing climbConfigured below lets
        // a later go-around be configured again.
        if (approach || !nearParkAirport)
            return;
        services.setThrottle(*this, isRotorcraft() ? 4 : 1);
        services.setFlaps(*this, 3);
        services.setGear(*this, true);
        services.addTwinCheck(hexId);
        approach = true;
        climbConfigured = false;
        standPosition = LatLon{};
        standHeading = 0.0;
        standNumber = 0;
        standCargo = false;
        rotationCountdown = 1;
        // Between -250 and 600 feet per minute neither branch normally applies and the
        // configuration stays, except that an approach no longer near the park airport is broken
        // off.
        openGroundWindows();
    } else if ((climb > 600 || (approach && !nearParkAirport)) && !climbConfigured) {
        decayWindows();
        services.setThrottle(*this, 4);
        services.setGear(*this, false);
        climbConfigured = true;
        approach = false;
        services.setFlaps(*this, 0);
        flareStage = 0;
    }
}

void LiveAircraft::steerToward(double target)
{
    const double a = deg(heading);
    const double b = deg(target);
    if (std::fabs(a - b) <= 0.5)
        return;
    // Picks the shorter way round across north: from 350 to 10 degrees is clockwise, as 10 is not
    // between 170 and 350; from 10 to 350 is not, as 350 lies beyond 190.
    const bool clockwise = a <= 180.0 ? (a < b && b < a + 180.0) : !(a - 180.0 < b && b < a);
    // A rate above the remaining turn would swing the heading to and fro around the target.
    const double step = std::min(groundTurnRate, std::fabs(gf_wrapAngle(target - heading)));
    heading = gf_keepHeading(heading + (clockwise ? step : -step));
}

void LiveAircraft::climbOutStep(MotionContext& context)
{
    const int32_t c = rotationCountdown;
    const int32_t f = --rotationCountdown;
    // While the countdown runs, only the nose rises toward rotationPitch; altitude is untouched.
    // From 1 on, the counter goes negative and times the climb.
    if (c > 1) {
        onGround = false;
        if (rotationPitch < pitch)
            pitch += pitchRate;
        return;
    }
    bank += bankRate;
    if (climbPitch < pitch)
        pitch += (climbPitch - rotationPitch) / std::max(climbPitchTicks, 1);
    // Lift-off is eased in: a tenth of verticalRate for ticks -1 to -99, a fifth to -199, half to
    // -299, then the full rate, with the gear raised at -300.
    if (f < -300) {
        altitude += verticalRate;
        if (climbPitch >= pitch) {
            pitchRate = 0.0;
            if (heightAboveGround >= 800) {
                context.services.setThrottle(*this, isRotorcraft() ? 4 : 3);
                setMovementState(MovementState::Airborne);
                rotationCountdown = 1;
            }
        }
    } else if (f == -300) {
        context.services.setGear(*this, false);
        altitude += verticalRate;
    } else if (f <= -200) {
        altitude += verticalRate * 0.5;
    } else if (f <= -100) {
        altitude += verticalRate / 5;
    } else if (f <= -1) {
        altitude += verticalRate / 10;
    }
}

void LiveAircraft::flareStep(MotionContext& context)
{
    if (heightAboveGround > 400 || !approach || onGround)
        return;
    // The stages slow the sink from 0.1 to 0.025 feet per tick. The front sample gets the matching
    // feet per minute, since the configuration code reads its vertical speed.
    const auto startStage = [&](int32_t stage, double rate, double feetPerMinute) {
        verticalRate = rate;
        if (!samples.empty())
            samples.front().verticalSpeed = feetPerMinute;
        flareStage = stage;
    };
    switch (flareStage) {
    case 0: {
        if (!airportElevation && context.parkAirport)
            airportElevation = context.parkAirport->altitude;
        const double h = airportElevation ? altitude - *airportElevation : heightAboveGround;
        heightAboveAirport = h;
        // The lower of the two heights decides, so the flare starts no later than either of them
        // demands.
        if (std::min(h, heightAboveGround) <= staticCgHeight + 30) {
            pitchRate = (flarePitch - pitch) / std::max(flareTicks, 1);
            startStage(1, -0.1, -601);
            context.services.setFastScan();
        }
        break;
    }
    case 1:
        if (heightAboveGround <= staticCgHeight + 20) {
            airportElevation.reset();
            startStage(2, -0.075, -450);
        }
        break;
    case 2:
        if (heightAboveGround <= staticCgHeight + 10) {
            airportElevation.reset();
            context.services.setThrottle(*this, 0);
            startStage(3, -0.05, -300);
        }
        break;
    case 3:
        if (heightAboveGround <= staticCgHeight + 3) {
            airportElevation.reset();
            startStage(4, -0.025, -150);
        }
        break;
    default:
        break;
    }
}

void LiveAircraft::moveOneTick(MotionContext& context)
{
    if (!curve.active()) {
        switch (movementState) {
        case MovementState::PushingBack:
        case MovementState::PushedBack:
        case MovementState::Taxiing:
            if (steering)
                steerToward(targetHeading);
            break;
        case MovementState::ToStand:
            steerToward(targetHeading);
            break;
        default:
            heading = gf_keepHeading(heading + headingRate);
            break;
        }
        if (movementState != MovementState::PushedBack) {
            position.lat += latStep;
            position.lon += lonStep;
        }
    } else {
        curveT = std::min(curveT + curveStep, maxCurveT);
        LatLon point;
        double direction = 0.0;
        if (curve.pointAt(curveT, point, direction)) {
            position = point;
            // In a pushback the aircraft moves tail first, so its nose points against the curve's
            // direction.
            steerToward(movementState == MovementState::PushingBack ? gf_keepHeading(direction + pi) : direction);
        } else {
            gf_logLine(fmt::format("{} error in curve at index: {:.2F}", callsignKey, curveT));
        }
    }

    if (movementState == MovementState::TookOff) {
        climbOutStep(context);
    } else {
        // Runs before the rates are applied, so a newly started stage takes effect in the same
        // tick.
        flareStep(context);
        // Tested before flareStage, which may still be above 0 after touchdown. Pitch rises as the
        // nose comes down, and passing staticPitch ends the derotation and clears the flare.
        if (derotating) {
            pitch += pitchRate;
            if (pitch > staticPitch) {
                pitch = staticPitch;
                pitchRate = bank = bankRate = 0.0;
                derotating = false;
                flareStage = 0;
            }
            bank += bankRate;
        } else if (flareStage > 0) {
            bank += bankRate;
            altitude += verticalRate;
            pitch = std::max(pitch + pitchRate, flarePitch);
        } else if (onGround) {
            pitch = staticPitch;
            bank = 0.0;
        } else {
            bank += bankRate;
            altitude += verticalRate;
            pitch += pitchRate;
        }
    }
    // Crossing the date line: 180.001 becomes -179.999.
    if (position.lon > 180.0)
        position.lon -= 360.0;
    else if (position.lon < -180.0)
        position.lon += 360.0;
}

} // namespace apx

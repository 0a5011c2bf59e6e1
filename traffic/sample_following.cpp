/*
 * Moves a live aircraft along its sample queue, with samples[0] as the point it leaves and
 * samples[1] as its target. stepSamples makes sure there is a target, extrapolating one when the
 * queue runs out or requesting removal when it cannot. nextSample then times the target, works out
 * the movement per tick and pops the front, so the target becomes the next starting point.
 * extrapolationSteps is positive while extrapolated samples are in use, -1 once they are used up,
 * and 0 again after endExtrapolation. The early and late windows limit how far the timing may
 * stray from the target's own play tick.
 */
#include "traffic/sample_following.h"

#include "traffic/live_aircraft.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace apx {

namespace {

constexpr int64_t maxTick = std::numeric_limits<int32_t>::max();
constexpr double stepSecondsOnGround = 3.0;
constexpr double stepSecondsInAir = 8.0;

double landingRollSpeed(double m)
{
    // Each call gives the next step's speed: 150 runs down through 100, 80, 60 and 30 to 20, where
    // it stays.
    if (m >= 140)
        return 100;
    if (m >= 100)
        return 80;
    if (m >= 80)
        return 60;
    if (m >= 60)
        return 30;
    return 20;
}

// Speed and vertical speed of the next extrapolated sample of a take-off run.
void takeOffRunSpeed(PositionSample& sample)
{
    // Repeated calls starting at 25 give 40, 80, 110, 150, 170 and then 180. The vertical speed is
    // left alone until 150.
    const double m = sample.groundSpeed;
    if (m <= 30)
        sample.groundSpeed = 40;
    else if (m <= 60)
        sample.groundSpeed = 80;
    else if (m <= 100)
        sample.groundSpeed = 110;
    else if (m <= 140) {
        sample.groundSpeed = 150;
        sample.verticalSpeed = 600;
    } else if (m <= 160) {
        sample.groundSpeed = 170;
        sample.verticalSpeed = 1200;
    } else {
        sample.groundSpeed = 180;
        sample.verticalSpeed = 2400;
    }
}

double longitudeDifference(double from, double to)
{
    // Takes the short way across the 180 degree meridian: from 179.5 to -179.5 is 1, not -359.
    double d = to - from;
    if (d > 180.0)
        d -= 360.0;
    else if (d < -180.0)
        d += 360.0;
    return d;
}

} // namespace

int32_t gf_roundTicks(double ticks)
{
    // Written as a negation so that NaN gives 0 as well.
    if (!(ticks > 0.0))
        return 0;
    // The limit comes before the cast, as converting a double too large for int32_t is undefined.
    return static_cast<int32_t>(std::min(std::round(ticks), static_cast<double>(maxTick)));
}

int32_t gf_addTicks(int32_t a, int64_t b)
{
    // The sum is made in 64 bits, so it cannot wrap before it is clamped to 0 and maxTick.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} + b, 0, maxTick));
}

bool gf_samePosition(LatLon a, LatLon b) { return a.lat == b.lat && a.lon == b.lon; }

int32_t LiveAircraft::ticksToGo(const MotionContext& context) const
{
    // Needs two samples. The minimum of 25 keeps the divisions in nextSample away from zero and
    // negative times.
    return std::max(samples[1].playTick - context.tick, minimumTicksToGo);
}

void LiveAircraft::clampPlayTick(const MotionContext& context, int32_t ticksNeeded)
{
    PositionSample& next = samples[1];
    int64_t playTick = int64_t{context.tick} + std::max(ticksNeeded, minimumTicksToGo);
    // With tick 10000, 3000 ticks needed, a sample due at 11500 and windows of 1000, 13000 is
    // pulled back to 12500. Extrapolated samples have no feed time to keep to, so no window
    // applies.
    if (extrapolationSteps <= 0)
        playTick = std::clamp(playTick, int64_t{next.playTick} - earlyWindow, int64_t{next.playTick} + lateWindow);
    // The window may lie wholly in the past; the play tick then becomes the present one.
    next.playTick = gf_addTicks(0, std::max<int64_t>(playTick, context.tick));
}

void LiveAircraft::decayWindows()
{
    // A window of 3000 takes 20 calls to shrink to the default. One already narrower is not
    // widened.
    earlyWindow = earlyWindow > defaultWindow ? std::max(earlyWindow - 100, defaultWindow) : earlyWindow;
    lateWindow = lateWindow > defaultWindow ? std::max(lateWindow - 100, defaultWindow) : lateWindow;
}

void LiveAircraft::openGroundWindows()
{
    earlyWindow = 3000;
    lateWindow = takingOff ? 5000 : 3000;
}

void LiveAircraft::endExtrapolation()
{
    // Also lifts the -1 that stops extrapolate, so a new gap in the feed can be bridged again.
    extrapolationSteps = 0;
    openGroundWindows();
}

double LiveAircraft::estimatedSpeed() const
{
    const PositionSample& s0 = samples[0];
    const PositionSample& s1 = samples[1];
    // Without reported speeds the positions and times give one: 0.1 nm in 600 ticks is 60 knots.
    // The floor of 1 keeps the caller's division valid.
    if (s0.groundSpeed == 0.0 && s1.groundSpeed == 0.0) {
        const int32_t ticks = std::max(s1.playTick - s0.playTick, minimumTicksToGo);
        return std::max(gf_distanceNm(s0.position, s1.position) * ticksPerHour / ticks, 1.0);
    }
    // Negative speeds do not come from the feed, but must not reverse or stop the timing.
    return std::max((s0.groundSpeed + s1.groundSpeed) / 2, 1.0);
}

void LiveAircraft::stepSamples(MotionContext& context)
{
    for (;;) {
        if (samples.size() > 1) {
            if (onGround || !samples[1].stationary || isRotorcraft())
                break;
            // A fixed-wing aircraft cannot stop in the air, so such targets are skipped. If none
            // is left the loop extrapolates, and as each extrapolation lowers the step count, the
            // loop ends.
            samples.erase(samples.begin() + 1);
        } else if (samples.empty() || !extrapolate(context)) {
            if (movementState != MovementState::AtStand)
                context.services.learnSoftOption(*this);
            context.services.requestRemoval(*this);
            return;
        }
    }
    nextSample(context);
}

void LiveAircraft::nextSample(MotionContext& context)
{
    curve.clear();
    curveT = 0.0;
    {
        const PositionSample& s0 = samples[0];
        PositionSample& s1 = samples[1];
        // No bearing can be taken between equal points, so the target is marked stationary and
        // targetHeading keeps its value.
        if (!s1.stationary && gf_samePosition(s1.position, s0.position))
            s1.stationary = true;
        if (!s1.stationary)
            targetHeading = gf_initialBearing(s0.position, s1.position);
    }
    if (onGround)
        groundStep(context);
    else
        timeAirborneSample(context);

    // The ground step can shorten the queue; without a target there is nothing to plan.
    if (samples.size() < 2) {
        latStep = lonStep = 0.0;
        return;
    }
    const PositionSample& s1 = samples[1];
    if (s1.stationary) {
        latStep = lonStep = 0.0;
        if (!landingRoll && !takingOff)
            decayWindows();
    } else {
        const int32_t ticks = ticksToGo(context);
        // Measured from where the aircraft is, not from samples[0], so any error left from the
        // last leg is gone at the target.
        latStep = (s1.position.lat - position.lat) / ticks;
        lonStep = longitudeDifference(position.lon, s1.position.lon) / ticks;
        if (onGround)
            context.services.groundSpeedStep(*this);
        else
            airborneStep(context);
    }
    samples.pop_front();
}

void LiveAircraft::timeAirborneSample(MotionContext& context)
{
    const PositionSample& s0 = samples[0];
    const PositionSample& s1 = samples[1];
    if (s1.stationary) {
        if (isRotorcraft())
            timeGroundSample(context);
        return;
    }
    const double distance = gf_distanceNm(s0.position, s1.position);
    double speed = estimatedSpeed();
    // The leg to touchdown is flown at the starting speed: from 140 down to a ground sample of 60
    // it is timed at 140, not at the mean of 100.
    if (approach && !s1.airborne)
        speed = s0.groundSpeed > 0.0 ? s0.groundSpeed : 100.0;
    clampPlayTick(context, gf_roundTicks(distance * ticksPerHour / speed));
}

bool LiveAircraft::extrapolate(MotionContext& context)
{
    if (movementState == MovementState::ToStand)
        context.services.checkStandArrival(*this);
    int32_t n = extrapolationSteps;
    if (n < 0)
        return false;
    // The last extrapolated sample has been used. -1 refuses more until endExtrapolation resets
    // it.
    if (n == 1) {
        extrapolationSteps = -1;
        return false;
    }
    if (n > 1) {
        addExtrapolatedSample(context, n - 1);
        return true;
    }
    const bool optionOff = (category == Light && !context.lightAircraft) ||
                           (category == HighPerf && !context.highPerfAircraft) ||
                           (category == Rotorcraft && !context.helicopters);
    if (optionOff)
        n = 0;
    else if (onGround)
        n = movementState == MovementState::AtStand || movementState == MovementState::PushedBack ? 1 : 10;
    else if (context.smallRange)
        n = 0;
    else
        n = context.userPosition && gf_distanceNm(position, *context.userPosition) >= context.rangeNm - 0.5 ? 0 : 8;
    if (n == 0)
        return false;
    addExtrapolatedSample(context, n);
    return true;
}

void LiveAircraft::addExtrapolatedSample(MotionContext& context, int32_t steps)
{
    extrapolationSteps = steps;
    const PositionSample& b = samples.back();
    PositionSample sample = b;
    const double stepSeconds = onGround ? stepSecondsOnGround : stepSecondsInAir;
    if (b.stationary || movementState == MovementState::AtStand) {
        sample.stationary = true;
        sample.groundSpeed = 0.0;
    } else {
        bool moves = true;
        if (!onGround) {
            // In the air each step loses 5 percent, so 200 becomes 190. On approach it is 10
            // percent, and only while at least four steps remain.
            if (!approach)
                sample.groundSpeed = std::max(sample.groundSpeed * 0.95, 1.0);
            else if (steps >= 4)
                sample.groundSpeed = std::max(sample.groundSpeed * 0.9, 1.0);
        } else if (landingRoll) {
            sample.groundSpeed = landingRollSpeed(sample.groundSpeed);
            sample.verticalSpeed = 0.0;
        } else if (takingOff) {
            takeOffRunSpeed(sample);
        } else {
            // No path is known for taxiing, so the aircraft stops where it is.
            sample.groundSpeed = 0.0;
            sample.stationary = true;
            moves = false;
        }
        if (moves) {
            if (sample.groundSpeed > 0.0) {
                // For example, 8 seconds at 180 knots are 0.4 nm, or about 2430 feet.
                const double feet = stepSeconds * 100 * sample.groundSpeed * feetPerNm / ticksPerHour;
                sample.position = gf_destinationPoint(b.position, heading, feet);
                sample.stationary = gf_samePosition(sample.position, b.position);
            }
            const bool climbingOut = !approach && movementState == MovementState::TookOff;
            if ((approach && flareStage == 0) || climbingOut) {
                sample.verticalSpeed = approach ? -667 : 1500;
                sample.altitude = approach ? b.altitude - stepSeconds * 10.005 : b.altitude + stepSeconds * 25;
                // Tested before the altitude is raised to 0: an approach at 60 sinks by about 80
                // in 8 seconds, so the sample is on the ground at altitude 0.
                sample.airborne = sample.altitude > 0.0;
                sample.altitude = std::max(sample.altitude, 0.0);
            }
        }
    }
    // A parked aircraft waits a week and a pushed back one five minutes. The code that accepts the
    // next real sample pulls this tick back, and departStand counts on the exact week.
    if (movementState == MovementState::AtStand)
        sample.playTick = gf_addTicks(b.playTick, oneWeekTicks);
    else if (movementState == MovementState::PushedBack)
        sample.playTick = gf_addTicks(b.playTick, 300 * 100);
    else
        sample.playTick = gf_addTicks(b.playTick, static_cast<int64_t>(stepSeconds * 100));
    if (movementState == MovementState::AtStand || movementState == MovementState::PushedBack) {
        sampledAtStand = false;
        context.services.clearStandOccupied(standNumber);
    }
    samples.push_back(sample);
}

} // namespace apx

/*
 * Carries a live aircraft through leaving a stand, the take-off run, the landing roll and parking.
 * Leaving a stand replaces the queue behind the front sample with a made-up path; a push back also
 * queues a quarter turn, which groundStep completes later. During movement groundSpeedStep picks
 * the throttle handling from the takingOff and landingRoll flags, and starts the rotation when the
 * run is fast enough. These methods read samples[0] as the start and samples[1] as the target.
 * Simulator commands go out through the context's services.
 */
#include "traffic/ground_events.h"

#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "traffic/live_aircraft.h"
#include "traffic/sample_following.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace apx {

namespace {

constexpr LightSet taxiLights{1, 1, 0, 1, 0, 1, 0};
constexpr LightSet takeOffLights{1, 1, 1, 1, 1, 1, 0};
constexpr LightSet turnedOffLights{1, 1, 0, 1, 0, 1, 1};
constexpr uint32_t spoilersIn = 0;
// A touch and go sends the touchdown's value again.
constexpr uint32_t spoilersOut = 16383;
constexpr double pushBackStandRadii = 2.5;
constexpr double rolloutSpoilersSpeed = 90.0;   // knots
constexpr double runwayTurnOffDegrees = 15.0;
constexpr int32_t minimumDriveTicks = 100;
// The aircraft stands still half a second after reaching its stand.
constexpr int32_t standStillTicks = 50;

// Distance over speed gives hours, which ticksPerHour turns into ticks. The speed must not be
// zero.
int32_t taxiTicks(LatLon from, LatLon to, double taxiSpeed)
{
    return gf_roundTicks(gf_distanceNm(from, to) / taxiSpeed * ticksPerHour);
}

} // namespace

// Fields not set here keep the defaults of PositionSample.
PositionSample LiveAircraft::taxiSampleAt(LatLon target, int32_t playTick) const
{
    PositionSample sample;
    sample.position = target;
    sample.groundSpeed = taxiSpeed;
    sample.playTick = playTick;
    return sample;
}

void LiveAircraft::pullOut(MotionContext& context)
{
    leaveStand = false;
    extrapolationSteps = 0;
    // The target lies a full wingspan ahead of the stand, along the stand's heading.
    const LatLon target = gf_destinationPoint(standPosition, standHeading, 2 * halfSpan * feetPerNm);
    // The front gets taxi speed too, so the leg has no jump in speed between its ends.
    samples.front().groundSpeed = taxiSpeed;
    const int32_t n = taxiTicks(position, target, taxiSpeed);
    samples.erase(samples.begin() + 1, samples.end());
    samples.push_back(taxiSampleAt(target, gf_addTicks(context.tick, n)));
    setMovementState(MovementState::Taxiing);
    targetHeading = heading;

    MotionServices& services = context.services;
    services.queueLightEvents(objectId, taxiLights);
    services.queueClientEvent(objectId, engineAutoStartEvent, 0);
    services.setThrottle(*this, 0);
    services.setFlaps(*this, 1);
    if (LOG.value)
        gf_logLine(fmt::format("{:8}: {:8} pull out {}", services.standLabel(standNumber), callsignKey,
                               gf_trafficTimeText()));
}

void LiveAircraft::pushBack(MotionContext& context)
{
    extrapolationSteps = 0;
    const double back = gf_keepHeading(standHeading + pi);
    MotionServices& services = context.services;
    const std::optional<double> radius = services.standRadius(standNumber);
    // Without a radius the push cannot be measured. The state and leaveStand stay as they were,
    // and the queue is untouched.
    if (!radius)
        return;
    const LatLon straightEnd = gf_destinationPoint(position, back, *radius * pushBackStandRadii * feetPerNm);
    samples.front().groundSpeed = taxiSpeed;
    targetHeading = heading;
    const int32_t h = taxiTicks(position, straightEnd, taxiSpeed);
    samples.erase(samples.begin() + 1, samples.end());
    samples.push_back(taxiSampleAt(straightEnd, gf_addTicks(context.tick, h)));
    // The midpoint is where the quarter turn will begin: once it is the front sample, the straight
    // end serves as control point and the side point as end of the curve.
    insertMidpoint();

    // The two ends of the quarter turn, half a wingspan to either side of the straight push.
    const double sideFeet = halfSpan * feetPerNm;
    const LatLon otherSide = gf_destinationPoint(straightEnd, gf_keepHeading(back + pi / 2), sideFeet);
    const LatLon defaultSide = gf_destinationPoint(straightEnd, gf_keepHeading(back - pi / 2), sideFeet);
    // The midpoint is due at h / 2, and the way from there to the side is added: h = 1000 and 600
    // ticks to the side give tick + 1100. Both sides lie equally far from the midpoint, so one
    // time serves both.
    const int32_t turnTicks = gf_addTicks(gf_addTicks(context.tick, h / 2),
                                          taxiTicks(samples[1].position, otherSide, taxiSpeed));
    pushBackOtherSide = taxiSampleAt(otherSide, turnTicks);
    samples.push_back(taxiSampleAt(defaultSide, turnTicks));

    services.queueLightEvents(objectId, taxiLights);
    setMovementState(MovementState::PushingBack);
    pushBackPhase = 2;
    if (LOG.value)
        gf_logLine(fmt::format("{:8}: {:8} push back {}", services.standLabel(standNumber), callsignKey,
                               gf_trafficTimeText()));
}

// Needs two samples. The order counts: rolloutStep may end the landing roll, and the windows then
// decay in the same call. The rotation is decided last, once speed and attitude are set.
void LiveAircraft::groundSpeedStep(MotionContext& context)
{
    if (movementState == MovementState::Airborne || movementState == MovementState::AtStand)
        setMovementState(MovementState::Taxiing);
    else if (takingOff)
        takeOffThrottle(context);
    else if (landingRoll)
        rolloutStep(context);
    else
        context.services.setThrottle(*this, isRotorcraft() ? 4 : 0);

    if (!landingRoll && !takingOff)
        decayWindows();
    // The wheels hold the attitude on the ground, except during a flare or the rotation, which
    // move the pitch themselves.
    if (flareStage == 0 && movementState != MovementState::TookOff) {
        pitch = staticPitch;
        pitchRate = bank = bankRate = 0.0;
    }
    if (curve.active())
        curveStep = 1.0 / ticksToGo(context);
    const double speed = samples[1].groundSpeed;
    airspeed = movementState == MovementState::PushingBack ? -speed : speed;
    if (takingOff && movementState != MovementState::TookOff && samples[0].groundSpeed >= rotationDecisionSpeed)
        decideRotation(context);
}

void LiveAircraft::takeOffThrottle(MotionContext& context)
{
    const double v0 = samples[0].groundSpeed;
    const double v1 = samples[1].groundSpeed;
    int32_t index = 0;
    // Tested from the highest setting down, and either sample can raise it: 18 knots now and 26 at
    // the target give index 2.
    if (isRotorcraft() || v0 >= 25 || v1 >= 30)
        index = 4;
    else if (v0 >= 20 || v1 >= 25)
        index = 2;
    else if (v0 >= 15 || v1 >= 20)
        index = 1;
    context.services.setThrottle(*this, index);
}

// Called with a target in the queue. A later sample with little climb delays the rotation until
// all later samples are airborne and fast enough; returning leaves the run as it is, to be tested
// again on a later step.
void LiveAircraft::decideRotation(MotionContext& context)
{
    const bool slowClimbAhead = std::any_of(samples.begin() + 1, samples.end(), [](const PositionSample& sample) {
        return sample.verticalSpeed <= liftOffVerticalSpeed;
    });
    if (slowClimbAhead) {
        if (!fastEnoughToRotate() || !allLaterAirborne())
            return;
        verticalRate = maxClimbRate;
    } else if (allLaterAirborne()) {
        // Aims to reach the target's altitude on time: 120 feet in 400 ticks make 0.3 feet per
        // tick. The minimum of 0.1 feet keeps the rate positive when the target is not higher.
        verticalRate = std::max(samples[1].altitude - altitude, 0.1) / ticksToGo(context);
    } else {
        verticalRate = maxClimbRate;
    }
    rotate(context);
}

bool LiveAircraft::fastEnoughToRotate() const
{
    const double rotationSpeed = gf_categoryPerformance(category).rotationSpeed;
    return std::all_of(samples.begin() + 1, samples.end(),
                       [&](const PositionSample& sample) { return sample.groundSpeed >= rotationSpeed; });
}

bool LiveAircraft::allLaterAirborne() const
{
    return std::all_of(samples.begin() + 1, samples.end(), [](const PositionSample& sample) { return sample.airborne; });
}

void LiveAircraft::takeOffConfiguration(MotionContext& context)
{
    if (towed)
        gf_logWarning("towed aircraft takes-off?");
    MotionServices& services = context.services;
    takingOff = true;
    // The run begins at index 0; takeOffThrottle raises it as the speed grows.
    services.setThrottle(*this, 0);
    if (!isRotorcraft())
        services.queueClientEvent(objectId, spoilersSetEvent, spoilersIn);
    services.setFlaps(*this, 1);
    approach = standArg = climbConfigured = false;
    services.queueLightEvents(objectId, takeOffLights);
    lateWindow = 5000;
    earlyWindow = 3000;
    if (!airline.empty())
        services.learnSoftOption(*this);
}

void LiveAircraft::rotate(MotionContext& context)
{
    // At least one tick, so that the division is defined. A pitch from 0 to -0.15 radians in 300
    // ticks changes by -0.0005 per tick, and negative is nose up.
    const int32_t ticks = std::max(rotationTicks, 1);
    rotationCountdown = rotationTicks;
    pitchRate = (rotationPitch - pitch) / ticks;
    bank = bankRate = 0.0;
    // Skipped when the run was already configured, so the commands and the learning are not
    // repeated.
    if (!takingOff)
        takeOffConfiguration(context);
    setMovementState(MovementState::TookOff);

    const bool fromParkAirport = !origin.empty() && !destination.empty() && context.parkAirport &&
                                 origin == context.parkAirport->iataCode;
    gf_logIndented(fmt::format("{:8} took-off{} {}", callsignKey, fromParkAirport ? " to " + destination : "",
                               gf_trafficTimeText()));
    // A curve left from taxiing would go on turning the aircraft, so it is dropped and the heading
    // held.
    curve.clear();
    headingRate = 0.0;

    // A landing roll still under way here means a touch and go. This comes after the take-off
    // configuration so that throttle 4 replaces the 0 it may just have sent.
    if (landingRoll) {
        MotionServices& services = context.services;
        landingRoll = approach = standArg = false;
        services.setThrottle(*this, 4);
        if (!isRotorcraft())
            services.queueClientEvent(objectId, spoilersSetEvent, spoilersOut);
        services.setFlaps(*this, 1);
    }
}

void LiveAircraft::rolloutStep(MotionContext& context)
{
    // Wrapped, so runway 355 and heading 12 degrees give 17, which ends the roll. The turn-off is
    // tested before the speed, so leaving the runway counts at any speed.
    const double offRunway = std::fabs(gf_wrapAngle(heading - runwayHeading) * radToDeg);
    if (offRunway >= runwayTurnOffDegrees) {
        endRollout(context);
        return;
    }
    if (samples[0].groundSpeed > rolloutSpoilersSpeed)
        return;
    stopSpoilersAndThrottles(context);
    context.services.setFlaps(*this, 1);
}

void LiveAircraft::endRollout(MotionContext& context)
{
    MotionServices& services = context.services;
    services.setFlaps(*this, 0);
    // With the flag cleared, later speed steps use the plain taxi throttle.
    landingRoll = false;
    runwayHeading = 0.0;
    services.setThrottle(*this, isRotorcraft() ? 4 : 0);
    stopSpoilersAndThrottles(context);
    services.queueLightEvents(objectId, turnedOffLights);
}

void LiveAircraft::stopSpoilersAndThrottles(MotionContext& context)
{
    if (!isRotorcraft())
        context.services.queueClientEvent(objectId, spoilersSetEvent, spoilersIn);
    if (category != Light)
        context.services.setSpoilersAndThrottles(objectId, 0.0, 0.0);
}

void LiveAircraft::arriveAtStand(MotionContext& context)
{
    // More than 2 m off, the aircraft goes back to taxiing and the stand is not marked occupied.
    if (gf_distanceNm(position, standPosition) > standArrivalRadiusNm) {
        setMovementState(MovementState::Taxiing);
        return;
    }
    MotionServices& services = context.services;
    setMovementState(MovementState::AtStand);
    services.setStandOccupied(standNumber);
    parkedSince = context.weekTime;
    if (towed && LOG.value)
        gf_logLine(fmt::format("          towed aircraft {} parks", nameRegRouteTypeText()));
    if (!samples.empty())
        samples.front().stationary = true;
    parkedClock = context.steadyClock;
    lastStandDistance = 0.0;
    standLeaveCount = 0;
    services.markCargoStand(*this);
    services.setParkedState(*this);
    if (LOG.value)
        gf_logLine(fmt::format("{:8}: {:8} arrived at stand {}", services.standLabel(standNumber), callsignKey,
                               gf_trafficTimeText()));
    services.addTwinCheck(hexId);
    // Only an aircraft with a known airline, whose cargo flag matches the stand's, counts as a
    // real use of it. The slot and the parking maximum are updated only if that changed the stand
    // data.
    if (airline.empty() || cargo != standCargo)
        return;
    if (services.addRealOption(standNumber, *this, false, parkedSince, false)) {
        services.setSoftLearnSlot(hexId, static_cast<int32_t>(weekSlot(parkedSince)));
        services.checkMaxPark(0);
    }
}

// Needs at least one sample. It appends two: the drive to the stand point, and a standstill at the
// same place shortly after. Both are timed from the front sample: at tick 10000 with n = 600 they
// are due at 10600 and 10650.
void LiveAircraft::driveToStand(LatLon standPoint, double standDirection)
{
    PositionSample& last = samples.back();
    const bool same = gf_samePosition(last.position, standPoint);
    const int32_t n = std::max(gf_roundTicks(gf_distanceNm(last.position, standPoint) * ticksPerHour / taxiSpeed),
                               minimumDriveTicks);
    last.groundSpeed = taxiSpeed;

    const PositionSample& first = samples.front();
    PositionSample drive = taxiSampleAt(standPoint, gf_addTicks(first.playTick, n));
    drive.roll = bank;
    drive.altitude = altitude;
    drive.trueAirspeed = taxiSpeed;
    drive.track = standDirection * radToDeg;
    // When the last sample is already at the stand point there is no way to drive, so this sample
    // counts as standing.
    drive.stationary = same;
    drive.headingUsable = first.headingUsable;

    PositionSample standStill = drive;
    standStill.groundSpeed = 0.0;
    standStill.trueAirspeed = 0.0;
    standStill.stationary = true;
    standStill.playTick = gf_addTicks(first.playTick, int64_t{n} + standStillTicks);
    samples.push_back(drive);
    samples.push_back(standStill);

    targetHeading = standDirection;
    if (extrapolationSteps > 0)
        endExtrapolation();
}

} // namespace apx

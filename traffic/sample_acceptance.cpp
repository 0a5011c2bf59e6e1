/*
 * Decides what becomes of a position sample arriving for a live aircraft: it is dropped, changed,
 * or appended to the queue. acceptSample picks a filter by movementState, and a filter that
 * returns true may have rewritten the sample. A sample that passes the main path can then shorten
 * the queue at a stop, gets a play tick after the last one, and is checked for a take-off before
 * it is appended. The filters compare with samples.back(), so the empty queue has to be dealt with
 * first. Samples can also drive state changes, such as leaving a stand or taxiing off after a push
 * back.
 */
#include "traffic/sample_acceptance.h"

#include "core/dbase_lookups.h"
#include "traffic/live_aircraft.h"
#include "traffic/sample_following.h"

#include <algorithm>
#include <cmath>

namespace apx {

namespace {

constexpr LightSet allLightsOn{1, 1, 1, 1, 1, 1, 1};
constexpr uint32_t spoilersOut = 16383;

// Degrees between the bearing from one position to another and a heading.
double degreesOff(LatLon from, LatLon to, double heading)
{
    // Both angles are in radians and only the result is in degrees. Wrapping before fabs makes
    // directions on either side of north count as close: 350 against 10 gives 20, not 340.
    return std::fabs(gf_wrapAngle(gf_initialBearing(from, to) - heading)) * radToDeg;
}

bool nearlySamePlace(LatLon a, LatLon b)
{
    // The limit is about 17 m north to south, and less east to west away from the equator.
    // Longitudes on either side of the 180 degree meridian do not count as near.
    return std::fabs(a.lat - b.lat) <= nearlySameDegrees && std::fabs(a.lon - b.lon) <= nearlySameDegrees;
}

void applyPlayTickRule(const PositionSample& back, PositionSample& sample)
{
    // Keeps the new sample behind the last queued one: with back at 500, a sample at 480 or 500
    // becomes 501. A later sample keeps its own tick.
    if (back.playTick >= sample.playTick)
        sample.playTick = gf_addTicks(back.playTick, 1);
}

} // namespace

void LiveAircraft::acceptSample(MotionContext& context, PositionSample sample)
{
    // Tested before the append, so the queue can reach 201 samples before removal is requested.
    if (samples.size() > sampleQueueLimit) {
        context.services.requestRemoval(*this);
        return;
    }
    // The first sample goes in unfiltered because everything below reads samples.back().
    if (samples.empty()) {
        samples.push_back(sample);
        return;
    }
    switch (movementState) {
    case MovementState::New:
        if (filterStationary(context, sample)) {
            applyPlayTickRule(samples.back(), sample);
            samples.push_back(sample);
        }
        return;
    case MovementState::ToStand:
    case MovementState::AtStand:
        if (objectState == ObjectState::None || objectState == ObjectState::CreateRequested)
            return;
        if (!checkStandSample(context, sample))
            return;
        break;
    case MovementState::PushingBack: {
        // Samples during a push back never join the queue. In phase 2 their heading only tells to
        // which side the aircraft turns.
        if (pushBackPhase != 2)
            return;
        std::optional<double> sampleHeading;
        if (sample.headingUsable && sample.trueHeading)
            sampleHeading = sample.trueHeading;
        else if (sample.track != 0.0)
            sampleHeading = sample.track * degToRad;
        if (sampleHeading) {
            // With heading 90 degrees, a sample heading of 120 gives true and one of 60 gives
            // false.
            pushBackAltSide = gf_wrapAngle(*sampleHeading - heading) > 0.0;
            pushBackAltSideValid = true;
        }
        return;
    }
    case MovementState::PushedBack: {
        const double d = gf_distanceNm(position, sample.position);
        // pushBackMark holds the distance of the last rejected sample. With halfSpan 0.01 nm, a
        // sample at 0.020 is rejected and sets the mark; one at 0.030 passes 0.0275 and the mark
        // and is accepted. Beyond 0.06 the mark no longer matters.
        if (!((d > 2.75 * halfSpan && d > pushBackMark) || d > 6 * halfSpan)) {
            pushBackMark = d;
            return;
        }
        sample.stationary = false;
        // The extrapolated sample in front lies up to five minutes ahead. Without pulling it to
        // the next tick, applyPlayTickRule would queue the new sample behind that wait.
        if (extrapolationSteps > 0) {
            samples.front().playTick = gf_addTicks(context.tick, 1);
            endExtrapolation();
        }
        pushBackAltSideValid = false;
        pushBackPhase = 0;
        setMovementState(MovementState::Taxiing);
        break;
    }
    default:
        if (approach || landingRoll) {
            if (!filterApproachSample(context, sample))
                return;
        } else {
            if (!filterStationary(context, sample))
                return;
            if (extrapolationSteps > 0) {
                // The extrapolation has already flown past this sample, and following it would
                // turn the aircraft back. It is dropped and the extrapolation goes on.
                if (!onGround && degreesOff(samples.back().position, sample.position, heading) >= 100)
                    return;
                endExtrapolation();
            }
        }
        break;
    }

    if (!sample.airborne && samples.back().stationary)
        shortenAtStop(sample);
    applyPlayTickRule(samples.back(), sample);
    watchTakeOff(context, sample);
    samples.push_back(sample);
    // Two stops in a row leave nothing to wait for, so the first one ends at the next tick.
    if (samples.size() == 2 && samples[0].stationary && samples[1].stationary) {
        samples[0].playTick = gf_addTicks(context.tick, 1);
        samples[0].groundSpeed = samples[1].groundSpeed;
    }
}

void LiveAircraft::shortenAtStop(const PositionSample& sample)
{
    if (sample.stationary) {
        // Of a queue of stops only the first is kept, and the caller then appends the new one. A
        // single moving sample in the queue leaves it untouched.
        if (std::all_of(samples.begin(), samples.end(), [](const PositionSample& s) { return s.stationary; }))
            samples.erase(samples.begin() + 1, samples.end());
        return;
    }
    const size_t size = samples.size();
    const PositionSample& back = samples.back();
    // Looks for the last moving sample among the five before the back one. For a queue of moving,
    // stop, stop, it is found at k = 3, and the last two samples go if the stop is short or the
    // aircraft has hardly moved.
    for (size_t k = 2; k <= 6 && k <= size; ++k) {
        const PositionSample& moving = samples[size - k];
        if (moving.stationary)
            continue;
        // At 100 ticks a second, 1499 ticks give 14 and count as short, while 1500 do not.
        const bool shortStop = (back.playTick - moving.playTick) / 100 < 15;
        if (shortStop || gf_distanceNm(sample.position, moving.position) <= stopRadiusNm)
            samples.erase(samples.end() - static_cast<std::ptrdiff_t>(k - 1), samples.end());
        return;
    }
}

void LiveAircraft::watchTakeOff(MotionContext& context, const PositionSample& sample)
{
    if (takingOff || !onGround || objectState != ObjectState::InSimulator)
        return;
    MotionServices& services = context.services;
    const PositionSample& back = samples.back();
    if (landingRoll) {
        // Two airborne samples in a row are needed, so one stray sample does not end the landing
        // roll.
        if (!back.airborne || !sample.airborne)
            return;
        // Touch and go: the state changes without remembering the landing roll's.
        movementState = MovementState::Taxiing;
        takingOff = true;
        services.setThrottle(*this, 3);
        if (!isRotorcraft())
            services.queueClientEvent(objectId, spoilersSetEvent, spoilersOut);
        services.setFlaps(*this, 1);
        approach = false;
        standArg = false;
        climbConfigured = false;
        services.queueLightEvents(objectId, allLightsOn);
        // The same widths as openGroundWindows gives once takingOff is set: 50 seconds late and 30
        // early.
        lateWindow = 5000;
        earlyWindow = 3000;
    } else if ((sample.airborne || (sample.groundSpeed >= 43 && back.groundSpeed >= 43)) &&
               movementState == MovementState::Taxiing) {
        services.takeOffConfiguration(*this);
    }
}

bool LiveAircraft::filterStationary(const MotionContext&, PositionSample& sample) const
{
    const PositionSample& back = samples.back();
    sample.stationary = gf_samePosition(sample.position, back.position);
    if (isRotorcraft())
        return true;
    const auto dropped = [&](double backSpeed) {
        // Standing still is not believable in the air or in a take-off run that was already fast.
        // backSpeed is 30 for an identical position and 50 for a nearly identical one.
        return sample.airborne || (objectState == ObjectState::InSimulator && !onGround) ||
               (takingOff && sample.groundSpeed > 0.0 && back.groundSpeed >= backSpeed);
    };
    if (sample.stationary) {
        if (dropped(30))
            return false;
        if (sample.groundSpeed > 0.0)
            sample.groundSpeed = 0.0;
        return true;
    }
    if (nearlySamePlace(sample.position, back.position)) {
        if (dropped(50))
            return false;
        // Snaps the sample to the last position so that jitter does not move a standing aircraft.
        // The play tick is copied too, so applyPlayTickRule has to move it on afterwards.
        sample = back;
        sample.groundSpeed = 0.0;
        sample.stationary = true;
        return true;
    }
    return !(sample.groundSpeed == 0.0 && (takingOff || sample.airborne) && back.groundSpeed >= 50);
}

bool LiveAircraft::filterApproachSample(const MotionContext& context, PositionSample& sample)
{
    if (gf_samePosition(sample.position, samples.back().position))
        return false;
    if (samples.size() >= 2) {
        if (degreesOff(samples.back().position, sample.position, heading) >= 90) {
            // The new sample lies behind the last queued one, which is taken as an overshoot. Up
            // to two are removed, and the size checks leave at least one.
            samples.pop_back();
            if (samples.size() >= 2 && degreesOff(samples.back().position, sample.position, heading) >= 90)
                samples.pop_back();
        }
    } else {
        const PositionSample& first = samples.front();
        const double off = degreesOff(first.position, sample.position, heading);
        if (approach) {
            if (off >= 90)
                return false;
        } else if (off >= 150) {
            if (extrapolationSteps > 0)
                return false;
            // A single sample nearly straight behind is replaced by the aircraft's own position,
            // due at the next tick. The copy is needed because assign destroys the sample that
            // first refers to.
            PositionSample here = first;
            here.position = position;
            here.playTick = gf_addTicks(context.tick, 1);
            samples.assign(1, here);
        }
    }
    if (extrapolationSteps > 0)
        endExtrapolation();
    const PositionSample& back = samples.back();
    // Worked out here because back may have changed above.
    sample.stationary = gf_samePosition(sample.position, back.position);
    // Above 40 knots the speed may not rise: after 130, a sample of 138 is lowered to 130.
    if (!sample.stationary && sample.groundSpeed > 40 && sample.groundSpeed > back.groundSpeed)
        sample.groundSpeed = back.groundSpeed;
    return true;
}

bool LiveAircraft::checkStandSample(MotionContext& context, PositionSample& sample)
{
    sampledAtStand = true;
    const double d = gf_distanceNm(standPosition, sample.position);
    const double limit = previousMovementState == MovementState::ToStand ? 2 * nearStandNm : nearStandNm;
    if (d <= limit) {
        parkedClock = context.steadyClock;
        // Zero means not yet measured, so the first sample near the stand only sets the base
        // distance.
        if (lastStandDistance == 0.0) {
            standDistance = lastStandDistance = d;
            standLeaveCount = 0;
            leaveStand = false;
            return false;
        }
        // With a half span of 30 m and a base of 2 m, samples at 8, 13 and 18 m count 1, 2, 3; the
        // third is 16 m out, past half of halfSpan, and the aircraft leaves. More than 30 m out is
        // enough on its own.
        if (d >= lastStandDistance + standHysteresisNm) {
            ++standLeaveCount;
            lastStandDistance = d;
            const double e = d - standDistance;
            if ((standLeaveCount >= 3 && e >= 0.5 * halfSpan) || e > halfSpan) {
                standLeaving(context, sample);
                return true;
            }
        } else if (d <= lastStandDistance - standHysteresisNm) {
            // lastStandDistance stays at its farthest value, so counting resumes only 3 m beyond
            // it.
            standLeaveCount = 0;
        }
        leaveStand = false;
        return false;
    }
    if (movementState == MovementState::ToStand) {
        setMovementState(MovementState::Taxiing);
        sample.stationary = false;
        return true;
    }
    // Between the near limit and 200 m it leaves without counting. Farther out, an aircraft in the
    // simulator is removed rather than moved there.
    if (d <= standJumpNm) {
        standLeaving(context, sample);
        return true;
    }
    if (objectState != ObjectState::InSimulator)
        return true;
    context.services.requestRemoval(*this);
    return false;
}

void LiveAircraft::standLeaving(MotionContext& context, PositionSample& sample)
{
    sample.stationary = false;
    leaveStand = true;
    if (previousMovementState == MovementState::AtStand)
        return;
    departStand(context);
    // Comes after departStand, which still has to see the old movementState.
    if (movementState != MovementState::AtStand)
        setMovementState(MovementState::AtStand);
}

void LiveAircraft::departStand(MotionContext& context)
{
    MotionServices& services = context.services;
    if (extrapolationSteps > 0) {
        if (movementState == MovementState::AtStand) {
            if (standArg) {
                // The front sample was put one week ahead by addExtrapolatedSample, so adding the
                // week gives the time since the sample before it. At tick 500000 with that sample
                // at 200000, the silence is 300000 ticks, or 50 minutes, and a Heavy counts as
                // towed.
                const int64_t silence = int64_t{context.tick} - samples.front().playTick + oneWeekTicks;
                towed = (category == Heavy && silence < 360000) || (category == Large && silence < 150000) ||
                        (category == Buzjets && silence < 90000);
                standArg = false;
            }
            // Must follow the silence calculation, which reads the old play tick.
            samples.front().playTick = gf_addTicks(context.tick, 1);
        }
        endExtrapolation();
    }
    // addRealOption is called last, only for a known airline with matching cargo, and the slot is
    // set only if it returns true.
    if (gf_isKnownAirline(airline) && cargo == standCargo &&
        services.addRealOption(standNumber, *this, true, context.weekTime, true))
        services.setSoftLearnSlot(hexId, static_cast<int32_t>(weekSlot(context.weekTime)));
    if (standNumber != 0)
        services.clearStandOccupied(standNumber);
}

} // namespace apx

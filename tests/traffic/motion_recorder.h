// A live aircraft with a recorder in place of the commands, ground events, stands and
// learning, and helpers that make samples for the motion tests.
#pragma once
#include "traffic/live_aircraft.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace apx::test {

// What the motion code asked for, in order: "throttle 3", "gear down", "lights 1111111", ...
class MotionRecorder : public MotionServices {
public:
    std::vector<std::string> calls;

    // Compares the whole text: "choose stand" does not match "choose stand landed", and arguments
    // must be written exactly as the methods below record them.
    bool called(const std::string& call) const
    {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    // Keeps the index in the aircraft and records changes only, so asking twice for the same
    // setting leaves one entry.
    void setThrottle(AiAircraft& aircraft, int32_t index) override
    {
        if (index == aircraft.throttleIndex)
            return;
        aircraft.throttleIndex = index;
        calls.push_back("throttle " + std::to_string(index));
    }
    // As with the throttle, but for a rotorcraft the request is dropped completely and flapsIndex
    // stays as it was.
    void setFlaps(AiAircraft& aircraft, int32_t index) override
    {
        if (index == aircraft.flapsIndex || aircraft.category == Rotorcraft)
            return;
        aircraft.flapsIndex = index;
        calls.push_back("flaps " + std::to_string(index));
    }
    // Nothing is stored in the aircraft here, so repeated requests are each recorded, except for a
    // rotorcraft.
    void setGear(AiAircraft& aircraft, bool down) override
    {
        if (aircraft.category != Rotorcraft)
            calls.push_back(down ? "gear down" : "gear up");
    }
    // The values are written one after another without separators, so a test can tell them apart
    // by place only while each is a single digit.
    void queueLightEvents(uint32_t, const LightSet& lights) override
    {
        std::string text = "lights ";
        for (uint32_t light : lights)
            text += std::to_string(light);
        calls.push_back(text);
    }
    void queueCabinLightsEvent(uint32_t, uint32_t on) override { calls.push_back("cabin " + std::to_string(on)); }
    // The first argument is left out of the text; event 221 with data 0 reads "event 221 0".
    void queueClientEvent(uint32_t, uint32_t eventId, uint32_t data) override
    {
        calls.push_back("event " + std::to_string(eventId) + " " + std::to_string(data));
    }
    // Changes the state at once, because the motion code and the tests' stepping loop look at
    // objectState to see that the aircraft is finished.
    void requestRemoval(AiAircraft& aircraft) override
    {
        aircraft.objectState = ObjectState::Removing;
        calls.push_back("remove");
    }
    void addTwinCheck(uint32_t) override { calls.push_back("twin check"); }
    void setFastScan() override { calls.push_back("fast scan"); }
    void clearStandOccupied(uint32_t number) override { calls.push_back("stand free " + std::to_string(number)); }
    void learnSoftOption(LiveAircraft&) override { calls.push_back("learn soft"); }
    // The markers are added in a fixed order, as in "real option 5 fill leaving". The answer is
    // whatever the test put in realOptionChanges.
    bool addRealOption(uint32_t number, const Aircraft&, bool fillGaps, WeekTime, bool leaving) override
    {
        calls.push_back("real option " + std::to_string(number) + (fillGaps ? " fill" : "") + (leaving ? " leaving" : ""));
        return realOptionChanges;
    }
    void setSoftLearnSlot(uint32_t, int32_t slot) override { calls.push_back("soft slot " + std::to_string(slot)); }
    void pullOut(LiveAircraft&) override { calls.push_back("pull out"); }
    void pushBack(LiveAircraft&) override { calls.push_back("push back"); }
    void groundSpeedStep(LiveAircraft&) override { calls.push_back("ground speed step"); }
    void takeOffConfiguration(LiveAircraft&) override { calls.push_back("take-off configuration"); }
    void checkStandArrival(LiveAircraft&) override { calls.push_back("stand arrival"); }
    // Only notes the request and assigns no stand, so the aircraft's state afterwards comes from
    // the motion code alone.
    void chooseStandForParking(LiveAircraft&, bool landed) override
    {
        calls.push_back(landed ? "choose stand landed" : "choose stand");
    }

    std::optional<double> standRadius(uint32_t) override { return standRadiusNm; }
    std::string standLabel(uint32_t number) override { return "S" + std::to_string(number); }
    void setStandOccupied(uint32_t number) override { calls.push_back("stand occupied " + std::to_string(number)); }
    void markCargoStand(LiveAircraft&) override { calls.push_back("mark cargo stand"); }
    void setParkedState(AiAircraft&) override { calls.push_back("parked state"); }
    // The casts cut off the fraction: 12.5 and 40.0 are recorded as "12 40".
    void setSpoilersAndThrottles(uint32_t, double spoilers, double throttles) override
    {
        calls.push_back("spoilers throttles " + std::to_string(static_cast<int>(spoilers)) + " " +
                        std::to_string(static_cast<int>(throttles)));
    }
    void checkMaxPark(int32_t n) override { calls.push_back("check max park " + std::to_string(n)); }

    bool realOptionChanges = true;
    // 20 m expressed in nautical miles, given for every stand number. Resetting it makes
    // standRadius answer that there is no such value.
    std::optional<double> standRadiusNm = 20.0 / 1852.0;
};

inline constexpr double metresPerNm = 1852.0;

// A position the given metres north and east of another.
inline LatLon offsetMetres(LatLon from, double north, double east)
{
    // A degree of longitude shrinks with the cosine of the latitude: at 52 degrees it is about
    // 68420 m, so 100 m east adds some 0.00146 degrees. This flat reckoning suits the short
    // distances of the tests and breaks down towards the poles, where the cosine nears zero.
    return {from.lat + north / 111132.95, from.lon + east / (111132.95 * std::cos(from.lat * 0.017453292519943295))};
}

inline PositionSample sampleAt(LatLon position, int32_t playTick, double groundSpeed, double altitude = 0.0)
{
    PositionSample sample;
    sample.position = position;
    sample.playTick = playTick;
    sample.groundSpeed = groundSpeed;
    // Equal speeds through the air and over the ground mean there is no wind in the samples.
    sample.trueAirspeed = groundSpeed;
    sample.altitude = altitude;
    // Altitude alone decides this: leaving the argument out makes a ground sample, and an airborne
    // one needs an altitude above zero.
    sample.airborne = altitude > 0.0;
    return sample;
}

// An aircraft of a category in the simulator, with its category's rates and pitches.
inline LiveAircraft liveAircraftOf(int32_t category, const PositionSample& first)
{
    LiveAircraft aircraft(first, Aircraft{}, 0.0);
    aircraft.category = category;
    aircraft.callsignKey = "TST123";
    aircraft.hexId = 0x40000;
    aircraft.objectId = 77;
    aircraft.objectState = ObjectState::InSimulator;
    // Comes after category is set, since the call takes no argument and can learn the category
    // only from the aircraft.
    aircraft.setCategoryRates();
    const CategoryPerformance& performance = gf_categoryPerformance(category);
    aircraft.rotationTicks = performance.rotationTicks;
    aircraft.climbPitchTicks = performance.climbPitchTicks;
    aircraft.flareTicks = performance.flareTicks;
    aircraft.rotationPitch = performance.rotationPitch;
    aircraft.climbPitch = performance.climbPitch;
    aircraft.halfSpan = 0.009;
    // The aircraft starts exactly on its first sample, so the first step has no gap to close.
    aircraft.position = first.position;
    aircraft.altitude = first.altitude;
    aircraft.onGround = !first.airborne;
    return aircraft;
}

} // namespace apx::test

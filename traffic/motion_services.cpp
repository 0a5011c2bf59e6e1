/*
 * Connects the motion code to the program's operations and state. Calls go out through
 * TrafficMotionServices, mostly as plain forwards, while state comes in through one shared
 * MotionContext that gf_refreshMotionContext fills. Forwards that need the context hand that same
 * object back to the aircraft. The refresh therefore has to run before the motion code in a tick,
 * or the aircraft move by the values of an earlier one.
 */
#include "traffic/motion_services.h"

#include "airports/stand_learning.h"
#include "airports/stand_search.h"
#include "airports/stand_table.h"
#include "core/parameter_catalogue.h"
#include "shell/auto_range.h"
#include "shell/run_phase.h"
#include "shell/shell_state.h"
#include "traffic/admission.h"
#include "traffic/ai_commands.h"
#include "traffic/live_line_queue.h"
#include "traffic/sim_client.h"
#include "traffic/sim_commands.h"
#include "traffic/traffic_limits.h"
#include "traffic/stand_label.h"
#include "traffic/traffic_services.h"
#include "traffic/traffic_tick.h"
#include "traffic/user_aircraft.h"
#include "traffic/weather_reader.h"

#include <chrono>

namespace apx {

void TrafficMotionServices::setThrottle(AiAircraft& aircraft, int32_t index)
{
    aircraft.setThrottle(index);
}

void TrafficMotionServices::setFlaps(AiAircraft& aircraft, int32_t index)
{
    aircraft.setFlaps(index);
}

void TrafficMotionServices::setGear(AiAircraft& aircraft, bool down)
{
    aircraft.setGear(down);
}

void TrafficMotionServices::queueLightEvents(uint32_t objectId, const LightSet& lights)
{
    gf_queueLightEvents(objectId, lights);
}

void TrafficMotionServices::queueCabinLightsEvent(uint32_t objectId, uint32_t on)
{
    gf_queueCabinLightsEvent(objectId, on);
}

void TrafficMotionServices::queueClientEvent(uint32_t objectId, uint32_t eventId, uint32_t data)
{
    gf_queueClientEvent(objectId, eventId, data);
}

void TrafficMotionServices::requestRemoval(AiAircraft& aircraft)
{
    aircraft.requestRemoval();
}

void TrafficMotionServices::addTwinCheck(uint32_t hexId)
{
    gf_addTwinCheck(hexId);
}

void TrafficMotionServices::setFastScan()
{
    g_fastScan = true;
}

void TrafficMotionServices::clearStandOccupied(uint32_t standNumber)
{
    gf_clearStandOccupied(standNumber);
}

void TrafficMotionServices::learnSoftOption(LiveAircraft& aircraft)
{
    gf_learnSoftOption(aircraft);
}

bool TrafficMotionServices::addRealOption(uint32_t standNumber, const Aircraft& aircraft, bool fillGaps,
                                          WeekTime weekTime, bool leaving)
{
    return gf_addRealOption(standNumber, aircraft, fillGaps, weekTime, leaving);
}

void TrafficMotionServices::setSoftLearnSlot(uint32_t hexId, int32_t slot)
{
    gf_setSoftLearnSlot(hexId, slot);
}

void TrafficMotionServices::pullOut(LiveAircraft& aircraft)
{
    // The aircraft gets the shared context with the values of the last refresh, not of this
    // moment; the next four forwards do the same.
    aircraft.pullOut(gf_trafficMotionContext());
}

void TrafficMotionServices::pushBack(LiveAircraft& aircraft)
{
    aircraft.pushBack(gf_trafficMotionContext());
}

void TrafficMotionServices::groundSpeedStep(LiveAircraft& aircraft)
{
    aircraft.groundSpeedStep(gf_trafficMotionContext());
}

void TrafficMotionServices::takeOffConfiguration(LiveAircraft& aircraft)
{
    aircraft.takeOffConfiguration(gf_trafficMotionContext());
}

void TrafficMotionServices::checkStandArrival(LiveAircraft& aircraft)
{
    aircraft.arriveAtStand(gf_trafficMotionContext());
}

void TrafficMotionServices::chooseStandForParking(LiveAircraft& aircraft, bool landed)
{
    // The result is dropped here; a successful choice shows in the aircraft itself, which was
    // given its stand and set to ToStand.
    aircraft.chooseStandForParking(landed);
}

std::optional<double> TrafficMotionServices::standRadius(uint32_t standNumber)
{
    // An unknown stand number gives no value instead of a radius of 0, so the caller can tell the
    // two apart.
    if (const Stand* stand = gf_standByNumber(standNumber))
        return stand->radius;
    return std::nullopt;
}

std::string TrafficMotionServices::standLabel(uint32_t standNumber)
{
    return gf_standLabel(standNumber);
}

void TrafficMotionServices::setStandOccupied(uint32_t standNumber)
{
    // A number that belongs to no stand is ignored.
    if (Stand* stand = gf_standByNumber(standNumber))
        stand->occupied = true;
}

void TrafficMotionServices::markCargoStand(LiveAircraft& aircraft)
{
    aircraft.markCargoStand();
}

void TrafficMotionServices::setParkedState(AiAircraft& aircraft)
{
    aircraft.setParkedState();
}

void TrafficMotionServices::setSpoilersAndThrottles(uint32_t objectId, double spoilers, double throttles)
{
    if (simConnectErrorFlag)
        return;
    // The one throttles value fills both the second and the third field. The block is sent as raw
    // bytes, so its layout must match the data definition defineSpoilersThrottle.
    const SpoilersThrottleBlock block{spoilers, throttles, throttles};
    // Never while the simulator-link thread sends its frame.
    std::lock_guard lock(simCommands.mutex);
    SimConnect_SetDataOnSimObject(simLink.handle, defineSpoilersThrottle, objectId, 0, 0, sizeof(block), &block);
}

void TrafficMotionServices::checkMaxPark(int32_t n)
{
    gf_checkMaxPark(n);
}

// Both statics are built on the first call and shared by all callers. The services come first
// because the context is built from them; statics are destroyed in reverse order, so they also
// outlive it.
MotionContext& gf_trafficMotionContext()
{
    static TrafficMotionServices services;
    static MotionContext context{services};
    return context;
}

void gf_refreshMotionContext(MotionContext& context)
{
    context.tick = g_trafficTickCounter;
    context.qnh = currentQnh;
    // An empty ICAO code counts as no park airport; the reset keeps the view of a former airport
    // from lingering in the context.
    if (parkAirport.airport.icao.empty())
        context.parkAirport.reset();
    else
        context.parkAirport = ParkAirportView{parkAirport.airport.position(), parkAirport.altitude,
                                              parkAirport.standsLoaded, parkAirport.airport.iata};
    // A user position near 0/0 counts as not known, so the motion code sees no position instead of
    // a false one.
    if (lf_nearZeroZero(g_userAircraft.latitude, g_userAircraft.longitude))
        context.userPosition.reset();
    else
        context.userPosition = LatLon{g_userAircraft.latitude, g_userAircraft.longitude};
    context.rangeNm = lateralRangeNm;
    context.smallRange = g_tenMileRange;
    context.lightAircraft = LIGHT_AIRCRAFT.value;
    context.highPerfAircraft = HIGH_PERF_AIRCRAFT.value;
    context.helicopters = HELICOPTERS.value;
    const auto sinceEpoch = std::chrono::steady_clock::now().time_since_epoch();
    // Counts in units of 100 ns, so 1.5 s becomes 15,000,000, and finer parts are cut off. The
    // steady clock does not jump when the system time is set, but its starting point is arbitrary:
    // only the difference between two values has a meaning.
    context.steadyClock = std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>>(
                              sinceEpoch)
                              .count();
    context.weekTime = g_weekTimeNow;
}

} // namespace apx

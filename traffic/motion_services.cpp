#include "traffic/motion_services.h"

#include "airports/stand_table.h"
#include "core/parameter_catalogue.h"
#include "shell/auto_range.h"
#include "shell/run_phase.h"
#include "shell/shell_state.h"
#include "traffic/ai_commands.h"
#include "traffic/live_line_queue.h"
#include "traffic/sim_commands.h"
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

void TrafficMotionServices::addTwinCheck(uint32_t) {}

void TrafficMotionServices::setFastScan()
{
    g_fastScan = true;
}

void TrafficMotionServices::clearStandOccupied(uint32_t standNumber)
{
    gf_clearStandOccupied(standNumber);
}

void TrafficMotionServices::learnSoftOption(LiveAircraft&) {}

bool TrafficMotionServices::addRealOption(uint32_t, const Aircraft&, bool, WeekTime, bool)
{
    return false;
}

void TrafficMotionServices::setSoftLearnSlot(uint32_t, int32_t) {}
void TrafficMotionServices::pullOut(LiveAircraft&) {}
void TrafficMotionServices::pushBack(LiveAircraft&) {}
void TrafficMotionServices::groundSpeedStep(LiveAircraft&) {}
void TrafficMotionServices::takeOffConfiguration(LiveAircraft&) {}
void TrafficMotionServices::checkStandArrival(LiveAircraft&) {}
void TrafficMotionServices::chooseStandForParking(LiveAircraft&, bool) {}

std::optional<double> TrafficMotionServices::standRadius(uint32_t)
{
    return std::nullopt;
}

std::string TrafficMotionServices::standLabel(uint32_t)
{
    return "unknown";
}

void TrafficMotionServices::setStandOccupied(uint32_t) {}
void TrafficMotionServices::markCargoStand(LiveAircraft&) {}

void TrafficMotionServices::setParkedState(AiAircraft& aircraft)
{
    aircraft.setParkedState();
}

void TrafficMotionServices::setSpoilersAndThrottles(uint32_t, double, double) {}
void TrafficMotionServices::checkMaxPark(int32_t) {}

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
    if (parkAirport.airport.icao.empty())
        context.parkAirport.reset();
    else
        context.parkAirport = ParkAirportView{parkAirport.airport.position(), parkAirport.altitude,
                                              parkAirport.standsLoaded, parkAirport.airport.iata};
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
    context.steadyClock = std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>>(
                              sinceEpoch)
                              .count();
    context.weekTime = g_weekTimeNow;
}

} // namespace apx

/*
 * Turns changes of an AI aircraft's levers, lights and existence into queued simulator commands.
 * The throttle and flaps setters compare with the index remembered in the record and stay silent
 * when it is equal, while gear, engine and light events go out on every call. Commands are
 * addressed by objectId, so it has to be set before they are queued.
 */
#include "traffic/ai_commands.h"

#include "airports/stand_search.h"
#include "airports/stand_table.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/random.h"
#include "traffic/sim_commands.h"
#include "traffic/traffic_services.h"

#include <fmt/format.h>
#include <mutex>

namespace apx {

namespace {

// Cabin lights of a parked aircraft: off on a cargo stand; with RANDOM on, one in ten stays dark.
uint32_t lf_parkedCabinLights(bool cargoStand)
{
    if (cargoStand)
        return 0;
    if (!RANDOM.value)
        return 1;
    return gf_randomEngine()() % 10 <= 8 ? 1 : 0;
}

} // namespace

void gf_clearStandOccupied(uint32_t standNumber)
{
    if (Stand* stand = gf_standByNumber(standNumber))
        stand->occupied = false;
}

void gf_queueLightEvents(uint32_t objectId, const LightSet& lights)
{
    static constexpr std::array<uint32_t, 7> events{eventNavLights,  eventBeaconLights, eventLandingLights,
                                                    eventTaxiLights, eventStrobes,      eventLogoLights,
                                                    eventCabinLights};
    // One lock spans the loop, so the seven events of an object stay together in the queue. Events
    // and lights are paired by position: events[2], the landing lights, takes lights[2].
    std::lock_guard lock(simCommands.mutex);
    for (size_t i = 0; i < events.size(); ++i)
        simCommands.clientEvents.push_back({objectId, events[i], lights[i]});
}

void gf_queueNavLightsEvent(uint32_t objectId, uint32_t on)
{
    gf_queueClientEvent(objectId, eventNavLights, on);
}

void gf_queueCabinLightsEvent(uint32_t objectId, uint32_t on)
{
    gf_queueClientEvent(objectId, eventCabinLights, on);
}

void AiAircraft::setThrottle(int32_t index)
{
    if (index == throttleIndex)
        return;
    // Index 5 lies outside the five-entry table and at() would throw, so it is tested before the
    // lookup. It is still remembered below, so a later return to the earlier index is sent again.
    if (index != noThrottle)
        gf_queueClientEvent(objectId, eventThrottle, throttleSettings.at(static_cast<size_t>(index)));
    throttleIndex = index;
}

void AiAircraft::setFlaps(int32_t index)
{
    // A new record holds index 4, so a first call with 0 is sent although both entries contain 0.
    // A rotorcraft leaves before its index is changed.
    if (index == flapsIndex || category == Rotorcraft)
        return;
    gf_queueClientEvent(objectId, eventFlaps, flapsSettings.at(static_cast<size_t>(index)));
    flapsIndex = index;
}

void AiAircraft::setGear(bool down)
{
    if (category == Rotorcraft)
        return;
    gf_queueClientEvent(objectId, eventGear, down ? 1 : 0);
}

void AiAircraft::setParkedState()
{
    setThrottle(0);
    setFlaps(0);
    gf_queueClientEvent(objectId, eventEngineAutoShutdown, 0);
    gf_queueLightEvents(objectId, {NAV_LIGHTS_WHILE_PARKED.value ? 1u : 0u, 0, 0, 0, 0, 1,
                                   lf_parkedCabinLights(standCargo)});
}

void AiAircraft::requestRemoval()
{
    if (objectState == ObjectState::None) {
        removeFromBuffer = true;
        return;
    }
    // The stand becomes free at the request, without waiting for the simulator to confirm the
    // removal.
    if (standNumber != 0)
        gf_clearStandOccupied(standNumber);
    objectState = ObjectState::Removing;
    // An id of 0 means the simulator has not reported the object, so there is nothing to queue;
    // the state is Removing all the same.
    if (objectId != 0)
        g_removalQueue.push_back(objectId);
    else
        gf_logWarning(fmt::format("removing act {} with objectId=0 ?", nameRegRouteTypeText()));
}

} // namespace apx

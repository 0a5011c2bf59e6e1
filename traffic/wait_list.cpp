#include "traffic/wait_list.h"

#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/time.h"
#include "traffic/ai_commands.h"
#include "traffic/aircraft_lookup.h"
#include "traffic/sim_client.h"
#include "traffic/sim_commands.h"
#include "traffic/sim_ids.h"
#include "traffic/stand_label.h"
#include "traffic/traffic_services.h"

#include <algorithm>
#include <fmt/format.h>

namespace apx {

std::vector<SimNotice> g_waitList;

namespace {

constexpr int32_t waitPasses = 200;
constexpr int32_t finishedEntry = -1;

void lf_toggleAllLights(uint32_t objectId)
{
    HRESULT result = S_OK;
    {
        std::lock_guard lock(simCommands.mutex);
        result = SimConnect_TransmitClientEvent(simLink.handle, objectId, eventAllLightsToggle, 0, notificationGroup, 0);
    }
    if (result != S_OK)
        gf_logWarning("SimConnect gf_allLightsToggle fails");
}

// Ends an entry whose wait is over: the aircraft arrives and, when it was meant to go, goes. An
// entry whose record was erased meanwhile ends too, since nothing would ever claim it.
template <typename Record, typename Arrival>
void lf_endWait(std::vector<Record>& list, SimNotice& entry, bool& finished, Arrival arrive)
{
    entry.counter = finishedEntry;
    finished = true;
    Record* aircraft = gf_findByHexId(list, entry.identifier);
    if (aircraft == nullptr)
        return;
    if (arrive(*aircraft) && aircraft->removeWhenCreated)
        aircraft->requestRemoval();
}

// A record whose create bound it to no object of its own could be neither moved nor removed:
// it ends here and frees its stand; the simulator link removes the object at the exit.
bool lf_liveArrives(LiveAircraft& aircraft)
{
    if (aircraft.objectId == 0) {
        gf_logWarning(fmt::format("{} has no object of its own in the simulator, dropped", aircraft.nameRegRouteTypeText()));
        if (aircraft.standNumber != 0)
            gf_clearStandOccupied(aircraft.standNumber);
        aircraft.removeFromBuffer = true;
        return false;
    }
    aircraft.setInitialState();
    return true;
}

bool lf_parkedArrives(AiAircraft& parked, uint32_t objectId)
{
    parked.objectState = ObjectState::InSimulator;
    parked.objectId = objectId;
    parked.setParkedState();
    if (LOG.value)
        gf_logLine(fmt::format("{:8}: {:8} parked {}", gf_standLabel(parked.standNumber), parked.callsignKey,
                               gf_trafficTimeText()));
    return true;
}

} // namespace

void gf_allLightsToggle(SimNotice& entry, bool& finished)
{
    const bool live = entry.kind == noticeLiveCreated;
    if (entry.counter < waitPasses) {
        const int32_t before = entry.counter++;
        if (live && (before == 49 || before == 99))
            lf_toggleAllLights(entry.objectId);
        return;
    }
    if (live)
        lf_endWait(g_liveAircraft, entry, finished, lf_liveArrives);
    else
        lf_endWait(g_parkedAircraft, entry, finished,
                   [&](AiAircraft& parked) { return lf_parkedArrives(parked, entry.objectId); });
}

void gf_passWaitList()
{
    bool finished = false;
    for (SimNotice& entry : g_waitList)
        gf_allLightsToggle(entry, finished);
    if (finished)
        std::erase_if(g_waitList, [](const SimNotice& entry) { return entry.counter < 0; });
}

} // namespace apx

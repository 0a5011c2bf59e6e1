#include "traffic/traffic_services.h"

#include "traffic/sim_commands.h"

#include <algorithm>

namespace apx {

std::atomic<bool> g_flightRunning{false};
std::atomic<bool> g_groundStateKnown{false};
std::atomic<bool> g_userOnGround{false};
std::atomic<int64_t> g_simUnixTime{0};
std::atomic<bool> g_realTrafficConnected{false};

std::vector<LiveAircraft> g_liveAircraft;
std::vector<AiAircraft> g_parkedAircraft;
std::list<uint32_t> g_parkedTwinChecks;
std::deque<uint32_t> g_removalQueue;
std::vector<uint32_t> g_idsToCreate;
std::vector<ParkedLiveEntry> g_parkedLiveList;
std::set<std::string> unmatchedAircraft;

void LiveAircraft::removeParkedTwin()
{
    if (!onGround || objectState != inSimulator)
        return;
    const std::string parkedKey = callsignKey + "*";
    auto twin = std::find_if(g_parkedAircraft.begin(), g_parkedAircraft.end(), [&](const AiAircraft& parked) {
        const bool same = parked.callsignKey == parkedKey || (!registration.empty() && parked.registration == registration);
        return same && parked.objectState == inSimulator;
    });
    if (twin != g_parkedAircraft.end())
        twin->requestRemoval();
}



void gf_checkNextParkedTwin()
{
    if (!g_parkedTwinChecks.empty())
        g_parkedTwinChecks.pop_front();
}

void gf_removeStaticParked()
{
    for (AiAircraft& parked : g_parkedAircraft)
        parked.requestRemoval();
}

void gf_avoidCollisionUserGnd() {}

bool gf_avoidCollisionUserAir(LiveAircraft&)
{
    return false;
}

void gf_avoidCollisionLiveParked() {}
void gf_freeReservedStand() {}

int32_t gf_countParkedLive(bool)
{
    return 0;
}


bool gf_cancelQueuedCreate(const std::string&)
{
    return false;
}

void gf_handOverRemovalQueue()
{
    std::lock_guard lock(simCommands.mutex);
    simCommands.removals.insert(simCommands.removals.end(), g_removalQueue.begin(), g_removalQueue.end());
    g_removalQueue.clear();
}

void gf_clearRemovedGhosts() {}


void gf_withdrawLiveAircraft(const std::function<void(LiveAircraft&)>& requestRemoval,
                             const std::function<bool(const std::string&)>& cancelQueuedCreate,
                             const std::function<bool(const LiveAircraft&)>& select)
{
    std::vector<uint32_t> identifiers;
    identifiers.reserve(g_liveAircraft.size());
    for (const LiveAircraft& aircraft : g_liveAircraft)
        identifiers.push_back(aircraft.hexId);
    for (const uint32_t identifier : identifiers) {
        const auto aircraft = std::find_if(g_liveAircraft.begin(), g_liveAircraft.end(),
                                           [&](const LiveAircraft& a) { return a.hexId == identifier; });
        if (aircraft == g_liveAircraft.end() || (select && !select(*aircraft)))
            continue;
        if (aircraft->objectState == inSimulator)
            requestRemoval(*aircraft);
        else if (aircraft->objectState == createRequested && !cancelQueuedCreate(aircraft->callsignKey))
            aircraft->removeWhenCreated = true;
    }
}

} // namespace apx

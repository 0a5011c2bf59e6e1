/*
 * Defines the flags and aircraft lists that the worker, the simulator link and the shell share,
 * and passes the object ids waiting for removal on to the link.
 */
#include "traffic/traffic_services.h"

#include "traffic/sim_commands.h"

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

void gf_handOverRemovalQueue()
{
    // Takes the command mutex itself; the ids keep their order behind those already listed.
    std::lock_guard lock(simCommands.mutex);
    simCommands.removals.insert(simCommands.removals.end(), g_removalQueue.begin(), g_removalQueue.end());
    g_removalQueue.clear();
}

} // namespace apx

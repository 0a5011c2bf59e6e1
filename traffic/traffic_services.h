// What the live-traffic subsystem offers the shell: the records and shared values the run
// phase, the main loop and the exit read, and the operations they call. The bodies here are
// the smallest that keep the program consistent until the traffic code fills them.
#pragma once
#include "core/geometry.h"
#include "traffic/ai_commands.h"
#include "traffic/aircraft.h"
#include "traffic/live_aircraft.h"
#include "traffic/livery_cache.h"
#include "traffic/user_aircraft.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace apx {

// Object and movement states as the shell names them.
inline constexpr int32_t createRequested = ObjectState::CreateRequested;
inline constexpr int32_t inSimulator = ObjectState::InSimulator;
inline constexpr int32_t removing = ObjectState::Removing;
inline constexpr int32_t taxiing = MovementState::Taxiing;
inline constexpr int32_t toStand = MovementState::ToStand;
inline constexpr int32_t atStand = MovementState::AtStand;

// Kept by the simulator link.
extern std::atomic<bool> g_flightRunning;
extern std::atomic<bool> g_groundStateKnown;
extern std::atomic<bool> g_userOnGround;
// The simulator's UTC time in Unix seconds, from the user aircraft data.
extern std::atomic<int64_t> g_simUnixTime;
// The RealTraffic client is connected to the program's server.
extern std::atomic<bool> g_realTrafficConnected;

// The worker's aircraft lists, walked in list order.
extern std::vector<LiveAircraft> g_liveAircraft;
extern std::vector<AiAircraft> g_parkedAircraft;
// Identifiers of live aircraft whose parked twins are to be removed, one per second.
extern std::list<uint32_t> g_parkedTwinChecks;
// Object ids waiting for removal; the traffic tick hands one to the link every 10 ticks.
extern std::deque<uint32_t> g_removalQueue;
// Identifiers of placed live aircraft waiting for their create request; the traffic tick takes
// the last one each tick.
extern std::vector<uint32_t> g_idsToCreate;
// Live aircraft without a livery.
extern std::set<std::string> unmatchedAircraft;

// The live-line mutex guards the intake flag (and the traffic reader's shared state).
extern std::mutex liveLineMutex;
extern bool g_trafficIntakeOpen;

// One traffic tick (every main-loop step while the flight runs).
void gf_trafficTick();
// Handles the simulator link's queued notices (every step while the flight does not run).
void gf_processSimNotices();
// Sets the two reader indicators from the datagrams seen since the last call.
void gf_checkReaderDataFlow();
void gf_setTrafficIntake(bool open);
// The traffic reader's reference position: the centre of the injection range.
void gf_setTrafficReference(LatLon position);
// Empties the traffic reader's set of callsigns seen and starts collecting them again.
void gf_startCallsignCollection();
// Under the command mutex: drops both buffers of pending AI position blocks.
void gf_dropPendingPositionBlocks();

void gf_startRealTrafficServer(const std::string& port);
// Waits for RealTraffic to connect and asks for its version (RealTraffic on this computer).
void gf_connectRealTraffic();
void gf_sendUserPositionToRealTraffic();
void gf_sendSimTimeToRealTraffic(int64_t unixSeconds);
void gf_closeRealTrafficServer();

void gf_initSimConnectQueues(int32_t majorVersion);
void gf_reserveTrafficContainers();
// The folder orig_dest beside parameters.xml, created when missing; true when it exists.
bool gf_createFlightPlanFolder();
// Under the command mutex: the user aircraft's on-ground state once a second (request 108);
// false when the request failed.
bool gf_requestUserOnGround();
// Counts a failed simulator request; from the third on the program restarts. The count.
int32_t gf_countSimConnectError();
// Requests the user aircraft data once; a copy of the data the simulator returned last.
UserAircraft gf_requestUserPosition();
void gf_requestUserTitleAndModel();

// Thread bodies: the simulator link, and the two RealTraffic UDP readers.
void SimClient(std::stop_token stop);
void gf_weatherReaderThread(uint16_t port);
void gf_trafficReaderThread(uint16_t port);

// Per-second work on the aircraft lists.
void gf_checkNextParkedTwin();
void gf_removeStaticParked();
void gf_avoidCollisionUserGnd();
// True when it removed the aircraft because it is in the airborne user aircraft's way.
bool gf_avoidCollisionUserAir(LiveAircraft& aircraft);
void gf_avoidCollisionLiveParked();
void gf_freeReservedStand();

// Live aircraft parked at a stand in the simulator; with updateFit also the live average fit.
int32_t gf_countParkedLive(bool updateFit);

// A live aircraft parked at a stand that stays there through a renewal of static parking.
struct ParkedLiveEntry {
    std::string callsignKey;
    int64_t unused = 0;
    uint32_t standNumber = 0;
    int32_t minutes = 0; // since its last report at the stand
};
// Rebuilt before a renewal by gf_removeExpiredParkedLive, fewest minutes first; empty before the
// first one. Worker thread.
extern std::vector<ParkedLiveEntry> g_parkedLiveList;

// What the exit and a restart call.
// Stops the weather reader, then the traffic reader: stop flag set, socket closed.
void gf_stopRealTrafficReaders();
// Drops every queued live create with the callsign key (the others keep their order) and notes
// the aircraft each refers to; gf_eraseCancelledLive erases them once the caller's walk has
// ended. True when one was found.
bool gf_cancelQueuedCreate(const std::string& callsignKey);
// Every live aircraft in the list when the call begins, each once even when a cancelled create
// erases records: removal asked for those in the simulator, a queued create cancelled (or the
// aircraft marked to go once it is created). With select, only the aircraft it accepts. The
// cancelled records are erased at the end.
void gf_withdrawLiveAircraft(const std::function<void(LiveAircraft&)>& requestRemoval,
                             const std::function<bool(const std::string&)>& cancelQueuedCreate,
                             const std::function<bool(const LiveAircraft&)>& select = nullptr);
// Under the command mutex: every object id of the removal queue goes to the link's removal list.
void gf_handOverRemovalQueue();
void gf_clearRemovedGhosts();
// Removes the flight-plan folder with everything in it; true when it is gone.
bool gf_removeFlightPlanFolder();
// QNH 1013, traffic time 0, callsigns seen emptied, reader counters and flags zeroed.
void gf_resetRealTrafficFeed();
// The simulator link's state back to that of a new run (its thread has ended): half-wingspan
// flag cleared, simulator version from P3D_VERSION, pending creates and reported objects emptied,
// connection handle cleared, object-identifier threshold 2, failed-request count 0, both
// position buffers emptied in their first pairing, create, removal and client-event lists
// emptied, user title and model emptied, the link's copy of the user aircraft zeroed.
void gf_resetSimLinkState();
// The live-traffic and parking run state emptied for a restart (not the parked-twin checks).
void gf_resetTrafficState();

// While MAX_LIVE is not -1: removes the farthest live aircraft until no more than MAX_LIVE are
// in the simulator.
void gf_enforceMaxLive();

} // namespace apx

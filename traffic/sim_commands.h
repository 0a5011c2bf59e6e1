// The commands the worker (and the exit and the window) leave for the simulator: position blocks
// in a double buffer, client events, create requests and removals, all under the command mutex,
// sent once per simulator frame by the simulator-link thread. Also the worker's queues in front
// of them, the sent creates waiting for their object, and the count of failed requests.
#pragma once
#include "platform/simconnect/simconnect.h"
#include "traffic/sim_ids.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace apx {

// The definition-402 values of one AI aircraft, then its object id.
struct PositionBlock {
    AiPositionBlock values;
    uint32_t objectId = 0;
};

struct ClientEvent {
    uint32_t objectId = 0;
    uint32_t eventId = 0;
    uint32_t data = 0;
};

struct AiCreateRequest {
    SimConnectInitPosition initPosition;
    std::string callsign; // the tail number; "*" at the end for a statically parked aircraft
    std::string_view liveryTitle;
    int32_t hexid = 0; // 10000 or less for a statically parked aircraft

    // Appends a copy to the create requests (worker).
    void queue() const;
};

// A create that was sent and waits for its object (simulator-link thread only).
struct PendingCreate {
    uint32_t packetId = 0;
    uint32_t hexid = 0;
    std::string callsign;
};

struct SimCommandQueues {
    std::mutex mutex;
    // Under mutex: the buffer roles, the send buffer and the lists. The worker fills the fill
    // buffer without the lock.
    std::array<std::vector<PositionBlock>, 2> positionBuffers;
    int32_t fillIndex = 0;
    std::vector<ClientEvent> clientEvents;
    std::vector<AiCreateRequest> createRequests;
    std::vector<uint32_t> removals;

    std::vector<PositionBlock>& fillBuffer() { return positionBuffers[fillIndex]; }
    std::vector<PositionBlock>& sendBuffer() { return positionBuffers[1 - fillIndex]; }
};

extern SimCommandQueues simCommands;
// Set by the third failed request: nothing but removals is sent until the run starts again.
extern std::atomic<bool> simConnectErrorFlag;
extern std::atomic<int32_t> simConnectErrorCount;
// The simulator's major version for the open check.
extern std::atomic<int32_t> simulatorMajorVersion;

// Worker side, paced by the traffic tick.
extern std::deque<AiCreateRequest> g_liveCreateQueue;
extern std::deque<AiCreateRequest> g_parkedCreateQueue;

// Simulator-link thread only.
extern std::vector<PendingCreate> g_pendingCreates;

void gf_queueRemoveObject(uint32_t objectId);
// Appends one client event under the command mutex (blocking).
void gf_queueClientEvent(uint32_t objectId, uint32_t eventId, uint32_t data);
// Control of a new object released at once, the three freeze events queued (simulator-link
// thread, holding no lock).
void gf_releaseAndFreezeAi(uint32_t objectId);
// The frame send: never waits for the command mutex.
void gf_sendQueuedCommands();
// The lists, buffers, pending creates and error state of a new run.
void gf_resetSimCommands();

} // namespace apx

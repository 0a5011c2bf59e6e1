/*
 * Requests from several threads collect in simCommands and leave in one pass of
 * gf_sendQueuedCommands: position blocks first, then client events, creates and finally removals.
 * A create whose call succeeds is kept in g_pendingCreates with its packet id. Failed create and
 * remove calls are counted, and from the third on simConnectErrorFlag is set and a restart is
 * requested. gf_resetSimCommands clears the lists and the count, while gf_initSimConnectQueues
 * clears the flag, so a new run needs both.
 */
#include "traffic/sim_commands.h"

#include "core/log.h"
#include "core/time.h"
#include "shell/main_window.h"
#include "traffic/own_objects.h"
#include "traffic/sim_client.h"
#include "traffic/simulator_ranges.h"
#include "traffic/traffic_services.h"

#include <fmt/format.h>

namespace apx {

SimCommandQueues simCommands;
std::atomic<bool> simConnectErrorFlag{false};
std::atomic<int32_t> simConnectErrorCount{0};
std::atomic<int32_t> simulatorMajorVersion{0};
std::deque<AiCreateRequest> g_liveCreateQueue;
std::deque<AiCreateRequest> g_parkedCreateQueue;
std::vector<PendingCreate> g_pendingCreates;

namespace {

constexpr size_t reservedEntries = 256;

template <typename Vector>
void lf_reserve(Vector& vector)
{
    // Capacity is raised but not lowered: a vector with room for 100 entries goes to 256, one that
    // has grown to 300 keeps its storage.
    if (vector.capacity() < reservedEntries)
        vector.reserve(reservedEntries);
}

// With the initial userObjectId of 2, ids 1 and 2 are refused and 3 is the first to pass. Position
// blocks and removals both go through this test, so the user's own aircraft is neither moved nor
// removed.
bool lf_isAiObject(uint32_t objectId)
{
    return objectId > simLink.userObjectId;
}

void lf_sendPositionBlocks(SimConnectHandle handle)
{
    std::vector<PositionBlock>& blocks = simCommands.sendBuffer();
    for (const PositionBlock& block : blocks) {
        if (!lf_isAiObject(block.objectId))
            continue;
        const AiPositionBlock values = gf_withinSimulatorRanges(block.values);
        // The size covers just the 64 bytes of definition 402; the objectId that follows them in
        // PositionBlock is not part of the data sent.
        SimConnect_SetDataOnSimObject(handle, defineAiPosition, block.objectId, 0, 0, sizeof(AiPositionBlock), &values);
    }
    blocks.clear();
}

void lf_sendClientEvents(SimConnectHandle handle)
{
    for (const ClientEvent& event : simCommands.clientEvents) {
        // The simulator's AI would move the flaps back unless it lets go of the aircraft.
        const bool flaps = event.eventId == eventFlaps;
        if (flaps)
            SimConnect_AIReleaseControl(handle, event.objectId, requestReleaseControl);
        if (SimConnect_TransmitClientEvent(handle, event.objectId, event.eventId, event.data, notificationGroup, 0) !=
            S_OK) {
            // A failed event is reported but neither retried nor counted as a request error; the
            // list is cleared after the loop.
            mainWindow.showStatus(fmt::format("SimConnect TransmitClientEvent: {} fails", event.eventId), true);
            continue;
        }
        if (flaps)
            SimConnect_AIReleaseControl(handle, event.objectId, requestReleaseControl);
    }
    simCommands.clientEvents.clear();
}

void lf_sendCreate(SimConnectHandle handle, const AiCreateRequest& request)
{
    if (SimConnect_AICreateNonATCAircraft(handle, request.liveryTitle, request.callsign,
                                          gf_withinSimulatorRanges(request.initPosition), requestCreateAircraft) != S_OK) {
        gf_logLine(fmt::format("! Simcon call to create ac in sim failed, hexid:{}, liv: \"{}\", callsign: {}",
                               request.hexid, request.liveryTitle, request.callsign));
        gf_countSimConnectError();
        return;
    }
    uint32_t packetId = 0;
    // The packet id has to be read right after the create call, because a further request on this
    // handle would replace it.
    if (SimConnect_GetLastSentPacketID(handle, &packetId) != S_OK) {
        gf_logWarning("GetLastSentPacketID");
        // The create itself has gone out, so it still gets a pending entry, with 0 standing for an
        // unknown packet id.
        packetId = 0;
    }
    g_pendingCreates.push_back({packetId, static_cast<uint32_t>(request.hexid), request.callsign});
    gf_noteCreateSent(packetId);
}

void lf_sendRemove(SimConnectHandle handle, uint32_t objectId)
{
    if (!lf_isAiObject(objectId)) {
        gf_logLine(fmt::format("{}!Simconnect call to remove AI ac with objectId {}", gf_utcClockText(), objectId));
        return;
    }
    if (SimConnect_AIRemoveObject(handle, objectId, requestRemoveObject) != S_OK) {
        gf_logLine(fmt::format("{}!Simconnect call to remove AI ac from sim failed, id {}?", gf_utcClockText(), objectId));
        gf_countSimConnectError();
        return;
    }
    gf_noteRemovalSent(objectId);
}

// Expects the command mutex to be held. Removals stay queued, since they are still sent while the
// error flag is set.
void lf_dropUnsent()
{
    simCommands.sendBuffer().clear();
    simCommands.clientEvents.clear();
    simCommands.createRequests.clear();
}

} // namespace

void AiCreateRequest::queue() const
{
    std::lock_guard lock(simCommands.mutex);
    // The copy holds liveryTitle as a view, so the text behind it must stay alive until the
    // request has been sent.
    simCommands.createRequests.push_back(*this);
}

void gf_queueRemoveObject(uint32_t objectId)
{
    std::lock_guard lock(simCommands.mutex);
    simCommands.removals.push_back(objectId);
}

void gf_queueClientEvent(uint32_t objectId, uint32_t eventId, uint32_t data)
{
    std::lock_guard lock(simCommands.mutex);
    simCommands.clientEvents.push_back({objectId, eventId, data});
}

void gf_releaseAndFreezeAi(uint32_t objectId)
{
    // gf_closeSimConnect holds the same mutex while it clears and closes the handle, so the
    // connection cannot be closed between reading the handle here and using it.
    std::lock_guard lock(simCommands.mutex);
    SimConnect_AIReleaseControl(simLink.handle, objectId, requestReleaseControl);
    for (uint32_t freeze : {eventFreezeLatLon, eventFreezeAltitude, eventFreezeAttitude})
        simCommands.clientEvents.push_back({objectId, freeze, 1});
}

void gf_sendQueuedCommands()
{
    // When another thread holds the mutex, this call sends nothing and the entries stay queued for
    // the next one, so the simulator-link thread is not held up.
    std::unique_lock lock(simCommands.mutex, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    const SimConnectHandle handle = simLink.handle;
    // While the exit withdraws the objects, nothing new may appear.
    if (gf_withdrawingObjects())
        simCommands.createRequests.clear();
    if (simConnectErrorFlag)
        lf_dropUnsent();
    else {
        lf_sendPositionBlocks(handle);
        lf_sendClientEvents(handle);
        for (const AiCreateRequest& request : simCommands.createRequests)
            lf_sendCreate(handle, request);
        simCommands.createRequests.clear();
    }
    // Removals go out also after the third error: the restart that it asks for removes every
    // AI aircraft through them.
    gf_addWithdrawals(simCommands.removals);
    for (uint32_t objectId : simCommands.removals)
        lf_sendRemove(handle, objectId);
    // The list is emptied even if a call failed, so a removal is tried once per queued entry.
    simCommands.removals.clear();
}

void gf_initSimConnectQueues(int32_t majorVersion)
{
    simulatorMajorVersion = majorVersion;
    {
        std::lock_guard lock(simCommands.mutex);
        for (auto& buffer : simCommands.positionBuffers)
            lf_reserve(buffer);
        lf_reserve(simCommands.createRequests);
        lf_reserve(simCommands.removals);
        lf_reserve(simCommands.clientEvents);
    }
    lf_reserve(g_pendingCreates);
    lf_reserve(simLink.addedObjects);
    simConnectErrorFlag = false;
}

int32_t gf_countSimConnectError()
{
    // The increment is atomic and returns the new value, so two threads failing together get
    // different counts. Counts 1 and 2 return quietly; 3 and above each show the status and ask
    // for the restart again.
    const int32_t count = ++simConnectErrorCount;
    if (count < 3)
        return count;
    mainWindow.showStatus(fmt::format("SimConnect request error {}, see Log.txt", count), true);
    simConnectErrorFlag = true;
    lf_requestExit(ExitReason::Restart, 10);
    return count;
}

void gf_dropPendingPositionBlocks()
{
    std::lock_guard lock(simCommands.mutex);
    // Both the blocks ready to send and those gathered so far are discarded; fillIndex keeps its
    // value.
    for (auto& buffer : simCommands.positionBuffers)
        buffer.clear();
}

void gf_resetSimCommands()
{
    {
        std::lock_guard lock(simCommands.mutex);
        for (auto& buffer : simCommands.positionBuffers)
            buffer.clear();
        simCommands.fillIndex = 0;
        simCommands.clientEvents.clear();
        simCommands.createRequests.clear();
        simCommands.removals.clear();
    }
    g_liveCreateQueue.clear();
    g_parkedCreateQueue.clear();
    g_pendingCreates.clear();
    gf_resetOwnObjects();
    simConnectErrorCount = 0;
}

} // namespace apx

/*
 * Keeps the SimConnect link to the simulator and turns its messages into notices, window texts and
 * exit requests. SimClient runs lf_runLink, which retries until a connection opens, registers the
 * data definitions and then calls lf_dispatch until it is stopped or the connection is lost.
 * lf_dispatch passes each message through a size check to its handler. An aircraft created by the
 * program is recognised in two steps: its add event stores the object id in simLink.addedObjects,
 * and its first data answer is then matched by callsign to a pending create. A handler that throws
 * ends the link, and SimClient shows the text.
 */
#include "traffic/sim_client.h"

#include "core/errors.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "platform/system/timer_resolution.h"
#include "shell/install_path_choice.h"
#include "shell/main_window.h"
#include "shell/run_phase.h"
#include "shell/shell_state.h"
#include "traffic/sim_commands.h"
#include "traffic/sim_ids.h"
#include "traffic/own_objects.h"
#include "traffic/sim_notices.h"
#include "traffic/traffic_services.h"
#include "traffic/user_aircraft.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <type_traits>

namespace apx {

SimLinkState simLink;

namespace {

using namespace std::chrono_literals;

// Divides the hexids of parked aircraft, up to and including this value, from those of live ones.
constexpr uint32_t lastParkedHexid = 10000;
constexpr double groundDataCeilingFt = 2500.0;
constexpr int32_t framesPerRate = 30;

std::function<void(ExitReason, int32_t)> exitRequest;

// Object data may end before the record's placeholder for its block does.
template <typename Record>
constexpr size_t lf_minimumSize()
{
    // For object data the fixed part before the block is enough; lf_readBlock checks the block
    // itself.
    return std::is_base_of_v<SimConnectRecvSimObjectData, Record> ? simObjectDataOffset : sizeof(Record);
}

template <typename Record>
const Record* lf_record(const SimConnectRecv* message, uint32_t size)
{
    // The delivered bytes and the record's own size must both cover the minimum, and the record
    // may not claim more than was delivered: size 40 with message->size 60 is refused. This has to
    // pass before the cast result is read.
    if (size < lf_minimumSize<Record>() || message->size < lf_minimumSize<Record>() || message->size > size)
        return nullptr;
    return static_cast<const Record*>(message);
}

// The data block of an answer as the block type, when it is long enough.
template <typename Block>
bool lf_readBlock(const SimConnectRecvSimObjectData& data, Block& block)
{
    const std::span<const unsigned char> bytes = gf_simObjectDataBlock(data);
    if (bytes.size() < sizeof(Block))
        return false;
    // Copied rather than cast, since the bytes in the message need not be aligned for Block. When
    // false is returned the block has not been written, so callers use it only after true.
    std::memcpy(&block, bytes.data(), sizeof(Block));
    return true;
}

// A text field: up to its first NUL, never past its end.
std::string_view lf_fieldText(const char* text, size_t length)
{
    // The view points into the field itself and must not outlive the message or block that holds
    // it.
    return {text, strnlen(text, length)};
}

std::string_view lf_blockText(const SimConnectRecvSimObjectData& data)
{
    const std::span<const unsigned char> bytes = gf_simObjectDataBlock(data);
    return lf_fieldText(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

bool lf_isAiObject(uint32_t objectId)
{
    // Rests on the simulator giving AI objects higher ids than the user's aircraft, and on
    // userObjectId being current.
    return objectId > simLink.userObjectId;
}

bool lf_eraseAddedObject(uint32_t objectId)
{
    // The last id fills the gap, which is cheap because the order does not matter. The result
    // tells whether the id was waiting.
    auto& added = simLink.addedObjects;
    auto found = std::find(added.begin(), added.end(), objectId);
    if (found == added.end())
        return false;
    *found = added.back();
    added.pop_back();
    return true;
}

// Letters, digits and white space of the ASCII range; other bytes are dropped.
std::string lf_cleanSimulatorName(std::string_view name)
{
    std::string clean;
    for (const char c : name) {
        // Plain range tests do not depend on the locale and are valid for negative char values
        // too, which drop out here.
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        const bool space = c == ' ' || (c >= '\t' && c <= '\r');
        if (letter || digit || space)
            clean += c;
    }
    return clean;
}

bool lf_contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

bool lf_versionAccepted(std::string_view simulatorText)
{
    const std::string installPath = SIM_INSTALL_PATH.getValue();
    const int32_t major = simulatorMajorVersion;
    // The name must contain v5 or v6, and the same version must be confirmed by the install path
    // or the configured major version. A v5 simulator with a V6 path passes only if the major
    // version is 5.
    for (const auto& [version, lower, upper, number] :
         {std::tuple{"v5", "v5", "V5", 5}, std::tuple{"v6", "v6", "V6", 6}})
        if (lf_contains(simulatorText, version) &&
            (lf_contains(installPath, lower) || lf_contains(installPath, upper) || major == number))
            return true;
    return false;
}

void lf_onOpen(const SimConnectRecvOpen& open)
{
    const std::string_view name = lf_fieldText(open.applicationName, sizeof(open.applicationName));
    // Returns before simConnected is set, so a nameless simulator is not shown as connected.
    if (name.empty()) {
        gf_logLine("! Simulator name empty?");
        return;
    }
    mainWindow.simConnected = true;
    mainWindow.invalidate(indicatorBand);
    const std::string clean = lf_cleanSimulatorName(name);
    // These are the names by which MSFS reports itself. It is turned away before any version
    // check.
    if (clean == "KittyHawk" || clean == "SunRise")
        throw UserErrorException(78, clean + ", (MSFS) not being P3D connects ... ?");
    const std::string simulatorText =
        fmt::format("{} ({}.{}.{}.{})", clean, open.applicationVersionMajor, open.applicationVersionMinor,
                    open.applicationBuildMajor, open.applicationBuildMinor);
    gf_logLine(simulatorText + " connected ");
    mainWindow.simNameText.set(simulatorText);
    mainWindow.invalidate(indicatorBand);
    if (lf_versionAccepted(simulatorText)) {
        mainWindow.clearStatus();
        return;
    }
    // Has to come before the throw, which leaves the dispatch loop for good.
    ALL_INSTALL_PATH.enable();
    throw UserErrorException(78, fmt::format("wrong P3D version \"{}\" connects ... ?", simulatorText));
}

void lf_onCreateFailed(uint32_t packetId)
{
    // The failure is known only by the packet that asked for the create. The hexid is read before
    // the last entry overwrites the found one.
    auto& pending = g_pendingCreates;
    auto found = std::find_if(pending.begin(), pending.end(),
                              [packetId](const PendingCreate& create) { return create.packetId == packetId; });
    if (found == pending.end())
        return;
    const uint32_t hexid = found->hexid;
    *found = std::move(pending.back());
    pending.pop_back();
    // Object id 0, because no object came into being; the receiver finds the aircraft by its
    // hexid.
    if (hexid != 0)
        gf_pushSimNotice({.objectId = 0, .identifier = hexid, .kind = noticeCreateFailed});
}

void lf_onException(const SimConnectRecvException& exception)
{
    switch (exception.exception) {
    case SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID: {
        const UserAircraft user = gf_currentUserAircraft();
        if (!lf_nearZeroZero(user.latitude, user.longitude))
            gf_logWarning("SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID");
        break;
    }
    case SIMCONNECT_EXCEPTION_VERSION_MISMATCH:
        // Thrown rather than logged: with mismatched versions the link is given up.
        throw UserErrorException(95, fmt::format("Simconnect Version Mismatch, dwindex: {} ", exception.index));
    case SIMCONNECT_EXCEPTION_TOO_MANY_OBJECTS:
        mainWindow.showStatus("SimConnect: too many objects (max 1000)", true);
        gf_noteCreateRefused(exception.packetId);
        break;
    case SIMCONNECT_EXCEPTION_INVALID_DATA_SIZE:
        gf_logLine("SIMCON EXCEP 19");
        break;
    case SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED:
        gf_noteCreateRefused(exception.packetId);
        lf_onCreateFailed(exception.packetId);
        break;
    case SIMCONNECT_EXCEPTION_LOAD_FLIGHTPLAN_FAILED:
        gf_logWarning("Simconnect Exception: load flight plan failed");
        break;
    case SIMCONNECT_EXCEPTION_OPERATION_INVALID_FOR_OBJECT_TYPE:
        gf_logLine("SIMCON EXCEP 24");
        break;
    default:
        gf_logWarning(fmt::format("SIMCON EXCEP {}", exception.exception));
    }
}

void lf_onSystemEvent(const SimConnectRecvEvent& event)
{
    switch (event.eventId) {
    case eventSim:
        // Data of 1 means the simulation runs; anything else marks the flight as stopped, both
        // here and in the window.
        g_flightRunning = event.data == 1;
        mainWindow.flightLoaded = event.data == 1;
        mainWindow.invalidate(indicatorBand);
        break;
    case eventPositionChanged:
        gf_logWarning("User ac position changed");
        lf_requestExit(ExitReason::Restart, 30);
        break;
    case eventFlightLoaded:
        gf_logWarning("Flight loaded");
        // Comes before the exit request, so the stand is noted before the restart gets under way.
        gf_rememberUserStand();
        lf_requestExit(ExitReason::Restart, 30);
        break;
    default:
        break;
    }
}

void lf_onObjectAddRemove(const SimConnectRecvEventObjectAddRemove& event)
{
    if (event.objectType != SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT)
        return;
    const uint32_t objectId = event.data;
    // The id waits here until lf_onObjectDataByType receives its first data, which carries the
    // callsign that this event lacks.
    if (event.eventId == eventObjectAdded && lf_isAiObject(objectId))
        simLink.addedObjects.push_back(objectId);
    else if (event.eventId == eventObjectRemoved) {
        // A reused id must not look like a new object later.
        lf_eraseAddedObject(objectId);
        gf_noteObjectGone(objectId);
        gf_pushSimNotice({.objectId = objectId, .identifier = 0, .kind = noticeObjectRemoved});
    }
}

void lf_onFrame(const SimConnectRecvEventFrame& frame)
{
    // Queued commands leave on this thread, once for each frame the simulator reports.
    gf_sendQueuedCommands();
    // The shown rate is refreshed on every 30th frame, not on each one.
    if (++simLink.frameCounter >= framesPerRate) {
        simLink.frameCounter = 0;
        simLink.frameRate = frame.frameRate;
    }
}

void lf_onObjectData(const SimConnectRecvSimObjectData& data)
{
    // The request id alone tells what the bytes mean, so each case must read the block type that
    // was registered for it. Answers that are too short are ignored.
    switch (data.requestId) {
    case requestStaticCg: {
        StaticCgBlock block;
        if (lf_readBlock(data, block))
            gf_pushSimNotice({.objectId = data.objectId,
                              .identifier = 0,
                              .kind = noticeStaticCg,
                              .value1 = block.staticCgToGround,
                              .value2 = block.staticPitch});
        break;
    }
    case requestUserTitle:
        lf_onUserTitle(lf_blockText(data));
        break;
    case requestUserModel:
        // At most 32 characters are passed on. substr from 0 is valid for an empty text as well.
        lf_onUserModel(lf_blockText(data).substr(0, 32));
        break;
    case requestUserOnGround: {
        // Read as 64 bits, so an answer of fewer than eight bytes is ignored.
        int64_t onGround = 0;
        if (lf_readBlock(data, onGround))
            lf_onUserOnGround(onGround);
        break;
    }
    case requestUserPosition: {
        // Filled byte by byte from the message, so the order and types of the UserAircraft members
        // must match the data definition.
        UserAircraft block;
        if (lf_readBlock(data, block))
            lf_onUserPosition(block, data.objectId);
        break;
    }
    default:
        break;
    }
}

// The pending create with this callsign, bound to the new object; its hexid, or 0.
uint32_t lf_takePendingCreate(std::string_view callsign)
{
    // The first create with the callsign is taken and removed, so it binds one object only. With
    // two equal callsigns, the second object gets the other entry.
    auto& pending = g_pendingCreates;
    auto found = std::find_if(pending.begin(), pending.end(),
                              [callsign](const PendingCreate& create) { return create.callsign == callsign; });
    if (found == pending.end())
        return 0;
    const uint32_t hexid = found->hexid;
    *found = std::move(pending.back());
    pending.pop_back();
    return hexid;
}

void lf_bindNewObject(uint32_t objectId, std::string_view callsign, const AircraftInRangeBlock& block)
{
    // An empty callsign is not looked up, as it could match a pending create that has none either.
    // Hexid 0 stands for not found.
    const uint32_t hexid = callsign.empty() ? 0 : lf_takePendingCreate(callsign);
    if (hexid == 0) {
        gf_logWarning(fmt::format("just created, but not by {}, oid: {}, callsign \"{}\" unknown", simClientName,
                                  objectId, callsign));
        return;
    }
    // The command mutex is released before the notice mutex is taken: the worker takes them
    // the other way round.
    gf_releaseAndFreezeAi(objectId);
    // Hexid 10000 is still parked and 10001 is live. Only the live notice carries the height above
    // ground.
    if (hexid <= lastParkedHexid)
        gf_pushSimNotice({.objectId = objectId, .identifier = hexid, .kind = noticeParkedCreated});
    else
        gf_pushSimNotice({.objectId = objectId,
                          .identifier = hexid,
                          .kind = noticeLiveCreated,
                          .value2 = block.altitudeAboveGround});
}

void lf_onObjectDataByType(const SimConnectRecvSimObjectData& data)
{
    // Answers about the user's own aircraft end here too, as its id is not above userObjectId.
    if (data.requestId != requestAircraftInRange || !lf_isAiObject(data.objectId))
        return;
    AircraftInRangeBlock block;
    if (!lf_readBlock(data, block))
        return;
    const std::string_view callsign = lf_fieldText(block.atcId, sizeof(block.atcId));
    // The removal is also the test: the first answer for an added object goes to binding, and
    // later ones go on to the ground data below. An id leaves the list even if no create matches,
    // so binding is tried once.
    if (lf_eraseAddedObject(data.objectId)) {
        lf_bindNewObject(data.objectId, callsign, block);
        return;
    }
    // Ground data is taken only up to 2500 ft above ground and from aircraft with a callsign that
    // does not end in an asterisk. In this kind of notice, identifier carries the on-ground flag
    // instead of a hexid.
    if (block.altitudeAboveGround <= groundDataCeilingFt && !callsign.empty() && !callsign.ends_with('*'))
        gf_pushSimNotice({.objectId = data.objectId,
                          .identifier = static_cast<uint32_t>(block.onGround),
                          .kind = noticeGroundData,
                          .value1 = block.groundAltitude,
                          .value2 = block.altitudeAboveGround});
}

// The exit removes every object that answers one of the creates, bound to a record or not.
void lf_onAssignedObjectId(const SimConnectRecvAssignedObjectId& assigned)
{
    if (assigned.requestId == requestCreateAircraft)
        gf_noteAssignedObject(assigned.objectId, lf_isAiObject(assigned.objectId));
}

template <typename Record, typename Handler>
void lf_handle(const SimConnectRecv* message, uint32_t size, Handler handler)
{
    // A message that fails the size check is dropped without a log line.
    if (const Record* record = lf_record<Record>(message, size))
        handler(*record);
}

// Sleeps the time or until the stop is requested.
void lf_sleepUnlessStopped(std::stop_token stop, std::chrono::milliseconds time)
{
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // Nothing notifies this condition variable and the predicate stays false, so only the timeout
    // or the stop token ends the wait. A plain sleep would hold up a stop by as much as a second.
    wake.wait_for(lock, stop, time, [] { return false; });
}

void lf_dispatchUntilStop(SimConnectHandle handle, std::stop_token stop)
{
    // The 1 ms sleep below needs a timer this fine. The object holds the setting for as long as
    // the loop runs.
    sys::TimerResolution resolution(1);
    while (!stop.stop_requested()) {
        // lf_dispatch runs inside this call, on this thread. Only a lost connection counts as a
        // failure; with other results the loop tries again.
        if (SimConnect_CallDispatch(handle, lf_dispatch, nullptr) == E_SIMCONNECT_CONNECTION_LOST)
            throw std::runtime_error("simulator connection lost");
        std::this_thread::sleep_until(std::chrono::steady_clock::now() + 1ms);
    }
}

// After a stop request: the simulator sees the client leave.
void lf_closeAfterStop()
{
    // Holding the command mutex keeps the handle from being closed while another holder of the
    // mutex is using it.
    std::lock_guard lock(simCommands.mutex);
    // Exchanging for null lets only one caller get the handle, so it is not closed twice.
    if (const SimConnectHandle handle = simLink.handle.exchange(nullptr))
        SimConnect_Close(handle);
}

void lf_runLink(std::stop_token stop)
{
    bool firstPass = true;
    while (!g_exiting && !g_userClosed && !stop.stop_requested()) {
        // The waiting text is shown once, not at every retry.
        if (firstPass) {
            firstPass = false;
            mainWindow.showStatus("Waiting for Prepar3Dv" + gf_getP3DVersion() + " ...", true);
            gf_flushLog();
            mainWindow.invalidate(indicatorBand);
        }
        SimConnectHandle handle = nullptr;
        // The simulator may not be running yet, so a failed open is normal and is repeated after a
        // second.
        if (SimConnect_Open(&handle, simClientName, nullptr, 0, nullptr, 0) != S_OK) {
            lf_sleepUnlessStopped(stop, 1s);
            continue;
        }
        simLink.handle = handle;
        // Must come before the dispatch loop, whose answers are read according to these
        // definitions.
        gf_defineSimConnectData(handle);
        lf_dispatchUntilStop(handle, stop);
        lf_closeAfterStop();
        return;
    }
}

} // namespace

void gf_setSimLinkExitRequest(std::function<void(ExitReason, int32_t)> request)
{
    exitRequest = std::move(request);
}

void lf_requestExit(ExitReason reason, int32_t seconds)
{
    // Without a registered handler the final exit is started directly.
    if (exitRequest)
        exitRequest(reason, seconds);
    else
        gf_startFinalExit(reason, seconds);
}

void lf_dispatch(SimConnectRecv* message, uint32_t size, void*)
{
    // The common header must be there before id may be read; the rest of the record is checked in
    // lf_handle.
    if (message == nullptr || size < sizeof(SimConnectRecv))
        return;
    switch (message->id) {
    case SIMCONNECT_RECV_ID_EXCEPTION:
        lf_handle<SimConnectRecvException>(message, size, lf_onException);
        break;
    case SIMCONNECT_RECV_ID_OPEN:
        lf_handle<SimConnectRecvOpen>(message, size, lf_onOpen);
        break;
    case SIMCONNECT_RECV_ID_QUIT:
        // Only halts the flight. The dispatch loop runs on until the connection is lost or a stop
        // is requested.
        g_flightRunning = false;
        break;
    case SIMCONNECT_RECV_ID_EVENT:
        lf_handle<SimConnectRecvEvent>(message, size, lf_onSystemEvent);
        break;
    case SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE:
        lf_handle<SimConnectRecvEventObjectAddRemove>(message, size, lf_onObjectAddRemove);
        break;
    case SIMCONNECT_RECV_ID_EVENT_FILENAME:
        // The arrival of the event is enough, so its file name is not read.
        gf_logWarning("New file loaded");
        gf_rememberUserStand();
        lf_requestExit(ExitReason::Restart, 30);
        break;
    case SIMCONNECT_RECV_ID_EVENT_FRAME:
        lf_handle<SimConnectRecvEventFrame>(message, size, lf_onFrame);
        break;
    case SIMCONNECT_RECV_ID_SIMOBJECT_DATA:
        lf_handle<SimConnectRecvSimObjectData>(message, size, lf_onObjectData);
        break;
    case SIMCONNECT_RECV_ID_SIMOBJECT_DATA_BYTYPE:
        lf_handle<SimConnectRecvSimObjectData>(message, size, lf_onObjectDataByType);
        break;
    case SIMCONNECT_RECV_ID_ASSIGNED_OBJECT_ID:
        lf_handle<SimConnectRecvAssignedObjectId>(message, size, lf_onAssignedObjectId);
        break;
    // Known but not used; listed so that it is not logged as unknown.
    case SIMCONNECT_RECV_ID_CLIENT_DATA:
        break;
    default:
        gf_logLine(fmt::format("! Unknown Dispatch dwID {}", message->id));
    }
}

void SimClient(std::stop_token stop)
{
    // Balanced by the decrement at the end, which is reached after a failed link too because the
    // exceptions are caught here. One that escaped a thread function would end the process.
    ++g_activeThreads;
    try {
        lf_runLink(stop);
    } catch (const UserErrorException& e) {
        mainWindow.showError(e.what());
    } catch (const std::exception& e) {
        // A lost connection arrives here as a runtime_error. Unlike a user error, it also closes
        // the link.
        mainWindow.showError(e.what());
        g_flightRunning = false;
        gf_closeSimConnect();
    } catch (...) {
        mainWindow.showError("Exception in SimClient");
        g_flightRunning = false;
        gf_closeSimConnect();
    }
    // Without the link no frame sends anything: the main loop pauses rather than queueing
    // commands that are never sent.
    g_flightRunning = false;
    gf_rememberUserStand();
    --g_activeThreads;
}

void gf_resetSimLinkState()
{
    // The exchange makes this harmless when the link has already been closed or was never opened.
    if (const SimConnectHandle handle = simLink.handle.exchange(nullptr))
        SimConnect_Close(handle);
    // lf_isAiObject compares with this id, so one left from the last session could misjudge the
    // objects of the next.
    simLink.userObjectId = initialUserObjectId;
    simLink.addedObjects.clear();
    // Read afresh from the parameter, because lf_versionAccepted relies on it when the next
    // simulator connects.
    simulatorMajorVersion = P3D_VERSION.value.load();
    gf_resetSimCommands();
    gf_resetUserAircraft();
    mainWindow.userStand.set({});
    mainWindow.userTitle.set({});
    g_flightRunning = false;
}

} // namespace apx

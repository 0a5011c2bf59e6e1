/*
 * Turns the client API's calls into call records and passes each to the session its handle stands
 * for. One process-wide table maps handle numbers to sessions: SimConnect_Open adds an entry,
 * SimConnect_Close removes it, and the calls between look it up. The table's mutex covers only the
 * lookup or edit. Sessions are shared pointers used after it is released, so a slow session does
 * not hold up calls on other connections.
 */
#include "platform/simconnect/simconnect.h"

#include "platform/simconnect/simconnect_session.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

namespace apx {

namespace {

// Open connections by handle. Handles are numbers that count up and are never reused, so a
// call with a handle that was closed fails cleanly instead of reaching another connection.
struct SessionTable {
    // Guards the other three members, not the sessions' own state.
    std::mutex mutex;
    // Shared ownership keeps a session alive for a call in progress while another thread closes
    // its handle.
    std::unordered_map<uintptr_t, std::shared_ptr<SimConnectSession>> sessions;
    // Raised before use, so the first handle is 1 and 0 stays free to mean null.
    uintptr_t lastHandle = 0;
    // While empty, connections are opened with gf_openSocketSession.
    SimConnectOpener opener;
};

SessionTable& lf_table()
{
    // Built on first use, which the language makes thread-safe and independent of the order in
    // which other globals are set up.
    static SessionTable table;
    return table;
}

// Returns its own reference, or null for a handle that is null, unknown or closed.
std::shared_ptr<SimConnectSession> lf_session(SimConnectHandle handle)
{
    auto& table = lf_table();
    std::lock_guard lock(table.mutex);
    // The handle is a number in pointer form: it is cast back and must not be dereferenced.
    auto it = table.sessions.find(reinterpret_cast<uintptr_t>(handle));
    return it == table.sessions.end() ? nullptr : it->second;
}

// Building a std::string from a null pointer is undefined, so null becomes empty text here.
std::string lf_text(const char* text)
{
    return text ? std::string(text) : std::string();
}

// The handle is checked before the limits: an overlong name on a closed handle gives E_FAIL, not
// E_INVALIDARG. The record is taken by value so that it can be moved into the session.
HRESULT lf_send(SimConnectHandle handle, SimConnectCall call)
{
    auto session = lf_session(handle);
    if (!session)
        return E_FAIL;
    if (!gf_callWithinLimits(call))
        return E_INVALIDARG;
    return session->send(std::move(call));
}

} // namespace

// Affects later opens only; sessions already in the table stay as they are. An empty opener brings
// back the socket link.
void gf_setSimConnectOpener(SimConnectOpener opener)
{
    auto& table = lf_table();
    std::lock_guard lock(table.mutex);
    table.opener = std::move(opener);
}

// The three unnamed parameters are ignored. The handle is nulled before anything can fail, so
// after an error it holds null rather than an old number.
HRESULT SimConnect_Open(SimConnectHandle* handle, const char* name, void*, uint32_t, void*, uint32_t configIndex)
{
    if (!handle)
        return E_INVALIDARG;
    *handle = nullptr;
    OpenCall open{lf_text(name), configIndex};
    if (!gf_callWithinLimits(open))
        return E_INVALIDARG;
    // Copied under the lock, so the opener can be replaced by another thread while this copy runs.
    SimConnectOpener opener;
    {
        auto& table = lf_table();
        std::lock_guard lock(table.mutex);
        opener = table.opener;
    }
    // Opening may wait for the simulator's answer: no lock meanwhile.
    auto session = opener ? opener(open) : gf_openSocketSession(open);
    if (!session)
        return E_FAIL;
    auto& table = lf_table();
    std::lock_guard lock(table.mutex);
    // Numbered only after the session exists, so a failed open uses up no handle.
    uintptr_t id = ++table.lastHandle;
    table.sessions.emplace(id, std::move(session));
    *handle = reinterpret_cast<SimConnectHandle>(id);
    return S_OK;
}

// The entry leaves the table before the session is closed. Of two threads closing the same handle,
// one gets the session and the other E_FAIL, and new calls already fail while the close runs.
HRESULT SimConnect_Close(SimConnectHandle handle)
{
    std::shared_ptr<SimConnectSession> session;
    {
        auto& table = lf_table();
        std::lock_guard lock(table.mutex);
        auto it = table.sessions.find(reinterpret_cast<uintptr_t>(handle));
        if (it == table.sessions.end())
            return E_FAIL;
        session = std::move(it->second);
        table.sessions.erase(it);
    }
    // Outside the lock, since closing may take time.
    return session->close();
}

HRESULT SimConnect_CallDispatch(SimConnectHandle handle, DispatchProc callback, void* context)
{
    // This reference lasts for the whole dispatch, and the table is unlocked by then. A callback
    // may therefore make further calls or close this very handle without locking the table twice
    // or destroying the session under the running dispatch.
    auto session = lf_session(handle);
    return session ? session->dispatch(callback, context) : E_FAIL;
}

HRESULT SimConnect_GetLastSentPacketID(SimConnectHandle handle, uint32_t* packetId)
{
    auto session = lf_session(handle);
    // A null packetId also gives E_FAIL here, unlike the null handle pointer in SimConnect_Open.
    if (!session || !packetId)
        return E_FAIL;
    return session->lastSentPacketId(*packetId);
}

HRESULT SimConnect_AddToDataDefinition(SimConnectHandle handle, uint32_t defineId, const char* datumName,
                                       const char* unitsName, SimConnectDataType datumType, float epsilon,
                                       uint32_t datumId)
{
    // Both texts are copied, so the caller may free them once the call returns.
    return lf_send(handle, AddToDataDefinitionCall{defineId, lf_text(datumName), lf_text(unitsName), datumType,
                                                   epsilon, datumId});
}

HRESULT SimConnect_ClearDataDefinition(SimConnectHandle handle, uint32_t defineId)
{
    return lf_send(handle, ClearDataDefinitionCall{defineId});
}

HRESULT SimConnect_RequestDataOnSimObject(SimConnectHandle handle, uint32_t requestId, uint32_t defineId,
                                          uint32_t objectId, SimConnectPeriod period, uint32_t flags,
                                          uint32_t origin, uint32_t interval, uint32_t limit)
{
    return lf_send(handle, RequestDataOnSimObjectCall{requestId, defineId, objectId, period, flags, origin,
                                                      interval, limit});
}

HRESULT SimConnect_RequestDataOnSimObjectType(SimConnectHandle handle, uint32_t requestId, uint32_t defineId,
                                              uint32_t radiusMeters, SimConnectSimObjectType type)
{
    return lf_send(handle, RequestDataOnSimObjectTypeCall{requestId, defineId, radiusMeters, type});
}

HRESULT SimConnect_SetDataOnSimObject(SimConnectHandle handle, uint32_t defineId, uint32_t objectId, uint32_t flags,
                                      uint32_t arrayCount, uint32_t unitSize, const void* data)
{
    // Multiplied in 64 bits: 65536 units of 65536 bytes would wrap to 0 in 32 bits. With a
    // unitSize of 24, an arrayCount of 0 or 1 gives 24 bytes and 3 gives 72.
    uint64_t length = uint64_t(unitSize) * (arrayCount > 1 ? arrayCount : 1);
    // Must come before the copy below, which reads length bytes from the caller. It also precedes
    // the handle check, so a bad block on a closed handle gives E_INVALIDARG.
    if (!data || length == 0 || length > maxDataBlockLength)
        return E_INVALIDARG;
    const auto* bytes = static_cast<const unsigned char*>(data);
    // arrayCount goes in as given, so 0 and 1 stay different in the record although their data is
    // equally long.
    return lf_send(handle, SetDataOnSimObjectCall{defineId, objectId, flags, arrayCount, unitSize,
                                                  std::vector<unsigned char>(bytes, bytes + length)});
}

HRESULT SimConnect_SubscribeToSystemEvent(SimConnectHandle handle, uint32_t eventId, const char* systemEventName)
{
    return lf_send(handle, SubscribeToSystemEventCall{eventId, lf_text(systemEventName)});
}

HRESULT SimConnect_UnsubscribeFromSystemEvent(SimConnectHandle handle, uint32_t eventId)
{
    return lf_send(handle, UnsubscribeFromSystemEventCall{eventId});
}

HRESULT SimConnect_MapClientEventToSimEvent(SimConnectHandle handle, uint32_t eventId, const char* eventName)
{
    return lf_send(handle, MapClientEventToSimEventCall{eventId, lf_text(eventName)});
}

HRESULT SimConnect_AddClientEventToNotificationGroup(SimConnectHandle handle, uint32_t groupId, uint32_t eventId,
                                                     bool maskable)
{
    return lf_send(handle, AddClientEventToNotificationGroupCall{groupId, eventId, maskable});
}

HRESULT SimConnect_SetNotificationGroupPriority(SimConnectHandle handle, uint32_t groupId, uint32_t priority)
{
    return lf_send(handle, SetNotificationGroupPriorityCall{groupId, priority});
}

HRESULT SimConnect_TransmitClientEvent(SimConnectHandle handle, uint32_t objectId, uint32_t eventId, uint32_t data,
                                       uint32_t groupId, uint32_t flags)
{
    return lf_send(handle, TransmitClientEventCall{objectId, eventId, data, groupId, flags});
}

HRESULT SimConnect_AICreateNonATCAircraft(SimConnectHandle handle, std::string_view containerTitle,
                                          std::string_view tailNumber, const SimConnectInitPosition& initPosition,
                                          uint32_t requestId)
{
    // The views need no terminating null and only have to last for this call, as the record owns
    // copies.
    return lf_send(handle, AICreateNonATCAircraftCall{std::string(containerTitle), std::string(tailNumber),
                                                      initPosition, requestId});
}

HRESULT SimConnect_AIReleaseControl(SimConnectHandle handle, uint32_t objectId, uint32_t requestId)
{
    return lf_send(handle, AIReleaseControlCall{objectId, requestId});
}

HRESULT SimConnect_AIRemoveObject(SimConnectHandle handle, uint32_t objectId, uint32_t requestId)
{
    return lf_send(handle, AIRemoveObjectCall{objectId, requestId});
}

HRESULT SimConnect_AISetAircraftFlightPlan(SimConnectHandle handle, uint32_t objectId,
                                           std::string_view flightPlanPath, uint32_t requestId)
{
    return lf_send(handle, AISetAircraftFlightPlanCall{objectId, std::string(flightPlanPath), requestId});
}

} // namespace apx

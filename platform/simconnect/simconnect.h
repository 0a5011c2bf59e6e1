// The simulator's client API: the calls the simulator link makes, our own types and constants,
// and the records the simulator sends back. Calls are asynchronous: each one is numbered and
// queued for the simulator; its answers arrive as messages that SimConnect_CallDispatch hands
// to the callback. Two back ends stand behind the calls: a loopback TCP link to the simulator
// stand-in (APX_SIM_ADDRESS, default 127.0.0.1:49500) and, while a SimConnectRecorder exists,
// an in-process recorder for tests (simconnect_recorder.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace apx {

using HRESULT = int32_t;
inline constexpr HRESULT S_OK = 0;
// A call that could not be queued (no such connection, an argument out of bounds).
inline constexpr HRESULT E_FAIL = -1;
inline constexpr HRESULT E_INVALIDARG = -2;
// The simulator has gone away; every later call on this connection fails with it.
inline constexpr HRESULT E_SIMCONNECT_CONNECTION_LOST = -3;

// An opaque connection number; null until opened and after it is closed.
struct SimConnectConnection;
using SimConnectHandle = SimConnectConnection*;

inline constexpr uint32_t SIMCONNECT_UNUSED = 0xFFFFFFFFu;
inline constexpr uint32_t SIMCONNECT_OBJECT_ID_USER = 0;
inline constexpr uint32_t SIMCONNECT_GROUP_PRIORITY_HIGHEST = 1;

enum SimConnectDataType : uint32_t {
    SIMCONNECT_DATATYPE_INVALID = 0,
    SIMCONNECT_DATATYPE_FLOAT64 = 1,
    SIMCONNECT_DATATYPE_INT64 = 2,
    SIMCONNECT_DATATYPE_STRING32 = 3,
    SIMCONNECT_DATATYPE_STRINGV = 4,
};

enum SimConnectPeriod : uint32_t {
    SIMCONNECT_PERIOD_ONCE = 1,
    SIMCONNECT_PERIOD_SECOND = 2,
};

enum SimConnectSimObjectType : uint32_t {
    SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT = 2,
};

enum SimConnectException : uint32_t {
    SIMCONNECT_EXCEPTION_NONE = 0,
    SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID = 3,
    SIMCONNECT_EXCEPTION_VERSION_MISMATCH = 5,
    SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED = 7,
    SIMCONNECT_EXCEPTION_TOO_MANY_OBJECTS = 11,
    SIMCONNECT_EXCEPTION_INVALID_DATA_SIZE = 19,
    SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED = 22,
    SIMCONNECT_EXCEPTION_LOAD_FLIGHTPLAN_FAILED = 23,
    SIMCONNECT_EXCEPTION_OPERATION_INVALID_FOR_OBJECT_TYPE = 24,
};

// The message kinds the simulator sends (the id field of every record).
enum SimConnectRecvId : uint32_t {
    SIMCONNECT_RECV_ID_NULL = 0,
    SIMCONNECT_RECV_ID_EXCEPTION = 1,
    SIMCONNECT_RECV_ID_OPEN = 2,
    SIMCONNECT_RECV_ID_QUIT = 3,
    SIMCONNECT_RECV_ID_EVENT = 4,
    SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE = 5,
    SIMCONNECT_RECV_ID_EVENT_FILENAME = 6,
    SIMCONNECT_RECV_ID_EVENT_FRAME = 7,
    SIMCONNECT_RECV_ID_SIMOBJECT_DATA = 8,
    SIMCONNECT_RECV_ID_SIMOBJECT_DATA_BYTYPE = 9,
    SIMCONNECT_RECV_ID_ASSIGNED_OBJECT_ID = 12,
    SIMCONNECT_RECV_ID_CLIENT_DATA = 16,
};

// Where a new AI aircraft is placed: degrees and feet.
struct SimConnectInitPosition {
    double latitude = 0.0;
    double longitude = 0.0;
    double altitude = 0.0;
    double pitch = 0.0;
    double bank = 0.0;
    double heading = 0.0;
    uint32_t onGround = 0;
    int32_t airspeed = 0;
    bool operator==(const SimConnectInitPosition&) const = default;
};

// Every received record starts with this header: its whole size in bytes, the protocol
// version and the message kind.
struct SimConnectRecv {
    uint32_t size;
    uint32_t version;
    uint32_t id;
};

struct SimConnectRecvException : SimConnectRecv {
    uint32_t exception;
    uint32_t packetId; // of the call that failed
    uint32_t index;    // of the argument at fault, or another detail
};

struct SimConnectRecvOpen : SimConnectRecv {
    char applicationName[256];
    uint32_t applicationVersionMajor;
    uint32_t applicationVersionMinor;
    uint32_t applicationBuildMajor;
    uint32_t applicationBuildMinor;
};

struct SimConnectRecvQuit : SimConnectRecv {};

struct SimConnectRecvEvent : SimConnectRecv {
    uint32_t groupId;
    uint32_t eventId;
    uint32_t data;
};

// data is the object id.
struct SimConnectRecvEventObjectAddRemove : SimConnectRecvEvent {
    uint32_t objectType;
};

struct SimConnectRecvEventFilename : SimConnectRecvEvent {
    char fileName[260];
    uint32_t flags;
};

struct SimConnectRecvEventFrame : SimConnectRecvEvent {
    float frameRate;
    float simSpeed;
};

// The data block follows at `data`; its length is size - offsetof(data).
struct SimConnectRecvSimObjectData : SimConnectRecv {
    uint32_t requestId;
    uint32_t objectId;
    uint32_t defineId;
    uint32_t flags;
    uint32_t entryNumber; // 1-based, in answers by type
    uint32_t outOf;
    uint32_t defineCount;
    alignas(8) unsigned char data[8];
};

struct SimConnectRecvSimObjectDataByType : SimConnectRecvSimObjectData {};

struct SimConnectRecvAssignedObjectId : SimConnectRecv {
    uint32_t requestId;
    uint32_t objectId;
};

// Where the data block starts: after the header and seven fields, on an 8-byte boundary.
inline constexpr size_t simObjectDataOffset = sizeof(SimConnectRecv) + 7 * sizeof(uint32_t);
static_assert(simObjectDataOffset == 40 && sizeof(SimConnectRecvSimObjectData) == simObjectDataOffset + 8);

// The data block of an object-data record, as long as the record says.
std::span<const unsigned char> gf_simObjectDataBlock(const SimConnectRecvSimObjectData& message);

using DispatchProc = void (*)(SimConnectRecv* message, uint32_t size, void* context);

// Names of variables, units and events: null or empty means none.
HRESULT SimConnect_Open(SimConnectHandle* handle, const char* name, void* window, uint32_t userEventWin32,
                        void* eventHandle, uint32_t configIndex);
HRESULT SimConnect_Close(SimConnectHandle handle);
// Hands every message received so far to the callback. Once the connection is lost and
// every message before the loss has been delivered, it fails with E_SIMCONNECT_CONNECTION_LOST.
HRESULT SimConnect_CallDispatch(SimConnectHandle handle, DispatchProc callback, void* context);
HRESULT SimConnect_GetLastSentPacketID(SimConnectHandle handle, uint32_t* packetId);
HRESULT SimConnect_AddToDataDefinition(SimConnectHandle handle, uint32_t defineId, const char* datumName,
                                       const char* unitsName,
                                       SimConnectDataType datumType = SIMCONNECT_DATATYPE_FLOAT64,
                                       float epsilon = 0.0f, uint32_t datumId = SIMCONNECT_UNUSED);
HRESULT SimConnect_ClearDataDefinition(SimConnectHandle handle, uint32_t defineId);
HRESULT SimConnect_RequestDataOnSimObject(SimConnectHandle handle, uint32_t requestId, uint32_t defineId,
                                          uint32_t objectId, SimConnectPeriod period, uint32_t flags = 0,
                                          uint32_t origin = 0, uint32_t interval = 0, uint32_t limit = 0);
HRESULT SimConnect_RequestDataOnSimObjectType(SimConnectHandle handle, uint32_t requestId, uint32_t defineId,
                                              uint32_t radiusMeters, SimConnectSimObjectType type);
// arrayCount 0 or 1 sends one unit of unitSize bytes.
HRESULT SimConnect_SetDataOnSimObject(SimConnectHandle handle, uint32_t defineId, uint32_t objectId,
                                      uint32_t flags, uint32_t arrayCount, uint32_t unitSize, const void* data);
HRESULT SimConnect_SubscribeToSystemEvent(SimConnectHandle handle, uint32_t eventId, const char* systemEventName);
HRESULT SimConnect_UnsubscribeFromSystemEvent(SimConnectHandle handle, uint32_t eventId);
HRESULT SimConnect_MapClientEventToSimEvent(SimConnectHandle handle, uint32_t eventId, const char* eventName);
HRESULT SimConnect_AddClientEventToNotificationGroup(SimConnectHandle handle, uint32_t groupId, uint32_t eventId,
                                                     bool maskable = false);
HRESULT SimConnect_SetNotificationGroupPriority(SimConnectHandle handle, uint32_t groupId, uint32_t priority);
HRESULT SimConnect_TransmitClientEvent(SimConnectHandle handle, uint32_t objectId, uint32_t eventId,
                                       uint32_t data, uint32_t groupId, uint32_t flags);
HRESULT SimConnect_AICreateNonATCAircraft(SimConnectHandle handle, std::string_view containerTitle,
                                          std::string_view tailNumber, const SimConnectInitPosition& initPosition,
                                          uint32_t requestId);
HRESULT SimConnect_AIReleaseControl(SimConnectHandle handle, uint32_t objectId, uint32_t requestId);
HRESULT SimConnect_AIRemoveObject(SimConnectHandle handle, uint32_t objectId, uint32_t requestId);
HRESULT SimConnect_AISetAircraftFlightPlan(SimConnectHandle handle, uint32_t objectId,
                                           std::string_view flightPlanPath, uint32_t requestId);

} // namespace apx

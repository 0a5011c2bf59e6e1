// One record per client call with its arguments: what the recorder keeps, what the socket
// link puts on the wire and what the stand-in acts on.
#pragma once
#include "platform/simconnect/simconnect.h"

#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace apx {

// As the first alternative of SimConnectCall this has index 0 and wire kind 1, and a
// default-constructed SimConnectCall holds it.
struct OpenCall {
    std::string name;
    uint32_t configIndex = 0;
    // Compares member by member, as in the records below, so a new field takes part in equality
    // without further code.
    bool operator==(const OpenCall&) const = default;
};

// Carries no arguments, so any two are equal. SimConnect_Close calls the session's close() instead
// of passing this record through lf_send.
struct CloseCall {
    bool operator==(const CloseCall&) const = default;
};

// The last three defaults match the default arguments of SimConnect_AddToDataDefinition; keep both
// in step.
struct AddToDataDefinitionCall {
    uint32_t defineId = 0;
    std::string datumName;
    std::string unitsName;
    SimConnectDataType datumType = SIMCONNECT_DATATYPE_FLOAT64;
    // Compared exactly, like any float: a record holding NaN is not equal even to itself.
    float epsilon = 0.0f;
    uint32_t datumId = SIMCONNECT_UNUSED;
    bool operator==(const AddToDataDefinitionCall&) const = default;
};

struct ClearDataDefinitionCall {
    uint32_t defineId = 0;
    bool operator==(const ClearDataDefinitionCall&) const = default;
};

// simconnect.cpp fills these records by position. Swapping two uint32_t fields here would still
// compile, but would put the ids in the wrong places.
struct RequestDataOnSimObjectCall {
    uint32_t requestId = 0;
    uint32_t defineId = 0;
    uint32_t objectId = 0;
    SimConnectPeriod period = SIMCONNECT_PERIOD_ONCE;
    uint32_t flags = 0;
    uint32_t origin = 0;
    uint32_t interval = 0;
    uint32_t limit = 0;
    bool operator==(const RequestDataOnSimObjectCall&) const = default;
};

struct RequestDataOnSimObjectTypeCall {
    uint32_t requestId = 0;
    uint32_t defineId = 0;
    uint32_t radiusMeters = 0;
    SimConnectSimObjectType type = SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT;
    bool operator==(const RequestDataOnSimObjectTypeCall&) const = default;
};

// From SimConnect_SetDataOnSimObject, data holds unitSize times arrayCount bytes, with an
// arrayCount of 0 counted as 1: three units of 8 bytes make 24.
struct SetDataOnSimObjectCall {
    uint32_t defineId = 0;
    uint32_t objectId = 0;
    uint32_t flags = 0;
    uint32_t arrayCount = 0;
    uint32_t unitSize = 0;
    // An owned copy, so the record can outlive the caller's buffer.
    std::vector<unsigned char> data;
    bool operator==(const SetDataOnSimObjectCall&) const = default;
};

struct SubscribeToSystemEventCall {
    uint32_t eventId = 0;
    std::string name;
    bool operator==(const SubscribeToSystemEventCall&) const = default;
};

struct UnsubscribeFromSystemEventCall {
    uint32_t eventId = 0;
    bool operator==(const UnsubscribeFromSystemEventCall&) const = default;
};

// Has the same fields as SubscribeToSystemEventCall; only the type, and so the wire kind, tells
// them apart.
struct MapClientEventToSimEventCall {
    uint32_t eventId = 0;
    std::string name;
    bool operator==(const MapClientEventToSimEventCall&) const = default;
};

struct AddClientEventToNotificationGroupCall {
    uint32_t groupId = 0;
    uint32_t eventId = 0;
    bool maskable = false;
    bool operator==(const AddClientEventToNotificationGroupCall&) const = default;
};

struct SetNotificationGroupPriorityCall {
    uint32_t groupId = 0;
    uint32_t priority = 0;
    bool operator==(const SetNotificationGroupPriorityCall&) const = default;
};

// data is a plain 32-bit value, not a block as in SetDataOnSimObjectCall.
struct TransmitClientEventCall {
    uint32_t objectId = 0;
    uint32_t eventId = 0;
    uint32_t data = 0;
    uint32_t groupId = 0;
    uint32_t flags = 0;
    bool operator==(const TransmitClientEventCall&) const = default;
};

struct AICreateNonATCAircraftCall {
    std::string title;
    std::string tailNumber;
    // Its doubles are compared exactly, so positions that differ by rounding make the records
    // unequal.
    SimConnectInitPosition initPosition;
    uint32_t requestId = 0;
    bool operator==(const AICreateNonATCAircraftCall&) const = default;
};

struct AIReleaseControlCall {
    uint32_t objectId = 0;
    uint32_t requestId = 0;
    bool operator==(const AIReleaseControlCall&) const = default;
};

// Same layout as AIReleaseControlCall: picking the wrong type compiles and sends a different
// command.
struct AIRemoveObjectCall {
    uint32_t objectId = 0;
    uint32_t requestId = 0;
    bool operator==(const AIRemoveObjectCall&) const = default;
};

struct AISetAircraftFlightPlanCall {
    uint32_t objectId = 0;
    std::string path;
    uint32_t requestId = 0;
    bool operator==(const AISetAircraftFlightPlanCall&) const = default;
};

// The order is the wire kind (index + 1): append new calls at the end only.
using SimConnectCall =
    std::variant<OpenCall, CloseCall, AddToDataDefinitionCall, ClearDataDefinitionCall, RequestDataOnSimObjectCall,
                 RequestDataOnSimObjectTypeCall, SetDataOnSimObjectCall, SubscribeToSystemEventCall,
                 UnsubscribeFromSystemEventCall, MapClientEventToSimEventCall, AddClientEventToNotificationGroupCall,
                 SetNotificationGroupPriorityCall, TransmitClientEventCall, AICreateNonATCAircraftCall,
                 AIReleaseControlCall, AIRemoveObjectCall, AISetAircraftFlightPlanCall>;

// The position of a call type in SimConnectCall.
template <typename Call, size_t I = 0>
constexpr size_t gf_callIndex()
{
    static_assert(I < std::variant_size_v<SimConnectCall>, "not a call type");
    // Tries one alternative per step. ClearDataDefinitionCall fails at 0, 1 and 2 and matches at
    // 3, so its wire kind is 4. The if must be constexpr: otherwise the recursive branch would be
    // instantiated even after a match and run into the assertion.
    if constexpr (std::is_same_v<Call, std::variant_alternative_t<I, SimConnectCall>>)
        return I;
    else
        return gf_callIndex<Call, I + 1>();
}

// Longest texts a call may carry; a longer one fails the call with E_INVALIDARG.
inline constexpr size_t maxNameLength = 256;
inline constexpr size_t maxTitleLength = 256;
inline constexpr size_t maxPathLength = 4096;
// In bytes. SimConnect_SetDataOnSimObject tests it before copying, and exactly 65536 still passes
// there, such as 8192 units of 8 bytes.
inline constexpr size_t maxDataBlockLength = 65536;

// Checks the texts and the data block against the limits above.
bool gf_callWithinLimits(const SimConnectCall& call);

} // namespace apx

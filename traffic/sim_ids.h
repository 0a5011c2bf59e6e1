// The numbers the simulator link gives its requests, system events, client events, its one
// notification group and its data definitions; the variables of every definition in block
// order; the blocks as the simulator returns them; the set-up and tear-down of a connection.
#pragma once
#include "platform/simconnect/simconnect.h"

#include <array>
#include <cstdint>
#include <span>

namespace apx {

inline constexpr const char* simClientName = "Apronix_P3D";

// Requests.
inline constexpr uint32_t requestAircraftInRange = 101;
inline constexpr uint32_t requestStaticCg = 102;
inline constexpr uint32_t requestReleaseControl = 103;
inline constexpr uint32_t requestCreateAircraft = 104;
inline constexpr uint32_t requestRemoveObject = 105;
inline constexpr uint32_t requestUserTitle = 106;
inline constexpr uint32_t requestUserModel = 107;
inline constexpr uint32_t requestUserOnGround = 108;
inline constexpr uint32_t requestUserPosition = 109;
inline constexpr uint32_t requestFlightPlan = 110;

// System events.
inline constexpr uint32_t eventSim = 201;
inline constexpr uint32_t eventObjectAdded = 202;
inline constexpr uint32_t eventObjectRemoved = 203;
inline constexpr uint32_t eventFrame = 204;
inline constexpr uint32_t eventPositionChanged = 205;
inline constexpr uint32_t eventFlightLoaded = 206;

// Client events.
inline constexpr uint32_t eventBeaconLights = 207;
inline constexpr uint32_t eventNavLights = 208;
inline constexpr uint32_t eventTaxiLights = 209;
inline constexpr uint32_t eventStrobes = 210;
inline constexpr uint32_t eventLandingLights = 211;
inline constexpr uint32_t eventCabinLights = 212;
inline constexpr uint32_t eventLogoLights = 213;
inline constexpr uint32_t eventAllLightsToggle = 214;
inline constexpr uint32_t eventFreezeLatLon = 215;
inline constexpr uint32_t eventFreezeAltitude = 216;
inline constexpr uint32_t eventFreezeAttitude = 217;
inline constexpr uint32_t eventFlaps = 218;
inline constexpr uint32_t eventSpoilers = 219;
inline constexpr uint32_t eventGear = 220;
inline constexpr uint32_t eventEngineAutoStart = 221;
inline constexpr uint32_t eventEngineAutoShutdown = 222;
inline constexpr uint32_t eventThrottle = 223;

inline constexpr uint32_t notificationGroup = 301;

// Data definitions.
inline constexpr uint32_t defineSpoilersThrottle = 401;
inline constexpr uint32_t defineAiPosition = 402;
inline constexpr uint32_t defineUserAircraft = 403;
inline constexpr uint32_t defineAircraftInRange = 404;
inline constexpr uint32_t defineStaticCg = 405;
inline constexpr uint32_t defineUserTitle = 407;
inline constexpr uint32_t defineUserModel = 408;
inline constexpr uint32_t defineUserOnGround = 409;

struct SimVariable {
    uint32_t defineId;
    const char* name;
    const char* unit; // null: none
    SimConnectDataType type;
};

struct SimEventName {
    uint32_t eventId;
    const char* name;
};

// In subscription order.
extern const std::array<SimEventName, 6> systemEvents;
// In the order of the set-up: 407, 408, 409, 402, 403, 405, 404 (401 is defined after the
// client events are mapped).
extern const std::array<SimVariable, 29> dataVariables;
extern const std::array<SimVariable, 3> spoilersThrottleVariables;
// In mapping order.
extern const std::array<SimEventName, 17> clientEvents;
// The maskable members of the notification group, in the order they are added.
extern const std::array<uint32_t, 16> groupEvents;
// Cleared in this order at the close.
extern const std::array<uint32_t, 8> definitionsToClear;

// Definition 401: written at once to one AI aircraft.
struct SpoilersThrottleBlock {
    double spoilersHandle = 0.0; // percent
    double throttle1 = 0.0;
    double throttle2 = 0.0;
};

// Definition 402: one AI aircraft's position, written every frame.
struct AiPositionBlock {
    double latitude = 0.0;  // degrees
    double longitude = 0.0; // degrees
    double pitch = 0.0;     // radians
    double bank = 0.0;
    double heading = 0.0; // true
    double altitude = 0.0;      // feet
    double verticalSpeed = 0.0; // feet per second
    double trueAirspeed = 0.0;  // knots
};

// Definition 404: one aircraft of the by-type scan.
struct AircraftInRangeBlock {
    double altitudeAboveGround = 0.0; // feet
    double groundAltitude = 0.0;      // feet
    int64_t onGround = 0;
    char atcId[32] = {};
};

// Definition 405.
struct StaticCgBlock {
    double staticCgToGround = 0.0; // feet
    double staticPitch = 0.0;      // radians
};

static_assert(sizeof(SpoilersThrottleBlock) == 24);
static_assert(sizeof(AiPositionBlock) == 64);
static_assert(sizeof(AircraftInRangeBlock) == 56);
static_assert(sizeof(StaticCgBlock) == 16);

// Subscriptions, definitions, client events and the notification group of a new connection;
// results are ignored.
void gf_defineSimConnectData(SimConnectHandle handle);
// The link ends on an error: the connection is torn down and, unless an exit is under way,
// the program ends with "SIM WAS CLOSED".
void gf_closeSimConnect();

} // namespace apx

// One aircraft of the simulated world (the user's or an AI object) and the simulation
// variables the client may put into its data definitions.
#pragma once
#include "platform/simconnect/simconnect.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace apx::standin {

// Bits of "LIGHT STATES", in the order of the lights record: nav, beacon, landing, taxi,
// strobe, logo, cabin.
enum LightBit : uint32_t {
    lightNav = 1u << 0,
    lightBeacon = 1u << 1,
    lightLanding = 1u << 2,
    lightTaxi = 1u << 3,
    lightStrobe = 1u << 4,
    lightLogo = 1u << 5,
    lightCabin = 1u << 6,
    allLights = (1u << 7) - 1,
};

struct SimAircraft {
    uint32_t objectId = 0;
    std::string title;
    std::string atcId;
    std::string atcModel;
    double latitude = 0.0;  // degrees
    double longitude = 0.0; // degrees
    double altitude = 0.0;  // feet
    double pitch = 0.0;     // radians
    double bank = 0.0;      // radians
    double heading = 0.0;   // radians, true
    double verticalSpeed = 0.0; // feet per second
    double trueAirspeed = 0.0;  // knots
    double groundSpeed = 0.0;   // knots
    double staticCgHeight = 10.0; // feet
    double staticPitch = 0.01;    // radians
    bool createdOnGround = false;
    bool positioned = false; // a position block has been applied
    bool released = false;
    bool freezeLatLon = false, freezeAltitude = false, freezeAttitude = false;
    bool gearDown = true;
    bool enginesRunning = false;
    uint32_t lights = 0;
    uint32_t flaps = 0, spoilers = 0, throttle = 0;
    double spoilerHandle = 0.0, throttleLever1 = 0.0, throttleLever2 = 0.0; // percent
    double lastMovedJournal = -1e9;
    bool lastJournalOnGround = false;
    bool userOnGround = false; // the user's script says where the user is
    bool isUser = false;
};

// Clock values the zulu variables read.
struct ZuluTime {
    int64_t secondsOfDay = 0;
    int64_t dayOfYear = 1;
    int64_t year = 2026;
};

struct WorldView {
    double groundElevation = 0.0; // feet, flat terrain
    ZuluTime zulu;
};

bool gf_onGround(const SimAircraft& aircraft, const WorldView& world);

enum class VariableKind { number, text };

struct VariableInfo {
    size_t index; // into the simulator's table, for the reads and writes below
    VariableKind kind;
    bool settable;
    bool latitude; // "Plane Latitude": a definition holding it places the aircraft
};

// The variable of this name in this unit (names and units compare without regard to case),
// or empty when the simulator knows no such variable.
std::optional<VariableInfo> gf_findVariable(std::string_view name, std::string_view unit);

double gf_readNumber(const SimAircraft& aircraft, const WorldView& world, size_t variable);
std::string gf_readText(const SimAircraft& aircraft, size_t variable);
void gf_writeNumber(SimAircraft& aircraft, size_t variable, double value);

// The client event names the simulator understands, and what one does to an aircraft.
bool gf_isClientEventName(std::string_view name);
void gf_applyClientEvent(SimAircraft& aircraft, std::string_view name, uint32_t data);

} // namespace apx::standin

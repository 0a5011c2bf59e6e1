/*
 * Maps the names a client uses for variables and events onto the fields of a simulated aircraft.
 * Two fixed tables drive it: one pairs a variable name and unit with functions that read or write
 * it, the other pairs an event name with an effect. A variable is looked up once with
 * gf_findVariable, and the index it returns is what the read and write functions take. Events are
 * looked up by name on every call. Nothing is kept here between calls; the state lives in the
 * aircraft and world passed in.
 */
#include "tools/simulator/sim_aircraft.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace apx::standin {

namespace {

// The sizes are compared first because std::equal reads as many characters from b as a has. The
// lambda takes unsigned char since tolower is undefined for negative values.
bool lf_sameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

using Getter = double (*)(const SimAircraft&, const WorldView&);
using Setter = void (*)(SimAircraft&, double);

using TextGetter = std::string (*)(const SimAircraft&);

// A number row has get and perhaps set; a text row has only text. The read and write functions
// test these pointers, so a row may leave out what it does not support.
struct Variable {
    std::string_view name;
    std::string_view unit;
    VariableKind kind;
    Getter get;
    Setter set; // null: read only
    TextGetter text = nullptr;
};

// Row order matters: indexes handed out by gf_findVariable point into this table, and row 0 must
// stay the latitude, which is recognised by its position. The size must match the rows: too many
// will not compile, too few leave blank rows that an empty name and unit would match.
const std::array<Variable, 24>& lf_variables()
{
    using A = SimAircraft;
    using W = WorldView;
    constexpr auto number = VariableKind::number;
    constexpr auto text = VariableKind::text;
    static const std::array<Variable, 24> table{{
        {"Plane Latitude", "degree", number, [](const A& a, const W&) { return a.latitude; },
         [](A& a, double v) { a.latitude = v; }},
        {"Plane Longitude", "degree", number, [](const A& a, const W&) { return a.longitude; },
         [](A& a, double v) { a.longitude = v; }},
        {"Plane Pitch degrees", "radians", number, [](const A& a, const W&) { return a.pitch; },
         [](A& a, double v) { a.pitch = v; }},
        {"Plane Bank degrees", "radians", number, [](const A& a, const W&) { return a.bank; },
         [](A& a, double v) { a.bank = v; }},
        {"Plane Heading degrees true", "radians", number, [](const A& a, const W&) { return a.heading; },
         [](A& a, double v) { a.heading = v; }},
        {"Plane Altitude", "feet", number, [](const A& a, const W&) { return a.altitude; },
         [](A& a, double v) { a.altitude = v; }},
        {"Vertical Speed", "feet per second", number, [](const A& a, const W&) { return a.verticalSpeed; },
         [](A& a, double v) { a.verticalSpeed = v; }},
        {"Airspeed True", "knots", number, [](const A& a, const W&) { return a.trueAirspeed; },
         [](A& a, double v) { a.trueAirspeed = v; }},
        {"Plane Alt Above Ground", "feet", number,
         [](const A& a, const W& w) { return a.altitude - w.groundElevation; }, nullptr},
        {"Ground Velocity", "knots", number, [](const A& a, const W&) { return a.groundSpeed; }, nullptr},
        {"Ground Altitude", "feet", number, [](const A&, const W& w) { return w.groundElevation; }, nullptr},
        {"SIM ON GROUND", "Bool", number, [](const A& a, const W& w) { return gf_onGround(a, w) ? 1.0 : 0.0; },
         nullptr},
        {"ZULU TIME", "Seconds", number, [](const A&, const W& w) { return double(w.zulu.secondsOfDay); }, nullptr},
        {"ZULU DAY OF YEAR", "Number", number, [](const A&, const W& w) { return double(w.zulu.dayOfYear); },
         nullptr},
        {"ZULU YEAR", "Number", number, [](const A&, const W& w) { return double(w.zulu.year); }, nullptr},
        {"LIGHT STATES", "Mask", number, [](const A& a, const W&) { return double(a.lights); }, nullptr},
        {"Static CG to Ground", "feet", number, [](const A& a, const W&) { return a.staticCgHeight; }, nullptr},
        {"Static Pitch", "radians", number, [](const A& a, const W&) { return a.staticPitch; }, nullptr},
        {"SPOILERS HANDLE POSITION", "percent", number, [](const A& a, const W&) { return a.spoilerHandle; },
         [](A& a, double v) { a.spoilerHandle = v; }},
        {"GENERAL ENG THROTTLE LEVER POSITION:1", "percent", number,
         [](const A& a, const W&) { return a.throttleLever1; }, [](A& a, double v) { a.throttleLever1 = v; }},
        {"GENERAL ENG THROTTLE LEVER POSITION:2", "percent", number,
         [](const A& a, const W&) { return a.throttleLever2; }, [](A& a, double v) { a.throttleLever2 = v; }},
        {"ATC ID", "", text, nullptr, nullptr, [](const A& a) { return a.atcId; }},
        {"ATC MODEL", "", text, nullptr, nullptr, [](const A& a) { return a.atcModel; }},
        {"TITLE", "", text, nullptr, nullptr, [](const A& a) { return a.title; }},
    }};
    return table;
}


// What an event does, kept apart from its name so that the seven light events share one case and
// differ only in their bit.
enum class EventEffect { light, allLightsToggle, freezeLatLon, freezeAltitude, freezeAttitude, flaps, spoilers,
                         gear, engineStart, engineShutdown, throttle };

struct ClientEvent {
    std::string_view name;
    EventEffect effect;
    // The bit to set or clear for EventEffect::light; 0 and unread for the other effects.
    uint32_t light;
};

constexpr std::array<ClientEvent, 17> clientEvents{{
    {"BEACON_LIGHTS_SET", EventEffect::light, lightBeacon},
    {"NAV_LIGHTS_SET", EventEffect::light, lightNav},
    {"TAXI_LIGHTS_SET", EventEffect::light, lightTaxi},
    {"STROBES_SET", EventEffect::light, lightStrobe},
    {"LANDING_LIGHTS_SET", EventEffect::light, lightLanding},
    {"CABIN_LIGHTS_SET", EventEffect::light, lightCabin},
    {"LOGO_LIGHTS_SET", EventEffect::light, lightLogo},
    {"ALL_LIGHTS_TOGGLE", EventEffect::allLightsToggle, 0},
    {"FREEZE_LATITUDE_LONGITUDE_SET", EventEffect::freezeLatLon, 0},
    {"FREEZE_ALTITUDE_SET", EventEffect::freezeAltitude, 0},
    {"FREEZE_ATTITUDE_SET", EventEffect::freezeAttitude, 0},
    {"FLAPS_SET", EventEffect::flaps, 0},
    {"SPOILERS_SET", EventEffect::spoilers, 0},
    {"GEAR_SET", EventEffect::gear, 0},
    {"ENGINE_AUTO_START", EventEffect::engineStart, 0},
    {"ENGINE_AUTO_SHUTDOWN", EventEffect::engineShutdown, 0},
    {"THROTTLE_SET", EventEffect::throttle, 0},
}};

const ClientEvent* lf_clientEvent(std::string_view name)
{
    for (const auto& e : clientEvents)
        if (lf_sameText(e.name, name))
            return &e;
    return nullptr;
}

} // namespace

// The user's aircraft follows its own flag and an aircraft not yet positioned the flag from its
// creation, because its altitude says nothing yet. Otherwise the height of its centre of gravity
// decides.
bool gf_onGround(const SimAircraft& aircraft, const WorldView& world)
{
    if (aircraft.isUser)
        return aircraft.userOnGround;
    if (!aircraft.positioned)
        return aircraft.createdOnGround;
    // The resting height is taken off and less than one foot counts as ground. With terrain at
    // 1500 and a resting height of 10, altitude 1510.5 leaves 0.5 and is on the ground, while 1511
    // leaves 1.0 and is not. Negative results count as ground too.
    return aircraft.altitude - world.groundElevation - aircraft.staticCgHeight < 1.0;
}

// Name and unit must both match, since values are never converted: "Plane Altitude" is found in
// "feet" but not in "meters".
std::optional<VariableInfo> gf_findVariable(std::string_view name, std::string_view unit)
{
    const auto& table = lf_variables();
    for (size_t i = 0; i < table.size(); ++i)
        if (lf_sameText(table[i].name, name) && lf_sameText(table[i].unit, unit))
            return VariableInfo{i, table[i].kind, table[i].set != nullptr, i == 0};
    return std::nullopt;
}

// A text variable reads as 0.0 here. The index should come from gf_findVariable; at throws
// std::out_of_range for one beyond the table.
double gf_readNumber(const SimAircraft& aircraft, const WorldView& world, size_t variable)
{
    const Variable& v = lf_variables().at(variable);
    return v.get ? v.get(aircraft, world) : 0.0;
}

// The counterpart for text: a number variable gives an empty string.
std::string gf_readText(const SimAircraft& aircraft, size_t variable)
{
    const Variable& v = lf_variables().at(variable);
    return v.text ? v.text(aircraft) : std::string();
}

void gf_writeNumber(SimAircraft& aircraft, size_t variable, double value)
{
    const Variable& v = lf_variables().at(variable);
    // Writes to read-only variables, text among them, are silently ignored; VariableInfo::settable
    // tells beforehand.
    if (v.set)
        v.set(aircraft, value);
}

bool gf_isClientEventName(std::string_view name)
{
    return lf_clientEvent(name) != nullptr;
}

// Unknown names change nothing. For switches any non-zero data means on; flaps, spoilers and
// throttle store the data as it comes, without a range check, in fields separate from the percent
// values of the variable table. Engine start and shutdown ignore the data.
void gf_applyClientEvent(SimAircraft& aircraft, std::string_view name, uint32_t data)
{
    const ClientEvent* e = lf_clientEvent(name);
    if (!e)
        return;
    switch (e->effect) {
    case EventEffect::light:
        // Touches one bit only: with the beacon on (2), NAV_LIGHTS_SET with 1 gives 3, and with 0
        // gives 2 again.
        aircraft.lights = data ? (aircraft.lights | e->light) : (aircraft.lights & ~e->light);
        break;
    // Flips each of the seven lights separately rather than switching them all the same way: nav
    // and beacon on (0x03) becomes the other five on (0x7c).
    case EventEffect::allLightsToggle: aircraft.lights ^= allLights; break;
    case EventEffect::freezeLatLon: aircraft.freezeLatLon = data != 0; break;
    case EventEffect::freezeAltitude: aircraft.freezeAltitude = data != 0; break;
    case EventEffect::freezeAttitude: aircraft.freezeAttitude = data != 0; break;
    case EventEffect::flaps: aircraft.flaps = data; break;
    case EventEffect::spoilers: aircraft.spoilers = data; break;
    case EventEffect::gear: aircraft.gearDown = data != 0; break;
    case EventEffect::engineStart: aircraft.enginesRunning = true; break;
    case EventEffect::engineShutdown: aircraft.enginesRunning = false; break;
    case EventEffect::throttle: aircraft.throttle = data; break;
    }
}

} // namespace apx::standin

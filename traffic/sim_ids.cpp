/*
 * The tables describe what a new connection asks of the simulator, and gf_defineSimConnectData
 * walks them to subscribe, define and map. gf_closeSimConnect undoes the subscriptions and
 * definitions, closes the handle and requests the program's exit unless one is already under way.
 * Row order matters where a definition has several variables, because the simulator lays the
 * values out in the order they were added and the block structs rely on that layout.
 */
#include "traffic/sim_ids.h"

#include "core/log.h"
#include "core/time.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"
#include "traffic/sim_client.h"
#include "traffic/sim_commands.h"

#include <fmt/format.h>

namespace apx {

namespace {
constexpr SimConnectDataType float64 = SIMCONNECT_DATATYPE_FLOAT64;
// Flags are requested as 64-bit integers too, so they fill 8 bytes like the doubles and match
// fields such as AircraftInRangeBlock::onGround.
constexpr SimConnectDataType int64 = SIMCONNECT_DATATYPE_INT64;
} // namespace

// A new system event also needs an id between eventSim and eventFlightLoaded, because the close
// unsubscribes by that range and not by this table.
const std::array<SimEventName, 6> systemEvents{{
    {eventSim, "Sim"},
    {eventObjectAdded, "ObjectAdded"},
    {eventObjectRemoved, "ObjectRemoved"},
    {eventPositionChanged, "PositionChanged"},
    {eventFlightLoaded, "FlightLoaded"},
    {eventFrame, "Frame"},
}};

// Rows with the same defineId form one block, in field order. The eight float64 rows of
// defineAiPosition give the 64 bytes of AiPositionBlock; defineAircraftInRange gives 3 * 8 + 32 =
// 56. Swapping two rows of equal size would still satisfy the size asserts but put values into the
// wrong fields.
const std::array<SimVariable, 29> dataVariables{{
    {defineUserTitle, "TITLE", nullptr, SIMCONNECT_DATATYPE_STRINGV},
    {defineUserModel, "ATC MODEL", nullptr, SIMCONNECT_DATATYPE_STRING32},
    {defineUserOnGround, "SIM ON GROUND", "Bool", int64},
    {defineAiPosition, "Plane Latitude", "degree", float64},
    {defineAiPosition, "Plane Longitude", "degree", float64},
    {defineAiPosition, "Plane Pitch degrees", "radians", float64},
    {defineAiPosition, "Plane Bank degrees", "radians", float64},
    {defineAiPosition, "Plane Heading degrees true", "radians", float64},
    {defineAiPosition, "Plane Altitude", "feet", float64},
    {defineAiPosition, "Vertical Speed", "feet per second", float64},
    {defineAiPosition, "Airspeed True", "knots", float64},
    {defineUserAircraft, "Plane Latitude", "degree", float64},
    {defineUserAircraft, "Plane Longitude", "degree", float64},
    {defineUserAircraft, "Plane Pitch degrees", "radians", float64},
    {defineUserAircraft, "Plane Bank degrees", "radians", float64},
    {defineUserAircraft, "Plane Heading degrees true", "radians", float64},
    {defineUserAircraft, "Plane Altitude", "feet", float64},
    {defineUserAircraft, "Plane Alt Above Ground", "feet", float64},
    {defineUserAircraft, "Ground Velocity", "knots", float64},
    {defineUserAircraft, "ZULU TIME", "Seconds", int64},
    {defineUserAircraft, "ZULU DAY OF YEAR", "Number", int64},
    {defineUserAircraft, "ZULU YEAR", "Number", int64},
    {defineUserAircraft, "LIGHT STATES", "Mask", int64},
    {defineStaticCg, "Static CG to Ground", "feet", float64},
    {defineStaticCg, "Static Pitch", "radians", float64},
    {defineAircraftInRange, "Plane Alt Above Ground", "feet", float64},
    {defineAircraftInRange, "Ground Altitude", "feet", float64},
    {defineAircraftInRange, "SIM ON GROUND", "Bool", int64},
    {defineAircraftInRange, "ATC ID", nullptr, SIMCONNECT_DATATYPE_STRING32},
}};

// Three doubles make the 24 bytes of SpoilersThrottleBlock, with throttle levers for engines 1 and
// 2.
const std::array<SimVariable, 3> spoilersThrottleVariables{{
    {defineSpoilersThrottle, "SPOILERS HANDLE POSITION", "percent", float64},
    {defineSpoilersThrottle, "GENERAL ENG THROTTLE LEVER POSITION:1", "percent", float64},
    {defineSpoilersThrottle, "GENERAL ENG THROTTLE LEVER POSITION:2", "percent", float64},
}};

// An event id means nothing to the simulator until it is mapped to a name, so an id passed to
// gf_queueClientEvent needs a row here.
const std::array<SimEventName, 17> clientEvents{{
    {eventGear, "GEAR_SET"},
    {eventEngineAutoStart, "ENGINE_AUTO_START"},
    {eventEngineAutoShutdown, "ENGINE_AUTO_SHUTDOWN"},
    {eventThrottle, "THROTTLE_SET"},
    {eventFlaps, "FLAPS_SET"},
    {eventSpoilers, "SPOILERS_SET"},
    {eventNavLights, "NAV_LIGHTS_SET"},
    {eventBeaconLights, "BEACON_LIGHTS_SET"},
    {eventLandingLights, "LANDING_LIGHTS_SET"},
    {eventTaxiLights, "TAXI_LIGHTS_SET"},
    {eventStrobes, "STROBES_SET"},
    {eventLogoLights, "LOGO_LIGHTS_SET"},
    {eventCabinLights, "CABIN_LIGHTS_SET"},
    {eventAllLightsToggle, "ALL_LIGHTS_TOGGLE"},
    {eventFreezeLatLon, "FREEZE_LATITUDE_LONGITUDE_SET"},
    {eventFreezeAltitude, "FREEZE_ALTITUDE_SET"},
    {eventFreezeAttitude, "FREEZE_ATTITUDE_SET"},
}};

// ENGINE_AUTO_START is mapped but stays out of the group.
const std::array<uint32_t, 16> groupEvents{eventNavLights,    eventBeaconLights,  eventLandingLights, eventTaxiLights,
                                           eventStrobes,      eventLogoLights,    eventCabinLights,   eventAllLightsToggle,
                                           eventFlaps,        eventSpoilers,      eventGear,          eventEngineAutoShutdown,
                                           eventThrottle,     eventFreezeLatLon,  eventFreezeAltitude, eventFreezeAttitude};

// Covers the definition ids used in both variable tables. A definition added there needs an entry
// here as well, or the close will not clear it.
const std::array<uint32_t, 8> definitionsToClear{defineUserTitle,        defineUserModel,       defineUserOnGround,
                                                 defineAiPosition,       defineUserAircraft,    defineSpoilersThrottle,
                                                 defineAircraftInRange,  defineStaticCg};

namespace {

// Each call appends one variable to its definition, so the order of the span becomes the layout of
// the block. Running this twice on one connection would append the variables again and break the
// match with the structs.
void lf_addVariables(SimConnectHandle handle, std::span<const SimVariable> variables)
{
    for (const SimVariable& variable : variables)
        SimConnect_AddToDataDefinition(handle, variable.defineId, variable.name, variable.unit, variable.type, 0.0f,
                                       SIMCONNECT_UNUSED);
}

} // namespace

void gf_defineSimConnectData(SimConnectHandle handle)
{
    for (const SimEventName& event : systemEvents)
        SimConnect_SubscribeToSystemEvent(handle, event.eventId, event.name);
    lf_addVariables(handle, dataVariables);
    // The mapping comes before the group is filled below, since the group refers to these client
    // event ids.
    for (const SimEventName& event : clientEvents)
        SimConnect_MapClientEventToSimEvent(handle, event.eventId, event.name);
    lf_addVariables(handle, spoilersThrottleVariables);
    for (uint32_t event : groupEvents)
        SimConnect_AddClientEventToNotificationGroup(handle, notificationGroup, event, true);
    SimConnect_SetNotificationGroupPriority(handle, notificationGroup, SIMCONNECT_GROUP_PRIORITY_HIGHEST);
}

void gf_closeSimConnect()
{
    mainWindow.simConnected = false;
    mainWindow.invalidate(indicatorBand);
    HRESULT closed = S_OK;
    {
        // The handle is cleared under the command mutex, so that a later request of another
        // thread fails cleanly instead of using a closed connection.
        std::lock_guard lock(simCommands.mutex);
        // The exchange takes the old handle out in one step: the calls below still need it for the
        // tear-down, while other readers of simLink.handle already get null.
        const SimConnectHandle handle = simLink.handle.exchange(nullptr);
        for (uint32_t definition : definitionsToClear)
            SimConnect_ClearDataDefinition(handle, definition);
        // Relies on the system event ids being contiguous, 201 to 206, which covers the six
        // subscriptions whatever their order in systemEvents.
        for (uint32_t event = eventSim; event <= eventFlightLoaded; ++event)
            SimConnect_UnsubscribeFromSystemEvent(handle, event);
        closed = SimConnect_Close(handle);
    }
    // The result is handled after the block has released the command mutex, so neither the logging
    // nor the exit request runs with it held.
    if (closed != S_OK)
        gf_logWarning("SimConnect close failed!");
    // An exit that is already under way closes the link itself, so no second exit with another
    // reason is requested.
    if (g_exiting)
        return;
    gf_logLine(fmt::format("{} Flight Simulator no longer connected, {} will stop ...", gf_utcClockText(), simClientName));
    lf_requestExit(ExitReason::SimWasClosed, 0);
}

} // namespace apx

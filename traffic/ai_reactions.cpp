/*
 * Brings a live aircraft's record and its simulator object into step at two moments, its creation
 * and its touchdown. liveAIAdded stores the reported object id first, because the flight plan, the
 * data request and the commands of setInitialState and onLanded are addressed with it. Whether the
 * first sample is airborne decides between the flying and the ground setup. onLanded turns an
 * approach into a landing roll and sets the rates that bring the nose and wings to their ground
 * attitude.
 */
#include "traffic/ai_reactions.h"

#include "airports/stand_table.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/time.h"
#include "shell/main_window.h"
#include "traffic/admission.h"
#include "traffic/flight_plan.h"
#include "traffic/motion_services.h"
#include "traffic/sim_client.h"
#include "traffic/sim_commands.h"
#include "traffic/sim_ids.h"
#include "traffic/stand_label.h"
#include "traffic/traffic_services.h"
#include "traffic/traffic_tick.h"

#include <fmt/format.h>

namespace apx {

namespace {

constexpr uint32_t spoilersIn = 0;
constexpr uint32_t spoilersOut = 16383;

// An aircraft without samples counts as not airborne, so it gets the ground setup.
bool lf_firstSampleAirborne(const LiveAircraft& aircraft)
{
    return !aircraft.samples.empty() && aircraft.samples.front().airborne;
}

void lf_requestStaticCg(uint32_t objectId)
{
    HRESULT result = S_OK;
    {
        // The lock covers only the SimConnect call and is released before the error is logged.
        // S_OK means that the request was sent; the data itself arrives later as a separate
        // message.
        std::lock_guard lock(simCommands.mutex);
        result = SimConnect_RequestDataOnSimObject(simLink.handle, requestStaticCg, defineStaticCg, objectId,
                                                   SIMCONNECT_PERIOD_ONCE);
    }
    if (result == S_OK)
        return;
    gf_logWarning("SimConnect request StaticCG fails");
    gf_countSimConnectError();
}

} // namespace

bool liveAIAdded(LiveAircraft& aircraft, const SimNotice& notice)
{
    // Ids 0 to 2 are refused before any field is written, so the record is unchanged when false is
    // returned.
    if (notice.objectId <= 2) {
        gf_logWarning(fmt::format("{} objectId in liveAIAdded {}", aircraft.callsignKey, notice.objectId));
        return false;
    }
    aircraft.objectId = notice.objectId;
    aircraft.heightAboveGround = notice.value2;
    if (!lf_firstSampleAirborne(aircraft)) {
        aircraft.onGround = true;
        aircraft.verticalRate = 0.0;
        if (aircraft.movementState == MovementState::AtStand) {
            aircraft.parkedSince = gf_weekTimeNow();
            if (LOG.value && !aircraft.recreate)
                gf_logLine(fmt::format("{:8}: {:8} parks {}", gf_standLabel(aircraft.standNumber), aircraft.callsignKey,
                                       gf_trafficTimeText()));
            // The stand is taken: statically parked aircraft queued for it are not created.
            std::erase_if(parkAirport.parkingQueue,
                          [&](const ParkingItem& item) { return item.standNumber == aircraft.standNumber; });
        }
        // Cleared only after the test above, which keeps an aircraft that is created again from
        // being logged as parking a second time.
        aircraft.recreate = false;
        aircraft.rotationCountdown = 1;
    }
    aircraft.assignFlightPlan();
    lf_requestStaticCg(aircraft.objectId);
    return true;
}

void LiveAircraft::assignFlightPlan()
{
    if (origin.empty() || destination.empty())
        return;
    const std::filesystem::path path = flightPlanFolder / gf_flightPlanFileName(objectId);
    // The file has to exist before the simulator is given its path, so a failed write skips the
    // call. Either failure shows the status message and leaves flightPlanSet false.
    bool assigned = gf_writeFlightPlan(path, *this);
    if (assigned) {
        std::lock_guard lock(simCommands.mutex);
        assigned = SimConnect_AISetAircraftFlightPlan(simLink.handle, objectId, path.string(), requestFlightPlan) == S_OK;
    }
    if (!assigned)
        mainWindow.showStatus(nameRegTypeText() + " creating a flight plan failed !", true);
    flightPlanSet = assigned;
}

void LiveAircraft::onLanded()
{
    if (objectState == ObjectState::Removing || movementState == MovementState::TookOff)
        return;
    // Only an aircraft in a flare or on approach starts a landing roll; for others just the three
    // ground fields at the end are set.
    if (flareStage != 0 || approach) {
        derotating = true;
        landingRoll = true;
        g_fastScan = false;
        runwayHeading = heading;
        approach = false;
        standArg = true;
        // True when the park airport is the destination and both ends are known; only then does
        // the log line name the origin.
        const bool fromHere = !origin.empty() && !destination.empty() && destination == parkAirport.airport.iata;
        gf_logIndented(fmt::format("{:8} landed{} {}", callsignKey, fromHere ? " from " + origin : std::string(),
                                   gf_trafficTimeText()));
        if (!isRotorcraft())
            gf_queueClientEvent(objectId, eventSpoilers, spoilersOut);
        // With the livery's own engine model the levers go to reverse thrust.
        if (category != Light)
            gf_trafficMotionContext().services.setSpoilersAndThrottles(objectId, 100.0, fsltl ? -100.0 : 100.0);
        // The remaining angles are spread evenly over the ticks, and the test keeps the divisor
        // above zero. With staticPitch 0, pitch 6, bank 3 and 30 ticks, pitchRate is -0.2 and
        // bankRate -0.1.
        if (derotationTicks > 0) {
            pitchRate = (staticPitch - pitch) / derotationTicks;
            bankRate = -bank / derotationTicks;
        } else {
            gf_logLine(fmt::format("{} ! onGround slots {:.1F}", callsignKey, static_cast<double>(derotationTicks)));
            pitchRate = staticPitch;
            bankRate = 0.0;
        }
        gf_addTwinCheck(hexId);
    }
    onGround = true;
    verticalRate = 0.0;
    rotationCountdown = 1;
}

void LiveAircraft::setInitialState()
{
    objectState = ObjectState::InSimulator;
    if (lf_firstSampleAirborne(*this)) {
        gf_queueClientEvent(objectId, eventEngineAutoStart, 0);
        if (!isRotorcraft())
            gf_queueClientEvent(objectId, eventSpoilers, spoilersIn);
        // One value serves both the landing and the logo lights. At altitude 8000 and height 1500
        // the set is {1, 1, 1, 0, 1, 1, 0}: both are on, and the cabin stays dark below 2000.
        const uint32_t landing = altitude <= 10000.0 ? 1 : 0;
        gf_queueLightEvents(objectId, {1, 1, landing, 0, 1, landing, heightAboveGround >= 2000.0 ? 1u : 0u});
        // An airborne aircraft gets no throttle or flaps event here, so its remembered indices
        // stay as they were.
        return;
    }
    if (!isRotorcraft())
        gf_queueClientEvent(objectId, eventSpoilers, spoilersIn);
    const bool isTaxiing = movementState == MovementState::Taxiing;
    if (movementState == MovementState::AtStand) {
        gf_queueClientEvent(objectId, eventEngineAutoShutdown, 0);
        gf_queueLightEvents(objectId, {NAV_LIGHTS_WHILE_PARKED.value ? 1u : 0u, 0, 0, 0, 0, 1, 1});
    } else {
        gf_queueClientEvent(objectId, eventEngineAutoStart, 0);
        gf_queueLightEvents(objectId, {1, 1, 0, isTaxiing ? 1u : 0u, 0, 1, 1});
    }
    // A rotorcraft gets the highest throttle entry, 16383, even when parked; others start at 0.
    // While taxiing, flaps index 1 sends 3072, and setFlaps itself ignores a rotorcraft.
    setThrottle(isRotorcraft() ? 4 : 0);
    setFlaps(isTaxiing ? 1 : 0);
}

} // namespace apx

#include "airports/park_step.h"

#include "airports/learned_file_save.h"
#include "airports/park_airport_list.h"
#include "airports/park_airport_load.h"
#include "airports/parking_file_location.h"
#include "airports/parking_services.h"
#include "airports/stand_search.h"
#include "airports/stand_table.h"
#include "airports/static_parking.h"
#include "airports/static_renewal.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/time.h"
#include "shell/main_window.h"
#include "shell/option_commands.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "traffic/traffic_reader.h"
#include "traffic/traffic_services.h"

#include <fmt/format.h>
#include <mutex>

namespace apx {

namespace {

std::mutex displayMutex;
// Under displayMutex: what the window shows, published by the worker after each change.
ParkAirportDisplay shownParkAirport;

// Where the park step last refreshed the list's distances.
LatLon lastRefreshPosition;

bool samePosition(LatLon a, LatLon b)
{
    return a.lat == b.lat && a.lon == b.lon;
}

} // namespace

void gf_publishParkAirportDisplay()
{
    const Airport& airport = parkAirport.airport;
    ParkAirportDisplay display{airport.icao, airport.icao.empty() ? std::string() : airport.displayName(),
                               parkAirport.reservedStand, parkAirport.trafficWeek};
    std::lock_guard lock(displayMutex);
    shownParkAirport = std::move(display);
}

namespace {

bool inSight(double distanceNm)
{
    return distanceNm <= AIRPORT_RANGE.value && g_userAircraft.altitudeAboveGround <= AIRPORT_HEIGHT.value;
}

void startParkingCalculation(bool showProgress)
{
    gf_disableParkingControls();
    gf_startCallsignCollection();
    if (showProgress)
        mainWindow.showStatus("Calculating static parked aircraft ...", false);
}

void chooseOnTheGround(LatLon position, bool showProgress)
{
    const std::optional<Airport> closest = gf_closestAirport(position);
    if (!closest) {
        mainWindow.showStatus("User aircraft on the ground, no airport in sight", true);
        return;
    }
    if (!gf_parkingFileAvailable(closest->icao)) {
        mainWindow.showStatus(fmt::format("User aircraft on the ground at {}, no airport file found", closest->icao),
                              true);
        return;
    }
    gf_logText(fmt::format("User aircraft on the ground at {}", closest->icao));
    gf_setParkAirport(closest->icao);
    parkAirport.newParkAirport = true;
    startParkingCalculation(showProgress);
}

void chooseParkAirport(LatLon position, bool showProgress)
{
    if (g_userOnGround) {
        chooseOnTheGround(position, showProgress);
        return;
    }
    const std::optional<ParkAirportEntry> first = gf_firstParkAirport();
    if (!first)
        return;
    const double distance = gf_distanceNm(position, first->position);
    if (!inSight(distance) || !gf_setParkAirport(first->icao))
        return;
    mainWindow.showStatus(fmt::format("{} in sight at {:.1F} nm", first->icao, distance), true);
    parkAirport.newParkAirport = true;
    startParkingCalculation(false);
}

void checkParkAirportInSight(LatLon position)
{
    if (g_userOnGround)
        return;
    const double distance = gf_distanceNm(position, parkAirport.airport.position());
    if (inSight(distance)) {
        const std::optional<ParkAirportEntry> first = gf_firstParkAirport();
        if (!first || first->icao == parkAirport.airport.icao || first->distanceNm > AIRPORT_RANGE.value ||
            distance < first->distanceNm)
            return;
        gf_logText(fmt::format("\n{} {} is in sight ({:.1F} nm), parked aircraft at {} will be removed first",
                               gf_trafficTimeText(), first->icao, first->distanceNm,
                               parkAirport.airport.displayName()));
    } else {
        gf_logText(fmt::format("\n{} {} is out of sight ({:.1F} nm), parked aircraft will be removed",
                               gf_trafficTimeText(), parkAirport.airport.displayName(), distance));
    }
    gf_leaveParkAirport();
}

// Soft learning only where the learned data is still thin.
void applyLearningRule(const QualityFactors& factors)
{
    if (factors.real < 45 || parkAirport.stands.size() < 20) {
        parkAirport.softLearningAllowed = true;
        LEARN_SOFT.enable();
        return;
    }
    parkAirport.softLearningAllowed = false;
    if (!LEARN_SOFT.value)
        return;
    LEARN_SOFT.value = false;
    LEARN_SOFT.setCheckMark();
    LEARN_SOFT.enable(false);
    parkChangesPending = true;
}

void takeReservedStand()
{
    const std::optional<ParkAirportEntry> first = gf_firstParkAirport();
    if (!first || first->icao != parkAirport.airport.icao || first->reservedStand.empty()) {
        parkAirport.reservedStand.clear();
        return;
    }
    parkAirport.reservedStandFound = gf_findStand(first->reservedStand) != parkAirport.stands.end();
    parkAirport.reservedStand = parkAirport.reservedStandFound ? first->reservedStand : std::string();
    mainWindow.reservedStandTaken = parkAirport.reservedStandFound;
    mainWindow.invalidate(parkingBand);
}

// The park airport's stands; the empty text on success, else the reason.
std::string loadParkAirportStands()
{
    lf_clearStandTable();
    const std::string path = gf_locateParkingFile(parkAirport.airport.icao);
    if (path.empty())
        return fmt::format("{} not found", parkAirport.airport.icao);
    parkAirport.fileInfo = {};
    QualityFactors factors;
    std::string error;
    try {
        error = gf_readApf(path, parkAirport.fileInfo, factors);
    } catch (const UserErrorException& e) {
        // A broken file closes the park airport like any other load error.
        error = e.what();
    }
    if (error.empty()) {
        applyLearningRule(factors);
        const LatLon airportPosition = parkAirport.airport.position();
        if (g_groundStateKnown)
            gf_registerLoadedParkAirport(parkAirport.airport.icao, airportPosition,
                                         gf_getUserStand({g_userAircraft.latitude, g_userAircraft.longitude}));
        {
            // The stands are loaded: the user's stand may be looked up on another thread.
            std::lock_guard lock(gf_standTableMutex());
            parkAirport.stands.shrink_to_fit();
        }
        takeReservedStand();
        gf_setTrafficParkAirport(airportPosition, parkAirport.altitude.load());
    }
    parkAirport.parkAirportLoaded = error.empty();
    mainWindow.parkAirportName.set(parkAirport.fileInfo.airportName);
    mainWindow.invalidate(parkingBand);
    parkAirport.standUpdateCount = 0;
    gf_publishParkAirportDisplay();
    return error;
}

// At a stand of the airport or on the way out from one; an aircraft on its way in keeps its stand.
bool usesParkAirportStand(const LiveAircraft& aircraft)
{
    switch (aircraft.movementState) {
    case MovementState::AtStand:
    case MovementState::PushingBack:
    case MovementState::PushedBack:
    case MovementState::Taxiing:
    case MovementState::TookOff:
        return true;
    default:
        return false;
    }
}

void withdrawGroundedLiveAircraft()
{
    for (LiveAircraft& aircraft : g_liveAircraft)
        if (usesParkAirportStand(aircraft)) {
            aircraft.standPosition = {};
            aircraft.standHeading = 0.0;
            aircraft.standNumber = 0;
            aircraft.standCargo = false;
        }
    gf_withdrawLiveAircraft([](LiveAircraft& aircraft) { aircraft.requestRemoval(); }, gf_cancelQueuedCreate,
                            usesParkAirportStand);
}

} // namespace

void gf_updateParkAirport(bool showProgress)
{
    if (parkingBusy && parkAirport.parkingQueue.empty()) {
        gf_enableParkingControls();
        mainWindow.clearStatus();
        gf_countParkedStatics(true);
        gf_countParkedLive(true);
    }
    if (parkAirport.newParkAirport) {
        mainWindow.clearStatus();
        parkAirport.newParkAirport = false;
        if (const std::string error = loadParkAirportStands(); error.empty()) {
            gf_computeStaticParking();
        } else {
            mainWindow.showStatus(error, true);
            gf_closeParkAirport();
        }
        return;
    }
    const LatLon position{g_userAircraft.latitude, g_userAircraft.longitude};
    if (!lf_positionIsSet(position))
        return;
    // With a destination the list keeps its order, but the first entry's distance stays true.
    const bool moved = !samePosition(position, lastRefreshPosition);
    if (moved)
        lastRefreshPosition = position;
    gf_refreshParkAirportDistances(position, moved && DESTINATION.getValue().empty());
    if (!parkAirport.airport.icao.empty())
        checkParkAirportInSight(position);
    else
        chooseParkAirport(position, showProgress);
}

bool gf_setParkAirport(const std::string& icao)
{
    const std::optional<Airport> airport = gf_findAirport(icao);
    if (!airport)
        return false;
    parkAirport.airport = *airport;
    gf_logText(fmt::format("The park airport is {}", airport->displayName()));
    // Ground traffic at the airport is wanted from now on, for the callsigns collected.
    gf_setTrafficParkAirport(airport->position(), std::nullopt);
    gf_publishParkAirportDisplay();
    return true;
}

void gf_leaveParkAirport()
{
    parkAirport.parkingQueue.clear();
    gf_removeStaticParked();
    withdrawGroundedLiveAircraft();
    gf_closeParkAirport();
    if (MAX_LIVE.value != g_userMaxLive) {
        MAX_LIVE.value = g_userMaxLive.load();
        MAX_LIVE.showValue();
        gf_enforceMaxLive();
    }
}

void gf_closeParkAirport()
{
    if (parkAirport.standsLoaded && (parkChangesPending || parkAirport.standUpdateCount > 0)) {
        gf_saveLearnedFile();
        parkAirport.standUpdateCount = 0;
    }
    parkAirport.handmade = false;
    parkAirport.standsLoaded = false;
    parkAirport.trafficWeek = 0;
    flushStaticButton.enable(false);
    parking_percentage.enable(false);
    parkAirport.airport = Airport{};
    // A reserved stand belongs to the airport it was found at.
    parkAirport.reservedStand.clear();
    parkAirport.reservedStandFound = false;
    gf_setTrafficParkAirport(std::nullopt, std::nullopt);
    // The callsigns are collected for a computation at this airport; none follows now.
    gf_takeCallsignsSeen();
    if (mainWindow.learnUpdates != 0) {
        mainWindow.learnUpdates = 0;
        mainWindow.invalidate(parkingBand);
    }
    staticRemovals.clear();
    parkAirport.parkingQueue.clear();
    lf_clearStandTable();
    parkAirport.parkAirportLoaded = false;
    mainWindow.parkAirportName.set({});
    mainWindow.parkPublisher.set({});
    mainWindow.parkFileHandmade = false;
    mainWindow.parkFileRead = false;
    mainWindow.invalidate(parkingBand);
    gf_publishParkAirportDisplay();
}

void gf_resetParkAirportState()
{
    parkAirport.airport = Airport{};
    parkAirport.fileInfo = {};
    parkAirport.fileInfo.altitude = -1;
    parkAirport.standUpdateCount = 0;
    parkAirport.newParkAirport = false;
    parkAirport.parkAirportLoaded = false;
    parkAirport.softLearningAllowed = false;
    parkAirport.reservedStand.clear();
    parkAirport.reservedStandFound = false;
    staticRemovals.clear();
    parkAirport.parkingQueue.clear();
    lf_clearStandTable();
    gf_clearParkAirportList();
    lastRefreshPosition = {};
    gf_setTrafficParkAirport(std::nullopt, std::nullopt);
    gf_publishParkAirportDisplay();
}

ParkAirportDisplay gf_parkAirportDisplay()
{
    std::lock_guard lock(displayMutex);
    return shownParkAirport;
}

} // namespace apx

#include "airports/parking_services.h"

namespace apx {

bool gf_readParkAirports()
{
    return true;
}

void gf_updateParkAirport(bool) {}

bool gf_rereadParkAirports(bool, std::string&)
{
    return false;
}

ParkAirportDisplay gf_parkAirportDisplay()
{
    return {parkAirport.airport.icao, parkAirport.airport.displayName(), parkAirport.reservedStand,
            parkAirport.trafficWeek};
}

std::atomic<int32_t> offlineLearningCount{0};

std::string gf_offlineLearningFolderText()
{
    return "TBLO";
}

std::atomic<bool> parkChangesPending{false};

void gf_putParkAirportFirst(const std::string&, LatLon) {}

void gf_leaveParkAirport()
{
    parkAirport.airport = Airport{};
    parkAirport.standsLoaded = false;
}

std::optional<LatLon> gf_firstParkAirportPosition()
{
    return std::nullopt;
}

void gf_reserveUserStand(const std::string&) {}

} // namespace apx

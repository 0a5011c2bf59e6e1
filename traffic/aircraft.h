// An aircraft's identity as the livery matcher and the traffic code see it: airline, type,
// route, callsign key, registration, category, cargo flag and the matched livery title, with
// its log texts. A plain record; the traffic code adds its performance values.
#pragma once
#include "core/dbase.h"

#include <cstdint>
#include <fmt/format.h>
#include <string>
#include <string_view>

namespace apx {

struct Aircraft {
    std::string airline; // ICAO airline code; "PVT" for a private aircraft
    std::string type;    // ICAO aircraft type code
    std::string origin;
    std::string destination;
    std::string callsignKey; // ends in "*" for a statically parked aircraft
    std::string registration;
    int32_t category = Large; // set by the traffic or parking code before matching
    bool cargo = false;
    bool fsltl = false; // the matched title contains "FSLTL_"
    // A title stored in the livery index, valid for the process; empty when none matched.
    std::string_view liveryTitle;

    // "AMS->JFK", eight blanks without origin and destination.
    std::string routeText() const;
    std::string keyText() const;
    std::string nameRegTypeText() const;
    std::string nameRegRouteTypeText() const;
};

// "{:3} {:4}" of the airline and type codes of an aircraft, a livery or any record with both.
template <typename Record>
std::string gf_airlineTypeText(const Record& record)
{
    return fmt::format("{:3} {:4}", record.airline, record.type);
}

template <typename First, typename Second>
bool gf_sameAirlineAndType(const First& first, const Second& second)
{
    return first.airline == second.airline && first.type == second.type;
}

} // namespace apx

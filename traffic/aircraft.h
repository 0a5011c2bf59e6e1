// An aircraft's identity as the livery matcher and the traffic code see it: airline, type,
// route, callsigns, registration, category, cargo flag and the matched livery title, with its
// log texts, and the performance values of its category that the motion code flies by.
#pragma once
#include "core/dbase.h"

#include <cstdint>
#include <fmt/format.h>
#include <string>
#include <string_view>

namespace apx {

struct TrafficLine;

struct Aircraft {
    std::string airline; // ICAO airline code; "PVT" for a private aircraft
    std::string type;    // ICAO aircraft type code
    std::string origin;
    std::string destination;
    std::string callsignKey; // ends in "_" for a ghost, in "*" for a statically parked aircraft
    std::string callsign;    // given to the simulator at creation
    std::string secondCallsign;
    std::string registration;
    uint8_t lineFlag = 0; // the coupled-callsign search has run for the aircraft
    int32_t category = Large; // set by the traffic or parking code before matching
    bool cargo = false;
    bool fsltl = false; // the matched title contains "FSLTL_"
    double halfSpan = 0.0;       // nautical miles
    double staticCgHeight = 0.0; // feet from the reference point to the ground when parked
    double staticPitch = 0.0;    // radians, standing on the ground
    double rotationPitch = 0.0;  // radians
    double climbPitch = 0.0;     // radians
    double groundTurnRateNominal = 0.0; // radians per tick
    double groundTurnRate = 0.0;        // radians per tick, the rate in use
    double maxClimbRate = 0.0;          // feet per tick
    double taxiSpeed = 0.0;             // knots
    uint32_t hexId = 0; // live aircraft above 10000, statically parked ones 10000 or less
    int32_t flareTicks = 0;
    int32_t derotationTicks = 0;
    int32_t rotationTicks = 0;
    int32_t climbPitchTicks = 0;
    // A title stored in the livery index, valid for the process; empty when none matched.
    std::string_view liveryTitle;

    Aircraft() = default;
    // Takes the identity texts and line flag of a traffic line; the tick values and pitches
    // from the category of its type (the category itself is left to the caller).
    explicit Aircraft(TrafficLine&& line);

    // "AMS->JFK", eight blanks without origin and destination.
    std::string routeText() const;
    std::string keyText() const;
    std::string nameRegTypeText() const;
    std::string nameRegRouteTypeText() const;
    std::string noLiveryText() const;
    bool hasValidCallsign() const;
    // Takes the airline from a callsign such as DLH4AB; false, with nothing changed, otherwise.
    bool airlineFromIcaoCallsign();
    // The turn rate, climb rate and taxi speed of the aircraft's category.
    void setCategoryRates();
};

// The performance of one aircraft category; angles in radians.
struct CategoryPerformance {
    int32_t flareTicks;
    int32_t derotationTicks;
    int32_t rotationTicks;
    int32_t climbPitchTicks;
    double rotationPitch;  // nose up is negative
    double climbPitch;
    double groundTurnRate; // per tick
    double maxClimbRate;   // feet per tick
    double taxiSpeed;      // knots
    double rotationSpeed;  // knots every later sample must reach before rotation
    double bankLimit;
    double bankRateLimit;  // per tick
    double pitchRateLimit; // per tick
};

// Raises std::out_of_range for a category outside 0..5.
const CategoryPerformance& gf_categoryPerformance(int32_t category);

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

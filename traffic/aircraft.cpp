/*
 * Builds an aircraft's identity from a traffic line, supplies the motion values of its category
 * and formats its log texts. Construction uses the category of the type for tick counts and
 * pitches, while setCategoryRates uses the category member. The caller therefore has to set
 * category first and then call setCategoryRates; until then turn rate, climb rate and taxi speed
 * are zero.
 */
#include "traffic/aircraft.h"

#include "core/dbase_lookups.h"
#include "core/geometry.h"
#include "core/random.h"
#include "traffic/traffic_line.h"

#include <array>
#include <stdexcept>

namespace apx {

namespace {

constexpr double deg = degToRad;

// The row index is the category number and the columns follow the field order of
// CategoryPerformance, so neither can be reordered alone.
const std::array<CategoryPerformance, categoryCount> performanceTable{{
    {250, 250, 100, 200, -9 * deg, -15 * deg, 0.15 * deg, 0.5, 5, 90, 40 * deg, 0.035 * deg, 0.01 * deg},
    {300, 300, 200, 250, -8 * deg, -18 * deg, 0.1 * deg, 0.75, 4.5, 110, 35 * deg, 0.0275 * deg, 0.0085 * deg},
    {400, 350, 200, 300, -6 * deg, -16.5 * deg, 0.07 * deg, 0.6, 4, 140, 30 * deg, 0.02 * deg, 0.0075 * deg},
    {450, 450, 250, 400, -5 * deg, -12.5 * deg, 0.05 * deg, 0.5, 3, 150, 20 * deg, 0.015 * deg, 0.005 * deg},
    {150, 150, 100, 200, -6 * deg, -20 * deg, 0.1 * deg, 1.0, 4.5, 220, 90 * deg, 0.1 * deg, 0.03 * deg},
    {100, 100, 100, 100, -20 * deg, -30 * deg, 0.2 * deg, 0.75, 5, 0, 75 * deg, 0.06 * deg, 0.03 * deg},
}};

bool isUpperAscii(char c) { return c >= 'A' && c <= 'Z'; }
bool isDigitAscii(char c) { return c >= '0' && c <= '9'; }

} // namespace

const CategoryPerformance& gf_categoryPerformance(int32_t category)
{
    // The sign is tested first, because a negative number cast to size_t would become a huge
    // index.
    if (category < 0 || static_cast<size_t>(category) >= performanceTable.size())
        throw std::out_of_range(fmt::format("aircraft category {}", category));
    return performanceTable[static_cast<size_t>(category)];
}

Aircraft::Aircraft(TrafficLine&& line)
    : airline(std::move(line.airline)), type(std::move(line.type)), origin(std::move(line.origin)),
      destination(std::move(line.destination)), callsignKey(std::move(line.callsignKey)),
      callsign(std::move(line.callsign)), secondCallsign(std::move(line.secondCallsign)),
      registration(std::move(line.registration)), lineFlag(line.lineFlag)
{
    // Reads the member type, not line.type, whose text has already been moved out.
    halfSpan = gf_halfWingspanNm(type);
    const CategoryPerformance& performance = gf_categoryPerformance(gf_categoryOfType(type));
    flareTicks = performance.flareTicks;
    derotationTicks = performance.derotationTicks;
    rotationTicks = performance.rotationTicks;
    climbPitchTicks = performance.climbPitchTicks;
    rotationPitch = gf_randomizePercent(performance.rotationPitch, 2.5);
    climbPitch = gf_randomizePercent(performance.climbPitch, 5);
}

void Aircraft::setCategoryRates()
{
    const CategoryPerformance& performance = gf_categoryPerformance(category);
    // The nominal rate keeps the category's value when the rate in use is changed.
    groundTurnRateNominal = performance.groundTurnRate;
    groundTurnRate = performance.groundTurnRate;
    maxClimbRate = performance.maxClimbRate;
    taxiSpeed = performance.taxiSpeed;
}

std::string Aircraft::routeText() const
{
    if (origin.empty() && destination.empty())
        return std::string(8, ' ');
    // Codes are padded to three characters, so a missing destination gives "AMS->" and three
    // blanks, as wide as a full route. Longer codes are not cut.
    return fmt::format("{:3}->{:3}", origin, destination);
}

std::string Aircraft::keyText() const { return fmt::format("{:8}", callsignKey); }

std::string Aircraft::nameRegTypeText() const
{
    return fmt::format("{} {} {}", keyText(), registration, gf_airlineTypeText(*this));
}

std::string Aircraft::nameRegRouteTypeText() const
{
    // Registration is padded to eight here, unlike in nameRegTypeText, so that the route column
    // lines up.
    return fmt::format("{} {:8} {} {}", keyText(), registration, routeText(), gf_airlineTypeText(*this));
}

std::string Aircraft::noLiveryText() const { return fmt::format("{} {}", gf_airlineTypeText(*this), registration); }

bool Aircraft::hasValidCallsign() const
{
    return !callsignKey.empty() && callsignKey != "@@@@@@@@" && callsignKey.size() <= 8;
}

bool Aircraft::airlineFromIcaoCallsign()
{
    const std::string& key = callsignKey;
    // The length test comes first and guards the access to key[3]. "ABC12" yields "ABC"; "ABCD1"
    // and "N123" are refused.
    if (key.size() <= 3 || !isUpperAscii(key[0]) || !isUpperAscii(key[1]) || !isUpperAscii(key[2]) ||
        !isDigitAscii(key[3]))
        return false;
    airline = key.substr(0, 3);
    return true;
}

} // namespace apx

/*
 * Finds a livery title by trying ever looser matches: the registration, then airline with type,
 * then similar types, then for some categories the type alone. The helpers share the aircraft's
 * liveryTitle as their result, and a non-empty title means success, so the ladder has to start
 * with an empty one. Live and parked aircraft climb the same ladder; a null stand marks the live
 * ones. The candidates come from liveryIndex, and titles the simulator refused are passed over at
 * each step.
 */
#include "liveries/livery_matching.h"

#include "airports/parking_services.h"
#include "core/dbase_lookups.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/random.h"
#include "liveries/livery_index.h"
#include "liveries/matching_outcomes.h"
#include "liveries/similar_models.h"
#include "traffic/aircraft.h"

#include <algorithm>
#include <fmt/format.h>

namespace apx {

namespace {

// Key in the airline tables under which a type is looked up when the aircraft's own airline gives
// nothing or is the private one.
const std::string genericAirline = "ZZZ";
const std::string privateAirline = "PVT";
// Random draws made before the filtered copy is built; a hit within them saves copying the
// candidates.
constexpr int picksBeforeFiltering = 5;

// A special title is shown only for its own registrations; a rejected one the simulator refused.
bool lf_mayPick(std::string_view title)
{
    // Applies to the airline and type steps only. lf_matchRegistration asks for rejected titles
    // alone, so a special title still reaches the aircraft whose registration it belongs to.
    const auto& special = liveryIndex.specialTitles;
    return (special.empty() || !special.contains(title)) && !gf_isRejectedTitle(title);
}

// The candidates must not be empty, since the first draw indexes them unchecked. With 2 allowed
// titles among 10, five even draws all miss in about a third of the cases (0.8 to the fifth is
// 0.33), so the slower path below is needed.
void lf_pickLivery(Aircraft& aircraft, const TitleViews& candidates)
{
    const auto count = static_cast<int64_t>(candidates.size());
    for (int pick = 0; pick < picksBeforeFiltering; ++pick) {
        const std::string_view title = candidates[gf_randomIndex(count)];
        if (lf_mayPick(title)) {
            aircraft.liveryTitle = title;
            return;
        }
    }
    // Five misses do not prove that nothing fits. The filtered copy settles it: one draw from it
    // is enough, and an empty copy leaves an empty title, which callers read as no match.
    TitleViews allowed;
    std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(allowed), lf_mayPick);
    aircraft.liveryTitle =
        allowed.empty() ? std::string_view() : allowed[gf_randomIndex(static_cast<int64_t>(allowed.size()))];
}

bool lf_matchRegistration(Aircraft& aircraft)
{
    if (aircraft.registration.empty())
        return false;
    // Spellings are tried in the order given, and a rejected title does not end the search: a
    // later spelling may lead to another livery.
    for (const std::string& spelling : gf_registrationSpellings(aircraft.registration)) {
        const auto found = liveryIndex.regcodeTitles.find(spelling);
        if (found != liveryIndex.regcodeTitles.end() && !gf_isRejectedTitle(found->second)) {
            aircraft.liveryTitle = found->second;
            return true;
        }
    }
    return false;
}

// Null when the airline or the type has no entry. The pointer leads into liveryIndex and holds
// only while that table stays unchanged.
const TitleViews* lf_airlineTypeTitles(bool cargo, const std::string& airline, const std::string& type)
{
    const auto& table = liveryIndex.airlineTypeTitles[cargo];
    const auto types = table.find(airline);
    if (types == table.end())
        return nullptr;
    const auto titles = types->second.find(type);
    return titles == types->second.end() ? nullptr : &titles->second;
}

// A cargo aircraft takes a pax livery of its airline and type when no cargo livery fits.
bool lf_matchAirlineType(Aircraft& aircraft, const std::string& airline, const std::string& type)
{
    if (const TitleViews* titles = lf_airlineTypeTitles(aircraft.cargo, airline, type))
        lf_pickLivery(aircraft, *titles);
    // Tests the title, not the pointer, so the pax table is also tried when a cargo list exists
    // but each of its titles is refused.
    if (aircraft.liveryTitle.empty() && aircraft.cargo)
        if (const TitleViews* titles = lf_airlineTypeTitles(false, airline, type))
            lf_pickLivery(aircraft, *titles);
    return !aircraft.liveryTitle.empty();
}

// Unlike lf_matchAirlineType, a cargo aircraft gets no pax livery here.
bool lf_matchType(Aircraft& aircraft, const std::string& type)
{
    const auto& table = liveryIndex.typeTitles[aircraft.cargo];
    if (const auto titles = table.find(type); titles != table.end())
        lf_pickLivery(aircraft, titles->second);
    return !aircraft.liveryTitle.empty();
}

bool lf_fallsBackOnAnyAirline(int32_t category)
{
    return category == Light || category == Buzjets || category == Rotorcraft;
}

// The step that gave the title; 0 when none did. A parked aircraft comes with its stand.
int32_t lf_climbLadder(Aircraft& aircraft, const Stand* stand)
{
    // Depth 1 ends after the registration and 2 after airline with exact type; 4 opens the generic
    // airline to every category. Other values run on through the similar types.
    const int32_t depth = MATCHING_DEPTH.value;
    if (lf_matchRegistration(aircraft))
        return 1;
    // Has to come before the airline steps, which choose their table by this flag. An aircraft
    // matched by registration keeps the flag it had.
    if (stand)
        aircraft.cargo = stand->cargo;
    if (depth == 1)
        return 0;
    if (aircraft.airline == privateAirline && lf_matchAirlineType(aircraft, genericAirline, aircraft.type))
        return 4;
    // A live aircraft without airline code never tries an airline, not even its registration's.
    const bool byAirline = stand || !aircraft.airline.empty();
    // The registration's airline is asked for only when an operator is known for it; otherwise its
    // steps are skipped.
    const bool byOperator = byAirline && !gf_operatorOfRegistration(aircraft.registration).empty();
    const std::string registrationAirline = byOperator ? gf_airlineOfRegistration(aircraft.registration) : "";
    if (byAirline && lf_matchAirlineType(aircraft, aircraft.airline, aircraft.type))
        return 2;
    if (byOperator && lf_matchAirlineType(aircraft, registrationAirline, aircraft.type))
        return 2;
    if (depth == 2)
        return 0;
    // The aircraft's own airline goes through all similar models before the registration's airline
    // gets a turn.
    if (byAirline)
        for (const std::string& similar : gf_similarModelsForAirline(aircraft))
            if (lf_matchAirlineType(aircraft, aircraft.airline, similar))
                return 3;
    if (byOperator)
        for (const std::string& similar : gf_similarModelsForAirline(aircraft))
            if (lf_matchAirlineType(aircraft, registrationAirline, similar))
                return 3;
    if (depth == 4 && lf_matchAirlineType(aircraft, genericAirline, aircraft.type))
        return 4;
    if (!lf_fallsBackOnAnyAirline(aircraft.category))
        return 0;
    // A private aircraft already failed with this same airline and type near the top, so it goes
    // straight on to the type alone.
    if (aircraft.airline != privateAirline && lf_matchAirlineType(aircraft, genericAirline, aircraft.type))
        return 4;
    if (lf_matchType(aircraft, aircraft.type))
        return 5;
    for (const std::string& similar : gf_similarModels(aircraft.type))
        if (lf_matchType(aircraft, similar))
            return 6;
    return 0;
}

// The step is a character: a digit for a rung of the ladder, or 's' for a parked aircraft that
// kept its title.
void lf_logMatch(const Aircraft& aircraft, char step)
{
    if (LOG.value)
        gf_logText(fmt::format("          {} ={}= {}", aircraft.nameRegRouteTypeText(), step, aircraft.liveryTitle));
}

} // namespace

void gf_matchLiveLivery(Aircraft& aircraft)
{
    const int32_t step = lf_climbLadder(aircraft, nullptr);
    if (step == 0)
        return;
    // Step 3 is counted at index 2 and logged as '3'. Relaxed order is enough because the counter
    // publishes no other data.
    matchStepCounts[step - 1].fetch_add(1, std::memory_order_relaxed);
    lf_logMatch(aircraft, static_cast<char>('0' + step));
    aircraft.fsltl = aircraft.liveryTitle.find("FSLTL_") != std::string_view::npos;
}

bool gf_matchStaticLivery(Aircraft& aircraft, const Stand& stand)
{
    // A title the aircraft already carries is kept unless the simulator refused it. The ladder is
    // then skipped, so the stand's cargo flag is set here.
    if (!aircraft.liveryTitle.empty() && !gf_isRejectedTitle(aircraft.liveryTitle)) {
        aircraft.cargo = stand.cargo;
        lf_logMatch(aircraft, 's');
        return true;
    }
    // A refused title left in place would make the next lookup report success without having found
    // anything.
    aircraft.liveryTitle = {};
    const int32_t step = lf_climbLadder(aircraft, &stand);
    if (step == 0) {
        if (LOG.value)
            gf_logText(fmt::format("{:8}: {} no livery match ...", stand.id, aircraft.nameRegTypeText()));
        return false;
    }
    lf_logMatch(aircraft, static_cast<char>('0' + step));
    return true;
}

} // namespace apx

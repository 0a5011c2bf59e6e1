/*
 * Answers questions about types, airlines and registrations from the global tables without
 * changing them. Type lookups fall back step by step, from an exact wingspan to the figure for the
 * type's category, with Light as the last resort. The three registration getters share one search
 * that also tries spellings with a dash put in.
 */
#include "core/dbase_lookups.h"

#include <array>
#include <iterator>
#include <stdexcept>

namespace apx {

namespace {

// "DAIAB" may stand for "DA-IAB" or "D-AIAB".
bool lf_mayLackItsDash(const std::string& registration)
{
    // United States registrations start with N and carry no dash.
    return registration.size() > 4 && registration[0] != 'N' && registration.find('-') == std::string::npos;
}

} // namespace

std::optional<DbaseRegistration> gf_firstKnownSpelling(const std::string& registration)
{
    // Stays empty for an empty registration, or for an unknown one that cannot be missing a dash.
    std::optional<DbaseRegistration> found;
    // The registration is its own first spelling; the others are made only when it is unknown.
    if (registration.empty() || gf_findRegistration(found, registration) || !lf_mayLackItsDash(registration))
        return found;
    const std::vector<std::string> spellings = gf_registrationSpellings(registration);
    // Starts at the second spelling because the first has just been looked up. DA-IAB is tried
    // before D-AIAB, and the first hit wins.
    for (auto spelling = std::next(spellings.begin()); spelling != spellings.end(); ++spelling)
        if (gf_findRegistration(found, *spelling))
            break;
    return found;
}

AircraftCategory gf_categoryOfType(const std::string& type)
{
    // The order decides for a type listed in several tables: one in both the large and heavy
    // tables counts as Large.
    if (dbase.dbLargeTypes.contains(type))
        return Large;
    if (dbase.dbHeavyTypes.contains(type))
        return Heavy;
    if (dbase.dbBuzjetTypes.contains(type))
        return Buzjets;
    if (dbase.dbRotorcraftTypes.contains(type))
        return Rotorcraft;
    if (dbase.dbHighPerformanceTypes.contains(type))
        return HighPerf;
    return Light;
}

bool gf_isKnownType(const std::string& type)
{
    return !type.empty() && dbase.dbKnownTypes.contains(type);
}

bool gf_isKnownAirline(const std::string& airline)
{
    return !airline.empty() && dbase.dbIcaoAirlines.contains(airline);
}

double gf_halfWingspanNm(const std::string& type)
{
    const auto entry = dbase.dbHalfWingspans.find(type);
    if (entry != dbase.dbHalfWingspans.end())
        return entry->second;
    // Reading the database sets these to the average of the category's listed types, so an
    // unlisted large type gets the mean of the large ones.
    return dbase.dbCategoryHalfWingspans[gf_categoryOfType(type)];
}

std::string_view gf_categoryName(int32_t category)
{
    // Must follow the order of AircraftCategory, whose values index it: 3 is Heavy.
    static constexpr std::array<std::string_view, categoryCount> names{"Light", "Buzjets",  "Large",
                                                                       "Heavy", "HighPerf", "Rotorcraft"};
    // The index operator checks nothing itself, so a bad value has to be stopped here.
    if (category < 0 || static_cast<size_t>(category) >= names.size())
        throw std::out_of_range("category out of range");
    return names[category];
}

std::vector<std::string> gf_registrationSpellings(const std::string& registration)
{
    std::vector<std::string> spellings{registration};
    if (lf_mayLackItsDash(registration)) {
        spellings.push_back(registration.substr(0, 2) + "-" + registration.substr(2));
        spellings.push_back(registration.substr(0, 1) + "-" + registration.substr(1));
    }
    return spellings;
}

bool gf_findRegistration(std::optional<DbaseRegistration>& found, const std::string& spelling)
{
    const auto entry = dbase.dbRegistrations.find(spelling);
    if (entry == dbase.dbRegistrations.end())
        return false;
    found = entry->second;
    return true;
}

std::string gf_airlineOfRegistration(const std::string& registration)
{
    // An entry may exist with no airline code, so an empty result does not prove the registration
    // unknown; the same holds for the two getters below.
    const auto found = gf_firstKnownSpelling(registration);
    return found ? found->airline : std::string();
}

std::string gf_typeOfRegistration(const std::string& registration)
{
    const auto found = gf_firstKnownSpelling(registration);
    return found ? found->type : std::string();
}

std::string gf_operatorOfRegistration(const std::string& registration)
{
    const auto found = gf_firstKnownSpelling(registration);
    return found ? found->operatorCode : std::string();
}

} // namespace apx

// What the program asks of the reference database. Lookups read the tables
// only; before the database is read they find nothing (every type Light and
// unknown, every half wingspan 0) and never raise, except gf_categoryName.
#pragma once
#include "core/dbase.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace apx {

AircraftCategory gf_categoryOfType(const std::string& type);
bool gf_isKnownType(const std::string& type);
bool gf_isKnownAirline(const std::string& airline);
double gf_halfWingspanNm(const std::string& type);
// Raises std::out_of_range outside 0..5.
std::string_view gf_categoryName(int32_t category);

// The registration as given, then (longer than 4, no "N" first, no "-") with a
// dash after two characters and with a dash after one.
std::vector<std::string> gf_registrationSpellings(const std::string& registration);
// Fills found and gives true when the spelling is in the table; leaves found
// as it was otherwise.
bool gf_findRegistration(std::optional<DbaseRegistration>& found, const std::string& spelling);
// The entry of the first spelling the table knows; none when no spelling is known.
std::optional<DbaseRegistration> gf_firstKnownSpelling(const std::string& registration);
// The codes of the first spelling the table knows; empty when none is known.
std::string gf_airlineOfRegistration(const std::string& registration);
std::string gf_typeOfRegistration(const std::string& registration);
std::string gf_operatorOfRegistration(const std::string& registration);

} // namespace apx

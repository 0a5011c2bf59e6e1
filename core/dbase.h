// The reference database: aircraft types and their categories, similar types,
// airlines, cargo operators, wingspans, scenery publishers with their airports
// and real registrations. Read once per process at start-up and read-only
// afterwards, so any thread may read the tables without a lock.
#pragma once
#include "core/registration_table.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace apx {

// The index of every per-category table.
enum AircraftCategory : int32_t {
    Light = 0,
    Buzjets = 1,
    Large = 2,
    Heavy = 3,
    HighPerf = 4,
    Rotorcraft = 5,
};
inline constexpr size_t categoryCount = 6;

// One scenery publisher and its airport entries (an ICAO code directly
// followed by the number of its stands, such as KSEA152).
struct ThirdPartyAirports {
    std::string publisher;
    std::vector<std::string> airports;
};

struct Dbase {
    std::set<std::string> dbKnownTypes;
    std::set<std::string> dbHighPerformanceTypes;
    std::set<std::string> dbHeavyTypes;
    std::set<std::string> dbLargeTypes;
    std::set<std::string> dbBuzjetTypes;
    std::set<std::string> dbRotorcraftTypes;
    std::set<std::string> dbCargoTypes;
    // Each group sorted, groups in file order.
    std::vector<std::vector<std::string>> dbSimilarTypeGroups;
    std::set<std::string> dbIcaoAirlines;
    std::set<std::string> dbCargoOperators;
    // The names under which one publisher is known, its own name first.
    std::vector<std::vector<std::string>> dbPublisherGroups;
    // Half wingspans in nautical miles.
    std::map<std::string, double> dbHalfWingspans;
    double dbMaxHalfWingspan = 0;
    std::array<double, categoryCount> dbCategoryHalfWingspans{};
    // Airports whose parking file the server keeps in its archive's ORBX folder.
    std::set<std::string> dbSimAddonAirports;
    std::vector<ThirdPartyAirports> dbThirdPartyAirports;
    RegistrationTable dbRegistrations;
};

extern Dbase dbase;

// Downloads the database into input/temp2.xml, reads it and deletes the file.
// Raises SysErrorException 23 when the download fails; otherwise as below.
bool gf_readDbase();
// Reads a database file into the tables and deletes it. Raises
// UserErrorException 60 (not XML, the file stays) or 61 (a required section
// empty), SysErrorException 299 or 288 (publishers, wingspans), and the errors
// of the unscramblers.
bool gf_readDbaseFile(const std::filesystem::path& path);

} // namespace apx

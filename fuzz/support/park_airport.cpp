#include "fuzz/support/park_airport.h"

#include "airports/park_airport_load.h"
#include "airports/quality_factor.h"
#include "airports/stand_table.h"

#include <exception>

namespace apx::fuzz {

void loadParkAirport(const std::string& path)
{
    parkAirport.airport.icao = "EGLL";
    QualityFactors factors;
    try {
        static_cast<void>(gf_readApf(path, parkAirport.fileInfo, factors));
    } catch (const std::exception&) {
        // the park step reports these and goes on without the airport
    }
    lf_clearStandTable();
    parkAirport.fileInfo = {};
}

} // namespace apx::fuzz

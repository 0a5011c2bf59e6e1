// The user's airports/my_park_airports.txt, read against the sample's airport list.
#include "airports/airport_list.h"
#include "airports/park_airport_list.h"
#include "airports/parking_file_location.h"
#include "fuzz/support/fuzz_files.h"

#include <filesystem>

using namespace apx;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::copySampleFile("work/input/airports_p3d.xml", gf_airportListPath());
    gf_readAirportList();
    // The start-up makes the folder whose airports join the list.
    std::filesystem::create_directories(myThirdpartyFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::writeInput(parkAirportsFile, data, size);
    gf_readParkAirports();
    gf_clearParkAirportList();
    return 0;
}

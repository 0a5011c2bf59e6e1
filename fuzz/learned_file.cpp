// A learned airport file (airports/learned/EGLL.xml) applied over the sample's parking file of
// EGLL when the park airport loads.
#include "fuzz/support/fuzz_files.h"
#include "fuzz/support/park_airport.h"

using namespace apx;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::copySampleFile("server/P3D/archive/stock/EGLL.xml", "airports/EGLL.xml");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::writeInput("airports/learned/EGLL.xml", data, size);
    fuzz::loadParkAirport("airports/EGLL.xml");
    return 0;
}

// An airport parking file (airports/EGLL.xml, without a learned file) loaded for the park
// airport.
#include "fuzz/support/fuzz_files.h"
#include "fuzz/support/park_airport.h"

using namespace apx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::workFolder();
    fuzz::writeInput("airports/EGLL.xml", data, size);
    fuzz::loadParkAirport("airports/EGLL.xml");
    return 0;
}

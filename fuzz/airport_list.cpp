// The airport list input/airports_p3d.xml, read as at start-up.
#include "airports/airport_list.h"
#include "core/data_folders.h"
#include "core/errors.h"
#include "fuzz/support/fuzz_files.h"

using namespace apx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::writeInput(gf_airportListPath(), data, size);
    try {
        gf_readAirportList();
    } catch (const UserErrorException&) {
        // error 88 ends the start-up
    }
    gf_forgetAirportList();
    return 0;
}

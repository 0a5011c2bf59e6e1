// A redirect file (airports/my_thirdparty/EGLL.txt or airports/my_ORBX/EGLL.txt, the first
// byte chooses) naming the parking file of EGLL, followed to the file it names.
#include "airports/parking_file_location.h"
#include "fuzz/support/fuzz_files.h"
#include "fuzz/support/park_airport.h"

#include <filesystem>

using namespace apx;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A file for a redirect to name.
    fuzz::copySampleFile("server/P3D/archive/stock/EGLL.xml", "airports/archive/thirdparty/Sample/EGLL.xml");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::filesystem::path folder = data[0] % 2 ? myOrbxFolder : myThirdpartyFolder;
    const std::filesystem::path redirect = folder / gf_redirectFileName("EGLL");
    fuzz::writeInput(redirect, data + 1, size - 1);
    const std::string path = gf_locateParkingFile("EGLL");
    if (!path.empty())
        fuzz::loadParkAirport(path);
    std::filesystem::remove(redirect);
    return 0;
}

// A BGL scenery file through the add-on airport scan's task: its airport records decoded into
// generated parking files or redirects to a publisher's archived files.
#include "airports/addon_airport_scan.h"
#include "airports/bgl_to_parking.h"
#include "core/dbase.h"
#include "core/task_limiter.h"
#include "fuzz/support/fuzz_files.h"

#include <exception>
#include <filesystem>

using namespace apx;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::workFolder();
    dbase.dbPublisherGroups = {{"My Scenery", "MYS"}, {"Heathrow Sample"}};
    dbase.dbThirdPartyAirports = {{"Heathrow Sample", {"EGLL40"}}, {"My Scenery", {"EDDM2"}}};
    dbase.dbSimAddonAirports = {"LOWI"};
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::filesystem::path file = "drives/d/Addons/Heathrow Sample/scenery/EGLL.bgl";
    fuzz::writeInput(file, data, size);
    // The task gives back the slot its starter counted.
    taskLimiter.count = 1;
    try {
        lf_toParkingPositions(file);
    } catch (const std::exception&) {
        // the scan logs a task's exception and goes on with the next file
    }
    gf_clearScanMessages();
    // Each input's airports make files of their own names.
    std::filesystem::remove_all("airports");
    return 0;
}

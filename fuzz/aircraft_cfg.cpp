// An aircraft.cfg (or sim.cfg) of an AI aircraft folder through the livery scan's task, once as
// an ordinary folder and once as an IVAO model set's folder.
#include "core/task_limiter.h"
#include "fuzz/support/fuzz_files.h"
#include "fuzz/support/known_codes.h"
#include "liveries/aircraft_cfg_reader.h"
#include "liveries/code_fixes.h"
#include "liveries/ivao_reader.h"
#include "liveries/scan_reports.h"

#include <exception>
#include <utility>

namespace fs = std::filesystem;
using namespace apx;

namespace {

// Both folders with the texture and model folders that sample liveries name.
void makeFolders(const fs::path& folder)
{
    for (const char* sub : {"model", "texture.KLM", "texture.AAL", "texture.RYR", "texture.DLH"})
        fs::create_directories(folder / sub);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const fs::path& work = fuzz::workFolder();
    makeFolders(work / "SimObjects/Airplanes/AI_B738");
    makeFolders(work / "SimObjects/Airplanes/IVAO_MTL/IVAO_B738w");
    fuzz::useKnownCodes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fs::path plain = "SimObjects/Airplanes/AI_B738/aircraft.cfg";
    const fs::path ivao = "SimObjects/Airplanes/IVAO_MTL/IVAO_B738w/aircraft.cfg";
    fuzz::writeInput(plain, data, size);
    fuzz::writeInput(ivao, data, size);
    for (const auto& [reader, path] : {std::pair(&lf_searchLiveriesinFile, plain), std::pair(&lf_searchIvaoLiveriesinFile, ivao)}) {
        // Each task gives back the slot its starter counted.
        taskLimiter.count = 1;
        try {
            static_cast<void>(reader(1, path));
        } catch (const std::exception&) {
            // the scan logs the task's exception and goes on with the next file
        }
    }
    gf_resetScanLists();
    modelFixes.clear();
    return 0;
}

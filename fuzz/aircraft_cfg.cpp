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
#include <list>
#include <string>
#include <utility>

namespace fs = std::filesystem;
using namespace apx;

namespace {

using LiveryReader = std::list<LiveryData> (*)(int32_t, const fs::path&);

// The model folder, the texture folders and the flight models that the seeds' liveries name, so
// that their sections get past the checks of what they name.
void makeFolders(const fs::path& folder)
{
    fs::create_directories(folder / "model");
    for (const char* texture : {"AAL", "KLM", "Generic", "DAL", "BAW", "UAL", "PVT", "RYR", "EZY", "DLH", "KLC"})
        fs::create_directories(folder / (std::string("texture.") + texture));
    for (const char* sim : {"B738", "B77W", "B744", "A388", "A321", "A319", "A320", "E190", "C172", "B350"})
        fuzz::writeText(folder / (std::string(sim) + ".air"), "");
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
    const std::pair<LiveryReader, fs::path> tasks[] = {{&lf_searchLiveriesinFile, plain},
                                                       {&lf_searchIvaoLiveriesinFile, ivao}};
    for (const auto& [reader, path] : tasks) {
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

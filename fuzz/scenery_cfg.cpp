// The simulator's scenery.cfg and scenery_add-ons.xml (the input as both), read for the add-on
// airport scan's folders.
#include "airports/scenery_sources.h"
#include "fuzz/support/fuzz_files.h"

#include <string>
#include <vector>

using namespace apx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto folder = fuzz::workFolder() / "programdata/Lockheed Martin/Prepar3D v5";
    fuzz::writeInput(folder / "scenery.cfg", data, size);
    fuzz::writeInput(folder / "scenery_add-ons.xml", data, size);
    std::vector<std::string> folders;
    lf_readSceneryCfg(folders);
    lf_readSceneryAddonsXml(folders);
    return 0;
}

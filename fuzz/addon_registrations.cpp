// The simulator's add-on registrations: the input as the user's add-ons.cfg, the machine's
// simobjects.cfg and a package's add-on.xml, each read for the folders it registers.
#include "fuzz/support/fuzz_files.h"
#include "liveries/addon_packages.h"

#include <string>
#include <vector>

using namespace apx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto& work = fuzz::workFolder();
    fuzz::writeInput(work / "config/Lockheed Martin/Prepar3D v5/add-ons.cfg", data, size);
    fuzz::writeInput(work / "programdata/Lockheed Martin/Prepar3D v5/simobjects.cfg", data, size);
    fuzz::writeInput(work / "package/add-on.xml", data, size);
    std::vector<std::string> folders;
    lf_readAddOnsCfg(folders);
    lf_readSimObjectsCfg(folders);
    lf_readAddOnXml((work / "package").string(), folders);
    return 0;
}

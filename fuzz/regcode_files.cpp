// The registration-code files: the input as the AIG data (input/temp.xml) and as a user's code
// file in input/my_regcodes, each read for its don't-use titles and for the codes of the
// installed titles.
#include "fuzz/support/fuzz_files.h"
#include "liveries/aig_regcodes.h"
#include "liveries/dont_use_titles.h"
#include "liveries/livery_index.h"
#include "liveries/regcode_services.h"
#include "liveries/user_regcodes.h"

#include <string>
#include <vector>

using namespace apx;

namespace {

// Titles of the sample liveries, as an index build leaves them.
const std::vector<std::string>& installedTitles()
{
    static const std::vector<std::string> titles = {
        "Apronix A319 British Airways", "Apronix A319 easyJet", "Apronix A320 Lufthansa", "Apronix A321 Delta",
        "Apronix A321 Lufthansa K\xc3\xb6ln", "Apronix B738 Ryanair", "Apronix B744 Lufthansa Cargo",
        "Apronix CRJ9 Lufthansa CityLine", "Lone title line"};
    return titles;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::workFolder();
    std::filesystem::create_directories(gf_myRegcodesFolder());
    for (const std::string& title : installedTitles())
        liveryIndex.titles.insert(title);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::writeInput(gf_aigRegcodesFile(), data, size);
    fuzz::writeInput(gf_myRegcodesFolder() / "mine.txt", data, size);
    gf_readAigDontUseTitles(gf_aigRegcodesFile());
    gf_readMyDontUseTitles();
    gf_readAigRegcodes(gf_aigRegcodesFile());
    gf_readMyRegcodeFiles();
    dontUseTitles.clear();
    liveryIndex.regcodeTitles.clear();
    liveryIndex.specialTitles.clear();
    offlineRegcodeLines.clear();
    return 0;
}

// The sample data together: the sample simulator tree read with the sample server's
// AIG-regcodes.zip and the sample user file, as the scan and the index build use them.
#include "core/download.h"
#include "core/text_helpers.h"
#include "liveries/aircraft_cfg_reader.h"
#include "liveries/code_fixes.h"
#include "liveries/dont_use_titles.h"
#include "liveries/ivao_reader.h"
#include "liveries/livery_index.h"
#include "liveries/regcode_services.h"
#include "tests/liveries/regcode_fixture.h"

#include <algorithm>
#include <gmock/gmock.h>

namespace fs = std::filesystem;
using namespace apx;
using namespace apx::test;
using ::testing::ElementsAre;

namespace {

const fs::path sample = fs::path(APX_SOURCE_DIR) / "sample";

// Every aircraft configuration file of the sample tree, in path order.
std::vector<LiveryData> readSampleTree()
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(sample / "sim")) {
        // The packages of the scan's priority and inactive-entry cases repeat titles of the others.
        const std::string path = entry.path().string();
        if (path.find("/Addons/AI Packages/") != std::string::npos || path.find("/Addons/Inactive AI/") != std::string::npos)
            continue;
        const std::string stem = entry.path().stem().string();
        if (entry.is_regular_file() && gf_equalsUpperCase(".CFG", entry.path().extension().string()) &&
            (gf_equalsUpperCase("AIRCRAFT", stem) || gf_equalsUpperCase("SIM", stem)))
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<LiveryData> liveries;
    for (const fs::path& file : files) {
        const bool ivao = file.string().find("IVAO_MTL") != std::string::npos;
        const std::list<LiveryData> found = ivao ? lf_searchIvaoLiveriesinFile(1, file) : lf_searchLiveriesinFile(1, file);
        liveries.insert(liveries.end(), found.begin(), found.end());
    }
    return liveries;
}

} // namespace

TEST_F(RegcodeTest, SampleDataTiesItsCodesToTheSampleLiveries)
{
    useKnownCodes({"A319", "A320", "A321", "A388", "AT76", "B350", "B738", "B739", "B744", "B77W", "C172", "CRJ9",
                   "DH8D", "E190"},
                  {"AAL", "AFR", "BAW", "DAL", "DLH", "EZY", "KLM", "RYR", "UAL", "PVT", "ZZZ"});
    fs::copy_file(sample / "work/input/fixes.xml", "input/fixes.xml");
    gf_readFixes();
    fs::copy(sample / "work/input/my_regcodes", "input/my_regcodes");
    fs::copy_file(fs::read_symlink("/proc/self/exe").parent_path() / "sample/server/AIG-regcodes.zip",
                  server / "AIG-regcodes.zip");

    // before the scan: the don't-use titles of both sources
    ASSERT_TRUE(gf_downloadAigRegcodes(gf_aigRegcodesFile()));
    gf_readAigDontUseTitles(gf_aigRegcodesFile());
    fs::remove(gf_aigRegcodesFile());
    gf_readMyDontUseTitles();
    EXPECT_THAT(std::vector<std::string>(dontUseTitles.begin(), dontUseTitles.end()),
                ElementsAre("Apronix A320 easyJet Old Colours"));

    registerCodes(readSampleTree());

    EXPECT_THAT(fileLines("output/info/OfflineRegcodes.txt"),
                ElementsAre("14 new regcodes added from on-line AIG-regcodes data, 1 regcode replaced, "
                            "1 regcode defined as special",
                            "Processing files in input/my_regcodes",
                            "   regcode G-EUPC for \"Apronix A319 British Airways\", instead of the same for "
                            "\"Apronix A319 easyJet\"",
                            "input/my_regcodes/my_regcodes.txt: 7 new regcodes added, 1 regcode replaced, "
                            "2 regcodes defined as special"));
    EXPECT_FALSE(fs::exists("output/errors/InlineRegcodes.txt"));
    EXPECT_EQ(liveryIndex.regcodeTitles.size(), 39u);
    EXPECT_EQ(titleOf("G-EZAA"), "Apronix A319 easyJet");      // in-line, confirmed by AIG
    EXPECT_EQ(titleOf("PH-BXA"), "B738 KLM Royal Dutch Airlines IVAO"); // AIG over in-line
    EXPECT_EQ(titleOf("D-AIZA"), "Apronix A320 Lufthansa");     // AIG only
    EXPECT_EQ(titleOf("EC-MDK"), "-");                          // AIG title not installed
    EXPECT_EQ(titleOf("G-EUPC"), "Apronix A319 British Airways"); // user over AIG
    EXPECT_EQ(titleOf("N172AP"), "Apronix C172 Private N172AP");
    EXPECT_THAT(specialTitles(), ElementsAre("Apronix A321 Lufthansa K\xc3\xb6ln", "Apronix B738 Ryanair"));
}

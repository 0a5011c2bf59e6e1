/*
 * Runs the automatic add-on scan once from end to end on the sample simulator and checks the
 * parking file it generates. Environment variables and global settings point the scan at the
 * sample data, so they must be set before the call; the generated EGLL.xml is then parsed and its
 * stands compared.
 */
#include "airports/addon_airport_scan.h"
#include "core/parameter_catalogue.h"
#include "shell/startup.h"
#include "tests/support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cstdlib>

namespace fs = std::filesystem;

namespace apx {
namespace {

using ::testing::ElementsAre;

// The sample simulator's scenery.cfg names the sample add-on airport on its drive D:.
TEST(SampleScenery, AutomaticScanGeneratesTheSampleAirport)
{
    // Nothing is placed in the server folder below this directory, so downloads find no stock
    // file.
    const test::TempDir dir;
    const fs::path sample = fs::path(APX_SOURCE_DIR) / "sample";
    // The drives are taken from next to the running test program, found through /proc, which ties
    // this test to Linux.
    const fs::path built = fs::read_symlink("/proc/self/exe").parent_path() / "sample";
    ::setenv("APX_PROGRAMDATA", (sample / "sim" / "ProgramData").c_str(), 1);
    ::setenv("APX_DRIVES", (built / "drives").c_str(), 1);
    ::setenv("APX_DOWNLOAD_BASE", ("file://" + (dir.path() / "server").string() + "/").c_str(), 1);
    SIM_INSTALL_PATH.setValue((sample / "sim" / "Prepar3D v5").string());
    g_stockAirportsPath = sample / "sim" / "Prepar3D v5" / "Scenery";
    fs::create_directories("output/info");
    fs::create_directories("airports/my_ORBX");
    fs::create_directories("airports/my_thirdparty");
    std::vector<std::string> folders;
    // ASSERT stops here, since the later checks need the generated file.
    ASSERT_TRUE(gf_scanAddonAirports(true, folders));
    // The folder is reported in its Windows spelling, not as the mapped path.
    EXPECT_THAT(folders, ElementsAre("D:\\Addons\\Heathrow Sample\\scenery"));
    pugi::xml_document document;
    ASSERT_TRUE(document.load_file("airports/my_thirdparty/EGLL.xml"));
    std::vector<std::string> ids;
    for (const pugi::xml_node parkpos : document.child("parkpositions").children("parkpos"))
        ids.push_back(parkpos.attribute("id").value());
    // Order counts too: numbered stands ascend, followed by G1 and the helipad.
    EXPECT_THAT(ids, ElementsAre("221", "222", "223", "224", "301", "302", "303", "304", "401", "402", "403", "404",
                                 "501", "502", "503", "504", "505", "506", "G1", "helipad1"));
    const pugi::xml_node g1 = document.child("parkpositions").find_child_by_attribute("parkpos", "id", "G1");
    // Comparing text instead of numbers also pins the format, with six decimals for positions and
    // one for heading and radius.
    EXPECT_STREQ(g1.attribute("latitude").value(), "51.459600");
    EXPECT_STREQ(g1.attribute("longitude").value(), "-0.458000");
    EXPECT_STREQ(g1.attribute("heading").value(), "180.0");
    EXPECT_STREQ(g1.attribute("radius").value(), "15.0");
    EXPECT_STREQ(g1.attribute("ramp").value(), "true");
    EXPECT_STREQ(document.child("parameters")
                     .find_child_by_attribute("parameter", "name", "airport_name")
                     .attribute("value")
                     .value(),
                 "London Heathrow");
}

} // namespace
} // namespace apx

// The flight-plan folder beside parameters.xml and the .pln files in it.
#include "core/data_folders.h"
#include "core/log.h"
#include "tests/support/program_state.h"
#include "tests/support/temp_dir.h"
#include "traffic/flight_plan.h"
#include "traffic/traffic_services.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdlib>

namespace apx::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Writes flight plans into a temporary data folder and checks the files on disk. A test first
// calls gf_createFlightPlanFolder, which sets up the orig_dest folder held in the global
// flightPlanFolder. It then passes a path in that folder and a small LiveAircraft to
// gf_writeFlightPlan, and reads the result back as raw text or as parsed XML. Because the folders
// are globals, SetUp resets the program state before it locates them anew.
class FlightPlanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears what an earlier test left in the globals; the test that removes the folder before
        // creating it depends on this.
        resetProgramState();
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        gf_locateDataFolder();
        fs::create_directories(dataFolder.parent_path());
        gf_openLog();
    }
    void TearDown() override { gf_closeLog(); }

    // Sets just the three fields these tests vary; the rest of the LiveAircraft keeps its
    // defaults.
    static LiveAircraft aircraft(int32_t category, const std::string& origin, const std::string& destination)
    {
        LiveAircraft live;
        live.category = category;
        live.origin = origin;
        live.destination = destination;
        return live;
    }

    std::string log()
    {
        gf_flushLog();
        return readFile(dir / "Log.txt");
    }

    TempDir dir;
};

TEST_F(FlightPlanTest, ThePlanHasItsEightLinesAndTheFlightTypeOfTheCategory)
{
    ASSERT_TRUE(gf_createFlightPlanFolder());
    EXPECT_EQ(flightPlanFolder, dataFolder / "orig_dest");
    const fs::path path = flightPlanFolder / gf_flightPlanFileName(42);
    ASSERT_TRUE(gf_writeFlightPlan(path, aircraft(Heavy, "AMS", "JFK")));
    // Compares the whole file byte for byte, so the CRLF line ends, the lack of indentation and
    // the final line break are part of what is checked.
    EXPECT_EQ(readFile(path), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                              "<SimBase.Document Type=\"AceXML\" version=\"4,3\">\r\n"
                              "<FlightPlan.FlightPlan>\r\n"
                              "<FPType>IFR</FPType>\r\n"
                              "<DepartureID>AMS</DepartureID>\r\n"
                              "<DestinationID>JFK</DestinationID>\r\n"
                              "</FlightPlan.FlightPlan>\r\n"
                              "</SimBase.Document>\r\n");
    const std::pair<int32_t, const char*> types[] = {{Light, "VFR"},    {Buzjets, "IFR"},  {Large, "IFR"},
                                                     {Heavy, "IFR"},    {HighPerf, "VFR"}, {Rotorcraft, "VFR"}};
    // The path stays the same, so each round writes over the plan of the round before.
    for (const auto& [category, type] : types) {
        SCOPED_TRACE(category);
        ASSERT_TRUE(gf_writeFlightPlan(path, aircraft(category, "EHAM", "KJFK")));
        EXPECT_THAT(readFile(path), HasSubstr(std::string("<FPType>") + type + "</FPType>\r\n"));
    }
}

TEST_F(FlightPlanTest, FileNamesAreTheObjectIdAndStayInTheFolder)
{
    // The largest 32-bit id must be printed as unsigned; a signed conversion would name the file
    // -1.pln.
    EXPECT_EQ(gf_flightPlanFileName(4294967295u), fs::path("4294967295.pln"));
    ASSERT_TRUE(gf_createFlightPlanFolder());
    const LiveAircraft live = aircraft(Large, "AMS", "JFK");
    // This path begins with the plan folder's own name but leads to dataFolder / "1.pln", so
    // comparing the start of the path would not be enough to refuse it.
    EXPECT_FALSE(gf_writeFlightPlan(flightPlanFolder / ".." / "1.pln", live));
    EXPECT_FALSE(gf_writeFlightPlan(dir / "1.pln", live));
    EXPECT_FALSE(gf_writeFlightPlan(flightPlanFolder / "sub" / "1.pln", live));
    // A false result alone does not show that nothing was written, so the two places outside the
    // folder are looked at as well.
    EXPECT_FALSE(fs::exists(dataFolder / "1.pln"));
    EXPECT_FALSE(fs::exists(dir / "1.pln"));
}

TEST_F(FlightPlanTest, FeedTextsCannotChangeTheDocument)
{
    ASSERT_TRUE(gf_createFlightPlanFolder());
    const fs::path path = flightPlanFolder / gf_flightPlanFileName(7);
    // The departure mixes markup characters with a line break, and the destination tries to close
    // its own element and open another.
    ASSERT_TRUE(gf_writeFlightPlan(path, aircraft(Large, "A<&>\"'\r\nB", "</DestinationID><X>")));
    pugi::xml_document document;
    ASSERT_TRUE(document.load_file(path.c_str()));
    const pugi::xml_node plan = document.child("SimBase.Document").child("FlightPlan.FlightPlan");
    // The markup characters come back unchanged after parsing, while the carriage return and line
    // feed are gone.
    EXPECT_STREQ(plan.child_value("DepartureID"), "A<&>\"'B");
    EXPECT_STREQ(plan.child_value("DestinationID"), "</DestinationID><X>");
    // The three are FPType, DepartureID and DestinationID; feed text taken as markup would change
    // the count.
    EXPECT_EQ(std::distance(plan.children().begin(), plan.children().end()), 3);
}

TEST_F(FlightPlanTest, AFileThatCannotBeOpenedGivesFalse)
{
    ASSERT_TRUE(gf_createFlightPlanFolder());
    // A directory that already has the plan's name makes opening the file fail, whatever rights
    // the user running the test has.
    fs::create_directory(flightPlanFolder / "5.pln");
    EXPECT_FALSE(gf_writeFlightPlan(flightPlanFolder / "5.pln", aircraft(Large, "AMS", "JFK")));
}

TEST_F(FlightPlanTest, CreatingTwiceKeepsTheFilesAndRemovingEndsThem)
{
    EXPECT_TRUE(gf_removeFlightPlanFolder()); // never set
    ASSERT_TRUE(gf_createFlightPlanFolder());
    const fs::path path = flightPlanFolder / gf_flightPlanFileName(9);
    ASSERT_TRUE(gf_writeFlightPlan(path, aircraft(Large, "AMS", "JFK")));
    // The second call finds the folder in place and must succeed without emptying it, which the
    // plan written before it shows.
    EXPECT_TRUE(gf_createFlightPlanFolder());
    EXPECT_TRUE(fs::exists(path));
    EXPECT_TRUE(gf_removeFlightPlanFolder());
    EXPECT_FALSE(fs::exists(flightPlanFolder));
    EXPECT_TRUE(fs::exists(dataFolder));
    EXPECT_TRUE(gf_removeFlightPlanFolder());
    // Removing before the folder was set and removing it again both count as success, so no log
    // line may name the function.
    EXPECT_THAT(log(), Not(HasSubstr("gf_removeFlightPlanFolder")));
}

TEST_F(FlightPlanTest, TheDataFolderIsCreatedWhenMissing)
{
    // With the data folder gone, the call has to create two levels, the data folder and orig_dest
    // in it.
    fs::remove_all(dataFolder);
    EXPECT_TRUE(gf_createFlightPlanFolder());
    EXPECT_TRUE(fs::is_directory(dataFolder / "orig_dest"));
}

} // namespace
} // namespace apx::test

/*
 * Drives lf_toParkingPositions from end to end: a draft airport is written as a BGL file into a
 * temporary directory, the task runs on it, and the test then looks at what it left behind.
 * Results show up in three places: XML and TXT files under the relative folder airports/, the
 * global scan messages, and airportLinkedFlag. What gets written depends on the publisher found
 * from the BGL path and on the lists in the global dbase, which the fixture fills before and
 * empties after each test. The path given to runTask is therefore as much test input as the
 * airport itself.
 */
#include "airports/addon_airport_scan.h"
#include "airports/bgl_to_parking.h"
#include "core/dbase.h"
#include "core/task_limiter.h"
#include "tests/airports/bgl_builder.h"
#include "tests/support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <pugixml.hpp>

namespace fs = std::filesystem;

namespace apx {
namespace {

using test::BglAirportDraft;
using test::BglHelipad;
using test::BglParking;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class BglParkingFiles : public ::testing::Test {
protected:
    BglParkingFiles()
    {
        // The second member is a short form that is also matched against the path, so the folder
        // "mys_egll" leads to "My Scenery". A group may do without one.
        dbase.dbPublisherGroups = {{"My Scenery", "MYS"}, {"Other Works"}};
        // Each entry is a four-letter ICAO code followed by the archived stand count: "EDDM2"
        // means EDDM with 2 stands. EDDM stands under both publishers with different counts, so a
        // lookup under the wrong publisher shows up as 9 instead of 2.
        dbase.dbThirdPartyAirports = {{"Other Works", {"EDDM9"}}, {"My Scenery", {"EGLL40", "EDDM2"}}};
        dbase.dbSimAddonAirports = {"LOWI"};
        gf_clearScanMessages();
        airportLinkedFlag = false;
    }
    // dbase is global, so it is put back to its default state to keep these lists out of tests
    // that run later.
    ~BglParkingFiles() override { dbase = Dbase{}; }

    // Writes the BGL file and runs the task on it as the scan would.
    void runTask(const fs::path& path, const std::vector<BglAirportDraft>& airports)
    {
        test::BglSectionDraft section;
        section.airports = airports;
        test::BglFileDraft draft;
        draft.sections = {section};
        fs::create_directories(path.parent_path());
        test::writeFile(path, test::bglFile(draft));
        // The caller counts the task as running before it starts, and the task has to count itself
        // down. The count of 0 checked after the call shows that it did.
        taskLimiter.count = 1;
        lf_toParkingPositions(path);
        EXPECT_EQ(taskLimiter.count, 0);
    }

    static BglAirportDraft airport(const std::string& icao, int parkings)
    {
        BglAirportDraft draft;
        draft.icao = icao;
        draft.names = {"Test " + icao};
        // Numbers run downwards while latitudes go up: three parkings get the numbers 3, 2, 1. A
        // file listing g1, g2, g3 thus proves that the stands were sorted before writing and not
        // left in record order.
        for (int i = 0; i < parkings; ++i)
            draft.parkings.push_back(BglParking{.nameCode = 10, .number = uint32_t(parkings - i), .lat = 51.47 + i * 0.001});
        return draft;
    }

    static std::vector<std::string> messages() { return gf_scanMessages(); }

    test::TempDir dir;
};

// A file that cannot be loaded fails the test but does not stop it; the list is then empty.
std::vector<std::string> parkposIds(const fs::path& file)
{
    pugi::xml_document document;
    EXPECT_TRUE(document.load_file(file.c_str())) << file;
    std::vector<std::string> ids;
    for (const pugi::xml_node parkpos : document.child("parkpositions").children("parkpos"))
        ids.push_back(parkpos.attribute("id").value());
    return ids;
}

// Gives an empty string for a missing file, a missing parameter and an empty value alike, because
// pugixml's null nodes pass through the whole chain. An expected "" cannot tell these cases apart.
std::string parameter(const fs::path& file, const std::string& name)
{
    pugi::xml_document document;
    document.load_file(file.c_str());
    return document.child("parameters").find_child_by_attribute("parameter", "name", name.c_str()).attribute("value").value();
}

// The helipad counts as a position, so 3 parkings and 1 helipad make 4. The flag is set although
// no redirect file exists: a generated file is enough.
TEST_F(BglParkingFiles, UnknownPublisherGetsAGeneratedFileWithItsBglPath)
{
    BglAirportDraft draft = airport("EGLL", 3);
    draft.helipads = {BglHelipad{}};
    const fs::path bgl = dir.path() / "addons" / "heathrow" / "EGLL.bgl";
    runTask(bgl, {draft});
    const fs::path file = "airports/my_thirdparty/EGLL.xml";
    EXPECT_THAT(parkposIds(file), ElementsAre("g1", "g2", "g3", "helipad1"));
    EXPECT_EQ(parameter(file, "publisher"), "unknown");
    EXPECT_EQ(parameter(file, "BGLpath"), bgl.string());
    EXPECT_EQ(parameter(file, "airport_name"), "Test EGLL");
    EXPECT_EQ(parameter(file, "altitude"), "83");
    EXPECT_EQ(parameter(file, "num_parkpos"), "4");
    EXPECT_THAT(messages(), Contains("Generated EGLL.xml: 4 positions, of which 1 helipad"));
    EXPECT_FALSE(fs::exists("airports/my_thirdparty/EGLL.txt"));
    EXPECT_TRUE(airportLinkedFlag);
}

// The BGL has 3 stands and the archive entry EDDM2 only 2, so the link is written and the fuller
// airport is generated beside it.
TEST_F(BglParkingFiles, ListedThirdPartyWithMoreStandsGetsBothFiles)
{
    runTask(dir.path() / "My Scenery EDDM" / "scenery" / "EDDM.bgl", {airport("EDDM", 3)});
    EXPECT_EQ(test::readFile("airports/my_thirdparty/EDDM.txt"), "archive/thirdparty/My%20Scenery/EDDM.xml\r\n");
    EXPECT_THAT(messages(), Contains("thirdparty airport EDDM linked to archive/thirdparty/My%20Scenery/EDDM.xml"));
    EXPECT_THAT(messages(), Contains("===> EDDM has 3 parkpos while archived one has 2"));
    EXPECT_EQ(parameter("airports/my_thirdparty/EDDM.xml", "publisher"), "My Scenery");
    EXPECT_EQ(parameter("airports/my_thirdparty/EDDM.xml", "BGLpath"), "");
}

// Here 3 stands stand against the 40 of EGLL40, so the archived file is the better one and no XML
// is generated.
TEST_F(BglParkingFiles, ListedThirdPartyWithFewerStandsGetsOnlyTheLink)
{
    runTask(dir.path() / "mys_egll" / "EGLL.bgl", {airport("EGLL", 3)});
    EXPECT_TRUE(fs::exists("airports/my_thirdparty/EGLL.txt"));
    EXPECT_FALSE(fs::exists("airports/my_thirdparty/EGLL.xml"));
    EXPECT_TRUE(airportLinkedFlag);
}

TEST_F(BglParkingFiles, ThirdPartyAirportNotListedIsGenerated)
{
    runTask(dir.path() / "My Scenery" / "LFPG.bgl", {airport("LFPG", 1)});
    EXPECT_THAT(messages(), Contains("thirdparty My SceneryLFPG does not exist"));
    EXPECT_FALSE(fs::exists("airports/my_thirdparty/LFPG.txt"));
    EXPECT_THAT(parkposIds("airports/my_thirdparty/LFPG.xml"), ElementsAre("g1"));
    EXPECT_THAT(messages(), Contains("Generated LFPG.xml: 1 position"));
}

// One file with two airports takes both branches. LOWI is listed without a count, which is
// reported as 0, yet having 2 stands against 0 does not generate an XML here, unlike for a
// third-party airport.
TEST_F(BglParkingFiles, OrbxAirports)
{
    runTask(dir.path() / "orbx" / "LOWI.bgl", {airport("LOWI", 2), airport("EGLL", 1)});
    EXPECT_EQ(test::readFile("airports/my_ORBX/LOWI.txt"), "archive/ORBX/LOWI.xml\r\n");
    EXPECT_FALSE(fs::exists("airports/my_ORBX/LOWI.xml"));
    EXPECT_THAT(messages(), Contains("ORBX airport LOWI linked to archive/ORBX/LOWI.xml"));
    EXPECT_THAT(messages(), Contains("===> LOWI has 2 parkpos while archived one has 0"));
    EXPECT_THAT(messages(), Contains("from filename => publisher  ORBX"));
    // Not in the database's list: generated into the ORBX folder.
    EXPECT_THAT(messages(), Contains("EGLL does not exist as simaddon"));
    EXPECT_THAT(parkposIds("airports/my_ORBX/EGLL.xml"), ElementsAre("g1"));
}

TEST_F(BglParkingFiles, AirportWithoutStandsWritesNothing)
{
    runTask(dir.path() / "x" / "EGLL.bgl", {airport("EGLL", 0)});
    EXPECT_FALSE(fs::exists("airports/my_thirdparty/EGLL.xml"));
    EXPECT_FALSE(airportLinkedFlag);
}

// A directory in the place of the redirect file makes the write fail. With 1 stand against the
// archived 40 no XML would otherwise be generated, so its presence proves the fallback.
TEST_F(BglParkingFiles, FailedRedirectWriteIsNoLink)
{
    fs::create_directories("airports/my_thirdparty/EGLL.txt");
    runTask(dir.path() / "My Scenery" / "EGLL.bgl", {airport("EGLL", 1)});
    EXPECT_THAT(messages(), Contains(HasSubstr("===> writing airports/my_thirdparty/EGLL.txt did not succeed")));
    EXPECT_TRUE(fs::exists("airports/my_thirdparty/EGLL.xml")) << "generated as an unlinked airport";
}

// The publisher matches by its short form and lists EGLL with 1 stand, so an accepted name would
// have produced a redirect. The name would act as a step up in a folder path, and the airport is
// handled as if no publisher had been found.
TEST_F(BglParkingFiles, UnsafePublisherCountsAsUnknown)
{
    dbase.dbPublisherGroups = {{"../evil", "EVL"}};
    dbase.dbThirdPartyAirports = {{"../evil", {"EGLL1"}}};
    runTask(dir.path() / "evl" / "EGLL.bgl", {airport("EGLL", 2)});
    EXPECT_EQ(parameter("airports/my_thirdparty/EGLL.xml", "publisher"), "unknown");
    EXPECT_FALSE(fs::exists("airports/my_thirdparty/EGLL.txt"));
}

// Cutting 8 bytes damages only the last airport. EGLL is already on disk when the exception leaves
// the task, so airports are written one by one as they are decoded, and the running count drops on
// this way out too.
TEST_F(BglParkingFiles, TruncatedFileEndsTheTaskWithTheErrorAfterEarlierAirports)
{
    test::BglSectionDraft section;
    section.airports = {airport("EGLL", 2), airport("EDDF", 2)};
    test::BglFileDraft draft;
    draft.sections = {section};
    const std::string bytes = test::bglFile(draft);
    const fs::path path = dir.path() / "cut.bgl";
    test::writeFile(path, bytes.substr(0, bytes.size() - 8));
    taskLimiter.count = 1;
    EXPECT_THROW(lf_toParkingPositions(path), std::out_of_range);
    EXPECT_EQ(taskLimiter.count, 0);
    EXPECT_TRUE(fs::exists("airports/my_thirdparty/EGLL.xml"));
    EXPECT_FALSE(fs::exists("airports/my_thirdparty/EDDF.xml"));
}

// A file that cannot be read ends the task quietly, without an exception, whereas a truncated one
// throws.
TEST_F(BglParkingFiles, MissingFileProducesNothing)
{
    taskLimiter.count = 1;
    lf_toParkingPositions(dir.path() / "missing.bgl");
    EXPECT_EQ(taskLimiter.count, 0);
    EXPECT_TRUE(messages().empty());
}

TEST(BglArchiveEntry, BlanksBecomePercentTwenty)
{
    EXPECT_EQ(gf_thirdPartyArchiveEntry("My Scenery", "EDDM"), "archive/thirdparty/My%20Scenery/EDDM.xml");
    EXPECT_EQ(gf_thirdPartyArchiveEntry("Alpha", "KSEA"), "archive/thirdparty/Alpha/KSEA.xml");
}

} // namespace
} // namespace apx

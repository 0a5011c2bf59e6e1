/*
 * Runs the park airport list against real files: the tests write my_park_airports.txt, call the
 * functions that read, reorder, save or reread it, and compare the entries in memory, the exact
 * file text and the log. The list is shared global state whose order carries meaning, because the
 * entry at the front is the one a save writes back. A read therefore comes before a call that
 * changes the list, and line endings show whether a save took place: a save writes CRLF, while
 * many inputs use bare LF.
 */
#include "airports/park_airport_list.h"
#include "airports/park_step.h"
#include "tests/airports/sample_airport_fixture.h"
#include "tests/support/file_size_limit.h"

#include <fmt/format.h>
#include <functional>
#include <gmock/gmock.h>

using namespace apx;
using namespace apx::test;
using ::testing::HasSubstr;
using ::testing::Not;

namespace fs = std::filesystem;

namespace {

const LatLon atHeathrow{51.47, -0.4543};
const LatLon atGatwick{51.148056, -0.190278};

class ParkAirportListTest : public SampleAirportFixture {
protected:
    // Replaces the whole file, so a test can change it behind the back of the list already in
    // memory.
    static void writeList(const std::string& text) { writeFile(parkAirportsFile, text); }
    static std::string listFile() { return readFile(parkAirportsFile); }
    // Flattens the list to pairs of code and reserved stand, in list order, so that one comparison
    // covers content, order and count.
    static std::vector<std::pair<std::string, std::string>> entries()
    {
        std::vector<std::pair<std::string, std::string>> codes;
        for (const ParkAirportEntry& entry : gf_parkAirportEntries())
            codes.emplace_back(entry.icao, entry.reservedStand);
        return codes;
    }
    using Entries = std::vector<std::pair<std::string, std::string>>;
};

TEST_F(ParkAirportListTest, ReadsCodesAndReservedStandsAndReportsBadLines)
{
    writeList("EHAM, A12\r\n"
              "EGLL,\n"
              "\n"
              "   \n"
              "EGKK,1,2\n"
              "XXXX\n"
              "EHAM,B7\n"
              "EGSS\n");
    EXPECT_FALSE(gf_readParkAirports());
    // The space in "EHAM, A12" is trimmed and "EGLL," gives an empty stand. EGKK has a second
    // comma and is dropped, and the second EHAM loses to the first, so A12 stays and B7 is
    // ignored. That leaves the three entries which the log counts.
    EXPECT_EQ(entries(), (Entries{{"EHAM", "A12"}, {"EGLL", ""}, {"EGSS", ""}}));
    const std::string log = logText();
    EXPECT_THAT(log, HasSubstr("my_park_airports.txt:EGKK,1,2 wrong syntax, skipped"));
    EXPECT_THAT(log, HasSubstr("airport XXXX is unknown"));
    EXPECT_THAT(log, HasSubstr("my_park_airports.txt:EHAM double, skipped"));
    EXPECT_THAT(log, HasSubstr("3 park airports read from \"my_park_airports.txt\""));
    // Blank lines and lines of spaces must be passed over silently. Looked up as an empty code,
    // they would leave this text with its two spaces.
    EXPECT_THAT(log, Not(HasSubstr("airport  is unknown")));
}

TEST_F(ParkAirportListTest, ThirdPartyFilesAddTheirKnownAirportsOnce)
{
    writeList("EGLL\n");
    // Of these names only EGKK adds an entry, and just once although it has two files. EGLL is in
    // the list already, ZZZZ is not a known airport, and EGSS is a folder rather than a file. The
    // unknown ZZZZ does not turn the result into a failure, unlike an unknown code in the list
    // itself.
    writeFile("airports/my_thirdparty/EGKK.xml", "");
    writeFile("airports/my_thirdparty/EGKK.txt", "");
    writeFile("airports/my_thirdparty/EGLL.xml", "");
    writeFile("airports/my_thirdparty/ZZZZ.xml", "");
    fs::create_directories("airports/my_thirdparty/EGSS");
    EXPECT_TRUE(gf_readParkAirports());
    EXPECT_EQ(entries(), (Entries{{"EGLL", ""}, {"EGKK", ""}}));
    EXPECT_THAT(logText(), HasSubstr("1 park airport added from my_thirdparty folder(-s) \r\n"));
}

TEST_F(ParkAirportListTest, AMissingFileIsNoFailure)
{
    writeFile("airports/my_thirdparty/EHAM.xml", "");
    EXPECT_TRUE(gf_readParkAirports());
    EXPECT_EQ(entries(), (Entries{{"EHAM", ""}}));
    const std::string log = logText();
    EXPECT_THAT(log, HasSubstr("airports/my_park_airports.txt not found"));
    // The single entry came from the folder, so no count of entries read from the list is logged.
    EXPECT_THAT(log, Not(HasSubstr("park airport read")));
}

// Uses the plain fixture because it supplies its own airport list of 3001 generated codes plus
// TPTY.
TEST_F(AirportFixture, ManyParkAirportsWarnWithoutCountingThirdPartyOnes)
{
    std::string airports = "<airport code=\"TPTY\" iata=\"\" lat=\"40\" lon=\"-70\" alt=\"10\" />\n";
    std::string lines;
    for (int i = 0; i < 3001; ++i) {
        const std::string code = fmt::format("K{:04}", i);
        airports += "<airport code=\"" + code + "\" iata=\"\" lat=\"40\" lon=\"-70\" alt=\"10\" />\n";
        // K3000 is a known airport but stays out of the lines, so the first read gets exactly 3000
        // codes from the file.
        if (i < 3000)
            lines += code + "\n";
    }
    writeLocal("input/airports_p3d.xml", "<?xml version=\"1.0\"?>\n<airports>\n" + airports + "</airports>\n");
    // The airports must be known before the park list is read, or its codes would be skipped as
    // unknown.
    ASSERT_TRUE(gf_readAirportList());
    writeLocal("airports/my_thirdparty/TPTY.xml", "");
    writeFile(parkAirportsFile, lines);
    EXPECT_TRUE(gf_readParkAirports());
    // 3000 lines plus TPTY from the folder make 3001 entries, yet no warning follows, because only
    // the entries of the file count towards it.
    EXPECT_EQ(gf_parkAirportEntries().size(), 3001u);
    EXPECT_THAT(logText(), Not(HasSubstr("a lot of airports")));

    // One more line gives 3001 entries from the file itself, which does warn.
    writeFile(parkAirportsFile, lines + "K3000\n");
    EXPECT_TRUE(gf_readParkAirports());
    EXPECT_THAT(logText(), HasSubstr("Warning: There are a lot of airports (3001) in my_park_airports.txt, that will "
                                     "cost APRX much cpu time, and may give stutters"));
}

TEST_F(ParkAirportListTest, SavingTheFirstEntryRewritesTheFileSorted)
{
    struct Case {
        const char* name;
        std::string file;
        std::function<void()> makeFirst;
        std::string expected;
    };
    // The saved file is sorted by code whatever the order in memory: EGLL moves to the front with
    // stand 5 and is written as "EGLL,5" before EHAM, while EGSS lands between EGLL and EHAM. A
    // blank line sorts before the codes, and an entry written as "EGLL," keeps its comma.
    const std::vector<Case> cases{
        {"stand updated", "EHAM\r\nEGLL\r\n", [] { gf_registerLoadedParkAirport("EGLL", atHeathrow, "5"); },
         "EGLL,5\r\nEHAM\r\n"},
        {"new entry", "EHAM\r\nEGLL\r\n", [] { gf_putParkAirportFirst("EGSS", {51.885, 0.235}); },
         "EGLL\r\nEGSS\r\nEHAM\r\n"},
        {"comma kept", "EGLL,\r\n", [] { gf_saveParkAirports(); }, "EGLL,\r\n"},
        {"blank lines kept first", "EHAM\n\nEGLL,7\n", [] { gf_registerLoadedParkAirport("EGLL", atHeathrow, "9"); },
         "\r\nEGLL,9\r\nEHAM\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeList(c.file);
        // The list has to be in memory first, since the next call changes or saves its front
        // entry.
        gf_readParkAirports();
        c.makeFirst();
        EXPECT_EQ(listFile(), c.expected);
    }
}

TEST_F(ParkAirportListTest, AFullDiskLeavesTheUsersListWholeAndWarns)
{
    writeList("EGLL\r\n");
    gf_readParkAirports();
    // The user's own long list, which the save rereads.
    std::string list = "EGLL\r\n";
    // 682 lines of 38 bytes after the 6-byte first line make 25922 bytes, more than the limit of
    // 16384 set below, so rewriting the list cannot succeed.
    for (int i = 0; i < 682; ++i)
        list += fmt::format("EHAM,stand {:03} of a user's long list\r\n", i);
    writeList(list);
    {
        // Lives only for this block, around the one call that saves.
        const FileSizeLimit fullDisk(16384);
        gf_registerLoadedParkAirport("EGLL", atHeathrow, "5");
    }
    // A failed save must not leave a shortened file behind, so the old text is compared byte for
    // byte.
    EXPECT_EQ(listFile(), list);
    EXPECT_THAT(logText(), HasSubstr("===> could not save to \"" + parkAirportsFile.string() + "\"\r\n"));
}

TEST_F(ParkAirportListTest, AMissingFileIsCreatedWithTheFirstEntry)
{
    gf_readParkAirports();
    gf_putParkAirportFirst("EGLL", atHeathrow);
    EXPECT_EQ(listFile(), "EGLL\r\n");
    EXPECT_THAT(logText(), HasSubstr("my_park_airports.txt created with EGLL"));
}

TEST_F(ParkAirportListTest, PuttingAKnownEntryFirstKeepsItAndWritesNothing)
{
    writeList("EHAM\nEGLL,12\n");
    gf_readParkAirports();
    gf_putParkAirportFirst("EGLL", atHeathrow);
    EXPECT_EQ(entries(), (Entries{{"EGLL", "12"}, {"EHAM", ""}}));
    // The file still has its LF endings and old order, which a save would have changed. Only the
    // list in memory was reordered.
    EXPECT_EQ(listFile(), "EHAM\nEGLL,12\n");
}

TEST_F(ParkAirportListTest, ALoadedAirportFurtherDownKeepsItsReservedStand)
{
    writeList("EHAM\nEGLL,12\n");
    gf_readParkAirports();
    // An empty stand means there is nothing new to store, so it does not clear the 12 from the
    // file.
    gf_registerLoadedParkAirport("EGLL", atHeathrow, "");
    EXPECT_EQ(entries(), (Entries{{"EGLL", "12"}, {"EHAM", ""}}));
    EXPECT_EQ(listFile(), "EHAM\nEGLL,12\n");
}

TEST_F(ParkAirportListTest, DistancesSortTheListNearestFirst)
{
    writeList("EHAM\nEGKK\nEGLL\nEGWU\n");
    gf_readParkAirports();
    // With false the distances are filled in but the order of the file stays, so EHAM remains in
    // front although it is the farthest.
    gf_refreshParkAirportDistances(atGatwick, false);
    EXPECT_EQ(gf_parkAirportEntries().front().icao, "EHAM");
    EXPECT_GT(gf_parkAirportEntries().front().distanceNm, 150.0);
    EXPECT_EQ(gf_parkAirportEntries()[1].distanceNm, 0.0);

    gf_refreshParkAirportDistances(atGatwick, true);
    // From Gatwick, EGLL is about 22 nm away and EGWU about 26 nm, so they come between EGKK at
    // zero and the distant EHAM.
    EXPECT_EQ(entries(), (Entries{{"EGKK", ""}, {"EGLL", ""}, {"EGWU", ""}, {"EHAM", ""}}));
    EXPECT_NEAR(gf_parkAirportEntries()[1].distanceNm, gf_distanceNm(atGatwick, atHeathrow), 1e-9);
    ASSERT_TRUE(gf_firstParkAirportPosition());
    EXPECT_EQ(gf_firstParkAirportPosition()->lat, atGatwick.lat);
}

TEST_F(ParkAirportListTest, TheUsersStandIsReservedOnlyAtTheParkAirport)
{
    writeList("EGLL,5\nEHAM\n");
    gf_readParkAirports();
    // No park airport is set yet, so the stand is ignored even though EGLL heads the list.
    gf_reserveUserStand("501");
    EXPECT_EQ(listFile(), "EGLL,5\nEHAM\n");

    ASSERT_TRUE(gf_setParkAirport("EGLL"));
    // An empty stand and the stand already stored both write nothing, as the unchanged LF endings
    // show.
    gf_reserveUserStand("");
    gf_reserveUserStand("5");
    EXPECT_EQ(listFile(), "EGLL,5\nEHAM\n");
    gf_reserveUserStand("501");
    EXPECT_EQ(listFile(), "EGLL,501\r\nEHAM\r\n");
    EXPECT_EQ(entries().front().second, "501");
    EXPECT_THAT(logText(), HasSubstr("my_park_airports.txt:EGLL,501 updated stand"));
}

TEST_F(ParkAirportListTest, RereadFailsOnAnUnknownCodeAndLeavesTheMessage)
{
    writeList("XXXX\n");
    std::string message;
    EXPECT_FALSE(gf_rereadParkAirports(true, message));
    // A failure leaves the caller's message as it was; text is filled in only when the reread
    // succeeds.
    EXPECT_EQ(message, "");
    writeList("EGLL\n");
    EXPECT_TRUE(gf_rereadParkAirports(true, message));
    EXPECT_EQ(message, "park airports and stands are okay");
}

} // namespace

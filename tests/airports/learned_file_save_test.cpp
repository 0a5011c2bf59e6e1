/*
 * Checks how uses learned while the program runs are written to the learned file and come back on
 * the next load. A test loads EGLL into the global parkAirport, changes its stands or counters,
 * and then closes or saves it. The save is driven by parkAirport.standUpdateCount and
 * parkChangesPending, not by comparing the stands, so a test that changes something must raise one
 * of them. Loading merges an existing learned file into the stock airport, which is why many tests
 * load again after closing.
 */
#include "airports/learned_file_save.h"
#include "airports/park_airport_load.h"
#include "airports/park_step.h"
#include "airports/parking_services.h"
#include "tests/airports/sample_airport_fixture.h"
#include "tests/support/text_search.h"

#include <algorithm>
#include <gmock/gmock.h>

using namespace apx;
using namespace apx::test;
using ::testing::HasSubstr;
using ::testing::Not;

namespace fs = std::filesystem;

namespace {

const std::string learnedEgll = "airports/learned/stock/EGLL.xml";

// EGLL loaded from the sample stock file on the server.
class LearnedFileSaveTest : public SampleAirportFixture {
protected:
    // The airport has to be set before its file is read, since the reader fills the fileInfo of
    // the global parkAirport. An empty string from gf_readApf means success. A failed ASSERT
    // leaves only this helper, and the test itself goes on.
    static void load(const std::string& path = "archive/stock/EGLL.xml")
    {
        ASSERT_TRUE(gf_setParkAirport("EGLL"));
        ParkFileInfo& info = parkAirport.fileInfo;
        QualityFactors factors;
        ASSERT_EQ(gf_readApf(path, info, factors), "");
    }
    // The reference points into parkAirport.stands, so it must be fetched again after each load.
    // An unknown id throws and so ends the test at the place of the mistake.
    static Stand& stand(const std::string& id)
    {
        const auto found = std::find_if(parkAirport.stands.begin(), parkAirport.stands.end(),
                                        [&](const Stand& s) { return s.id == id; });
        if (found == parkAirport.stands.end())
            throw std::runtime_error("no stand " + id);
        return *found;
    }
    // A use learned at run time, as the stand learning appends it.
    static void learnUse(const std::string& id, const std::string& callsign)
    {
        Stand& s = stand(id);
        StandOption option;
        option.airline = "BAW";
        option.type = "A319";
        option.callsign = callsign;
        option.hours.set(16);
        option.day = 3;
        option.learned = true;
        // Sequence numbers start at 1 and follow the position in the list: a stand with 4 uses
        // gets 5 for the next. The size is taken before the push.
        option.sequence = static_cast<int32_t>(s.options.size()) + 1;
        s.options.push_back(option);
        // Without this count the close would see nothing new and write no file.
        ++parkAirport.standUpdateCount;
    }
};

TEST_F(LearnedFileSaveTest, NothingLearnedAndNoSettingChangedSavesNothing)
{
    load();
    gf_closeParkAirport();
    EXPECT_FALSE(fs::exists(learnedEgll));
    EXPECT_THAT(logText(), Not(HasSubstr("saved with")));
}

// The learned file holds only what was added. The stand appears with its id and no coordinates,
// and its archived uses are not repeated, since both come from the stock file at the next load.
// The learned use is then appended after the archived ones.
TEST_F(LearnedFileSaveTest, OneLearnedUseIsSavedAloneAndReadBack)
{
    load();
    const size_t archived = stand("501").options.size();
    learnUse("501", "BAW2AB");
    gf_closeParkAirport();

    const std::string saved = readFile(learnedEgll);
    EXPECT_EQ(occurrences(saved, "<parkpos "), 1u);
    EXPECT_THAT(saved, HasSubstr("<parkpos id=\"501\">"));
    EXPECT_EQ(occurrences(saved, "<opt "), 1u);
    EXPECT_THAT(saved, HasSubstr("cs=\"BAW2AB\""));
    EXPECT_THAT(logText(), HasSubstr("\"airports/learned/stock/EGLL.xml\" saved with 1 update \r\n"));
    EXPECT_EQ(parkAirport.standUpdateCount, 0);

    load();
    const Stand& reread = stand("501");
    ASSERT_EQ(reread.options.size(), archived + 1);
    EXPECT_TRUE(reread.options.back().learned);
    EXPECT_EQ(reread.options.back().callsign, "BAW2AB");
}

// The counters are set by hand because only they decide the message. A parameter change alone is
// enough to save, even with 0 updates. The line end in the expected text rules out a plural or an
// added remark after it.
TEST_F(LearnedFileSaveTest, TheUpdateCountIsNamedInTheMessage)
{
    struct Case {
        int32_t updates;
        bool settings;
        std::string text;
    };
    for (const Case& c : {Case{0, true, "saved with 0 updates and one or more parameter changes"},
                          Case{1, false, "saved with 1 update \r\n"}, Case{2, false, "saved with 2 updates \r\n"}}) {
        SCOPED_TRACE(c.text);
        load();
        parkAirport.standUpdateCount = c.updates;
        parkChangesPending = c.settings;
        gf_saveLearnedFile();
        EXPECT_THAT(logText(), HasSubstr(c.text));
        EXPECT_EQ(parkAirport.standUpdateCount, 0);
        EXPECT_FALSE(parkChangesPending);
        gf_closeParkAirport();
    }
}

// A file marked handmade replaces the stock stands at load time, so it cannot be reduced to its
// additions. It is saved with coordinates and with stands that have no uses, such as H8. Qf_real
// is not in the input and is therefore worked out by the save.
TEST_F(LearnedFileSaveTest, AHandmadeAirportIsSavedWholeWithFreshQualityFactors)
{
    writeLocal(learnedEgll, parkingXml(parameter("airport_name", "London Heathrow") + parameter("handmade", "true") +
                                           parameter("altitude", "83"),
                                       "<parkpos id=\"H7\" latitude=\"51.47\" longitude=\"-0.45\" heading=\"90\" "
                                       "radius=\"40\" cargo=\"false\" ramp=\"false\">\n"
                                       "<opt reg=\"\" airl=\"BAW\" type=\"A320\" day=\"3\" hh=\"16,17\" cs=\"BAW1\" />\n"
                                       "</parkpos>\n"
                                       "<parkpos id=\"H8\" latitude=\"51.48\" longitude=\"-0.45\" heading=\"90\" "
                                       "radius=\"40\" cargo=\"true\" ramp=\"false\" />\n"));
    load();
    ASSERT_TRUE(parkAirport.handmade);
    ++parkAirport.standUpdateCount;
    gf_closeParkAirport();

    const std::string saved = readFile(learnedEgll);
    EXPECT_THAT(saved, HasSubstr("name=\"handmade\" value=\"true\""));
    EXPECT_THAT(saved, HasSubstr("name=\"Qf_real\" value=\"32\""));
    EXPECT_THAT(saved, HasSubstr("<parkpos id=\"H8\" latitude=\"51.480000\""));
    EXPECT_THAT(saved, HasSubstr("cs=\"BAW1\""));
    EXPECT_THAT(logText(), HasSubstr(" handmade \"airports/learned/stock/EGLL.xml\" saved with 1 update"));
}

// The stand search leaves out the uses of aircraft that fly live while it computes.
void leaveEveryUseOut()
{
    // Sequence 0 marks a use as left out. It stays in the list, so a save that took 0 for "not
    // there" would lose it.
    for (Stand& s : parkAirport.stands)
        for (StandOption& option : s.options)
            option.sequence = 0;
}

// The order matters: KLM1008 is learned before the uses are left out and BAW2AB after, so the
// first save meets both kinds. The second round repeats this with uses that came from the learned
// file. All three must be in the file at the end, as each save writes it anew.
TEST_F(LearnedFileSaveTest, UsesLeftOutOfAComputationAreSavedAndReadBackOverTwoStarts)
{
    load();
    const size_t archived = stand("501").options.size();
    learnUse("501", "KLM1008");
    leaveEveryUseOut();
    learnUse("502", "BAW2AB");
    gf_closeParkAirport();

    // The second start in the same half hour: the aircraft is live again.
    load();
    ASSERT_EQ(stand("501").options.size(), archived + 1);
    EXPECT_EQ(stand("501").options.back().callsign, "KLM1008");
    leaveEveryUseOut();
    learnUse("503", "EZY7");
    // The new use is numbered by the length of the list, not by the highest sequence still in it,
    // which would be 0 here.
    const StandOption appended = stand("503").options.back();
    EXPECT_EQ(appended.sequence, static_cast<int32_t>(stand("503").options.size()));
    gf_closeParkAirport();

    const std::string saved = readFile(learnedEgll);
    EXPECT_EQ(occurrences(saved, "<opt "), 3u);
    for (const char* callsign : {"KLM1008", "BAW2AB", "EZY7"})
        EXPECT_THAT(saved, HasSubstr(std::string("cs=\"") + callsign + "\"")) << callsign;
    load();
    EXPECT_EQ(stand("501").options.back().callsign, "KLM1008");
    EXPECT_EQ(stand("502").options.back().callsign, "BAW2AB");
    EXPECT_EQ(stand("503").options.back().callsign, "EZY7");
}

TEST_F(LearnedFileSaveTest, AHandmadeFileKeepsTheUsesLeftOutOfAComputation)
{
    writeLocal(learnedEgll, parkingXml(parameter("airport_name", "London Heathrow") + parameter("handmade", "true") +
                                           parameter("altitude", "83"),
                                       "<parkpos id=\"H7\" latitude=\"51.47\" longitude=\"-0.45\" heading=\"90\" "
                                       "radius=\"40\" cargo=\"false\" ramp=\"false\">\n"
                                       "<opt reg=\"\" airl=\"BAW\" type=\"A320\" day=\"3\" hh=\"16,17\" cs=\"BAW1\" />\n"
                                       "<opt reg=\"\" airl=\"EZY\" type=\"A319\" day=\"4\" hh=\"20\" cs=\"EZY5\" />\n"
                                       "</parkpos>\n"));
    load();
    ++parkAirport.standUpdateCount;
    gf_closeParkAirport();
    // The first save only sets the pattern. The text written by hand differs in layout and lacks
    // the quality factors, so the later comparison of whole files needs one the program has
    // written itself.
    const std::string whole = readFile(learnedEgll);
    ASSERT_THAT(whole, HasSubstr("cs=\"EZY5\""));

    // The user's own uses, and the quality factors made from them, come through a computation
    // that left them all out.
    load();
    leaveEveryUseOut();
    ++parkAirport.standUpdateCount;
    gf_closeParkAirport();
    EXPECT_EQ(readFile(learnedEgll), whole);
    load();
    ASSERT_EQ(stand("H7").options.size(), 2u);
    EXPECT_EQ(stand("H7").options[0].callsign, "BAW1");
    EXPECT_EQ(stand("H7").options[1].callsign, "EZY5");
}

// The learned file goes into a folder named after the publisher in the loaded file, below
// thirdparty, and the save has to create it. The blank stays a blank here.
TEST_F(LearnedFileSaveTest, AnotherPublishersFolderIsMadeOnTheFirstSave)
{
    std::string file = readFile(server / "P3D/archive/stock/EGLL.xml");
    const std::string stockPublisher = "name=\"publisher\" value=\"stock\"";
    ASSERT_NE(file.find(stockPublisher), std::string::npos);
    file.replace(file.find(stockPublisher), stockPublisher.size(), "name=\"publisher\" value=\"Fine Scenery\"");
    writeLocal("airports/my_thirdparty/EGLL.xml", file);
    load("airports/my_thirdparty/EGLL.xml");
    learnUse("G1", "GKALB");
    gf_closeParkAirport();
    EXPECT_TRUE(fs::exists("airports/learned/thirdparty/Fine Scenery/EGLL.xml"));
}

// The stand GONE is in the learned file but not in the stock airport, so its use has nowhere to go
// and would vanish with the next save. The earlier file is kept as EGLL.0.xml for that reason.
TEST_F(LearnedFileSaveTest, ALearnedFileNotAppliedWholeKeepsItsCopyBeforeTheSave)
{
    writeLocal(learnedEgll, parkingXml(parameter("airport_name", "London Heathrow"),
                                       "<parkpos id=\"GONE\">\n"
                                       "<opt reg=\"\" airl=\"KLM\" type=\"B738\" day=\"1\" hh=\"3\" cs=\"KLM9\" />\n"
                                       "</parkpos>\n"));
    load();
    learnUse("501", "BAW2AB");
    gf_closeParkAirport();
    EXPECT_THAT(readFile("airports/learned/stock/EGLL.0.xml"), HasSubstr("GONE"));
    EXPECT_THAT(readFile(learnedEgll), Not(HasSubstr("GONE")));
}

// A directory at the path of the learned file makes the write fail. The count still returns to 0,
// so a later close sees no pending updates and the failed save is not tried again on their
// account.
TEST_F(LearnedFileSaveTest, AFailedWriteIsReportedAndTheCountsResetAnyway)
{
    load();
    fs::create_directories(learnedEgll);
    parkAirport.standUpdateCount = 3;
    gf_saveLearnedFile();
    EXPECT_THAT(logText(), HasSubstr("saving \"airports/learned/stock/EGLL.xml\" did not succeed"));
    EXPECT_EQ(parkAirport.standUpdateCount, 0);
}

} // namespace

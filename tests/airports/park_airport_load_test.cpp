/*
 * Checks gf_readApf, which reads a parking file into the global parkAirport and fills the caller's
 * info and quality factors. It returns an empty text on success and the reason on most failures,
 * while a missing altitude is thrown as a user error. When a learned file exists for the same
 * airport, its settings and stands are merged into the archived ones, or replace them if it is
 * handmade. The tests write one or both files, load the archived one and look at the stands, the
 * parameters and the log.
 */
#include "airports/park_airport_load.h"
#include "core/errors.h"
#include "core/parameter_catalogue.h"
#include "tests/airports/airport_fixture.h"

#include <gmock/gmock.h>

using namespace apx;
using namespace apx::test;
using ::testing::HasSubstr;
using ::testing::Not;

namespace fs = std::filesystem;

namespace {

const std::string airportFile = "airports/my_thirdparty/EGLL.xml";
// The P folder is the publisher parameter that writeAirport puts in the archived file. The load
// derives this path from it, so the two must stay in step.
const std::string learnedFile = "airports/learned/thirdparty/P/EGLL.xml";

// A1 has one option covering the half hours 16 and 17, which the merge test plays against; A2 has
// none.
const std::string archivedStands =
    "<parkpos id=\"A1\" latitude=\"51.47\" longitude=\"-0.48\" heading=\"90\" radius=\"40\" cargo=\"false\" ramp=\"false\">\n"
    "<opt reg=\"G-AAAA\" airl=\"BAW\" type=\"A320\" day=\"3\" hh=\"16,17\" cs=\"BAW1\" />\n"
    "</parkpos>\n"
    "<parkpos id=\"A2\" latitude=\"51.48\" longitude=\"-0.48\" heading=\"90\" radius=\"40\" cargo=\"false\" ramp=\"false\" />\n";

class ParkAirportLoadTest : public AirportFixture {
protected:
    void SetUp() override
    {
        AirportFixture::SetUp();
        parkAirport.airport.icao = "EGLL";
        // Neither value is what a load without these settings leaves behind (30 and -1), so a test
        // can tell that the load has set them.
        parking_percentage.value = 55;
        MAX_LIVE.value = 40;
    }
    std::string load(const std::string& path)
    {
        return gf_readApf(path, info, factors);
    }
    // The default parameters include an altitude because the load throws without one.
    void writeAirport(const std::string& parameters = parameter("airport_name", "Heathrow") +
                                                      parameter("publisher", "P") + parameter("altitude", "83"))
    {
        writeLocal(airportFile, parkingXml(parameters, archivedStands));
    }
    void writeLearned(const std::string& parameters, const std::string& parkpositions)
    {
        writeLocal(learnedFile, parkingXml(parameter("airport_name", "Heathrow") + parameters, parkpositions));
    }
    // Throws on an unknown id, so a missing stand fails the test with its name. The reference
    // points into parkAirport.stands and must not be kept across another load.
    const Stand& stand(const std::string& id)
    {
        for (const Stand& s : parkAirport.stands)
            if (s.id == id)
                return s;
        throw std::runtime_error("no stand " + id);
    }

    ParkFileInfo info;
    QualityFactors factors;
};

TEST_F(ParkAirportLoadTest, TheSampleStockFileLoadsFromTheServer)
{
    // The file goes into the server folder of the fixture, so the relative archive path below is
    // fetched from there and not from the local folder.
    fs::copy_file(fs::path(APX_SOURCE_DIR) / "sample/server/P3D/archive/stock/EGLL.xml",
                  server / "P3D/archive/stock/EGLL.xml");
    fs::create_directories("airports");
    EXPECT_EQ(load("archive/stock/EGLL.xml"), "");
    ASSERT_EQ(parkAirport.stands.size(), 20u);
    EXPECT_EQ(info.airportName, "London Heathrow");
    EXPECT_EQ(info.altitude, 83);
    EXPECT_DOUBLE_EQ(parkAirport.altitude.load(), 83.0);
    EXPECT_EQ(factors.real, 52);
    EXPECT_EQ(factors.soft, -1);
    EXPECT_EQ(parkAirport.trafficWeek, 48);
    // A stock file has its learned counterpart directly under learned/stock, without a publisher
    // folder.
    EXPECT_EQ(parkAirport.learnedPath, "airports/learned/stock/EGLL.xml");
    EXPECT_TRUE(parkAirport.standsLoaded);
    // Stands are numbered from 1, so the last of 20 has number 20.
    EXPECT_EQ(parkAirport.stands.back().number, 20u);
    EXPECT_TRUE(parkAirport.stands.back().heli);
    EXPECT_EQ(parkAirport.stands[0].options.size(), 7u);
    EXPECT_EQ(parking_percentage.value, 30);
    const std::string log = logText();
    EXPECT_THAT(log, HasSubstr("parking_percentage      : 30%"));
    EXPECT_THAT(log, HasSubstr("Airport file read from \"archive/stock/EGLL.xml\" for London Heathrow"));
    EXPECT_THAT(log, HasSubstr("num_parkpos             : 20"));
    EXPECT_THAT(log, HasSubstr("quality factor          : 52"));
    EXPECT_THAT(log, HasSubstr("RT traffic week         : 48"));
}

TEST_F(ParkAirportLoadTest, FailuresSayWhy)
{
    EXPECT_EQ(load("archive/stock/EGLL.xml"), "error downloading from online");
    EXPECT_TRUE(parkAirport.stands.empty());

    // Cut off in the middle of a tag, so the parser itself fails and its message is appended.
    writeLocal(airportFile, "<meta");
    EXPECT_THAT(load(airportFile), HasSubstr(airportFile + " could not be loaded: "));

    // Well-formed XML, so it gets past the parser and is turned down by a later check.
    writeLocal(airportFile, "<parameters />");
    EXPECT_EQ(load(airportFile), airportFile + " but refused to load, copyright problem");

    // The altitude is given to get past the altitude check, which leaves the missing stands as the
    // reason.
    writeLocal(airportFile, parkingXml(parameter("altitude", "83"), ""));
    EXPECT_EQ(load(airportFile), "no stands found");

    // The file still has no stands, but the message is now about the airport, so the code of the
    // airport is checked before the stands are.
    parkAirport.airport.icao.clear();
    EXPECT_EQ(load(airportFile), "gf_readApf, no park airport set");
    // Pins only that the loaded flag does not go together with stands after a failure; the flag
    // alone may have either value.
    EXPECT_FALSE(parkAirport.standsLoaded && !parkAirport.stands.empty());
}

TEST_F(ParkAirportLoadTest, AFileWithoutAltitudeIsError65)
{
    writeAirport(parameter("publisher", "P"));
    try {
        load(airportFile);
        // Reached only if nothing was thrown. The catch is written out so that the message can be
        // compared too.
        ADD_FAILURE();
    } catch (const UserErrorException& e) {
        EXPECT_STREQ(e.what(), "65: Parameter altitude not found");
    }
    // The file does hold A1 and A2, so the error must leave no half-loaded airport behind.
    EXPECT_TRUE(parkAirport.stands.empty());
    EXPECT_FALSE(parkAirport.standsLoaded);
}

TEST_F(ParkAirportLoadTest, ALearnedFileSetsTheAirportsSettingsAndMergesItsStands)
{
    writeAirport();
    writeLearned(parameter("MAX_FIT_WEEK", "10") + parameter("PARK_FAKE", "true") + parameter("WEEK", "true"),
                 // overlaps the archived option: dropped; disjoint half hours: appended as 2
                 "<parkpos id=\"A1\" radius_change=\"true\" radius=\"18.52\">\n"
                 "<opt reg=\"G-AAAA\" airl=\"BAW\" type=\"A320\" day=\"3\" hh=\"17,18\" cs=\"BAW9\" />\n"
                 "<opt reg=\"G-AAAA\" airl=\"BAW\" type=\"A320\" day=\"3\" hh=\"20\" cs=\"TOW 1\" />\n"
                 "</parkpos>\n"
                 "<parkpos id=\"A2\" cargo_change=\"true\" cargo=\"true\" />\n"
                 "<parkpos id=\"Z9\" />\n"
                 "<parkpos id=\"M1\" manual=\"true\" latitude=\"51.49\" longitude=\"-0.47\" heading=\"180\" radius=\"30\">\n"
                 "<opt airl=\"EZY\" type=\"A319\" day=\"1\" hh=\"2\" />\n"
                 "</parkpos>\n"
                 "<parkpos id=\"M2\" manual=\"true\" latitude=\"0.0005\" longitude=\"0.03\" radius=\"30\" />\n"
                 "<parkpos id=\"M3\" manual=\"true\" latitude=\"51.49\" longitude=\"-0.46\" radius=\"0\" />\n"
                 "<parkpos id=\"A2\" manual=\"true\" latitude=\"51.49\" longitude=\"-0.46\" radius=\"10\" />\n");
    // Both start as false, so the true values below can only come from the learned file.
    PARK_FAKE.value = false;
    WEEK.value = false;
    EXPECT_EQ(load(airportFile), "");
    EXPECT_EQ(MAX_FIT.value, 10);
    // The value in hours is (10 + 1) / 2 = 5.5, since both the first and the last half hour count.
    EXPECT_FLOAT_EQ(MAX_FIT_FL.value, 5.5f);
    // The learned file names no MAX_LIVE, so the 40 from the set-up gives way to -1.
    EXPECT_EQ(MAX_LIVE.value, -1);
    EXPECT_EQ(parking_percentage.value, 30);
    EXPECT_TRUE(PARK_FAKE.value);
    EXPECT_TRUE(WEEK.value);

    const Stand& a1 = stand("A1");
    // The learned half hours 17,18 share 17 with the archived 16,17, so that option is dropped
    // although its callsign differs. Half hour 20 is free, so the tow is appended.
    ASSERT_EQ(a1.options.size(), 2u);
    EXPECT_FALSE(a1.options[0].learned);
    EXPECT_EQ(a1.options[1].sequence, 2);
    EXPECT_EQ(a1.options[1].callsign, "TOW 1");
    EXPECT_TRUE(a1.options[1].learned);
    // The file gives the radius in metres and the stand keeps it in nautical miles: 18.52 / 1852 =
    // 0.01.
    EXPECT_DOUBLE_EQ(a1.radius, 0.01);
    EXPECT_TRUE(a1.radiusChanged);
    EXPECT_TRUE(stand("A2").cargo);
    EXPECT_TRUE(stand("A2").cargoChanged);
    // A1 and A2 from the archive plus M1. Z9 is not marked manual and matches no archived stand,
    // M2 and M3 are rejected for their attributes, and the manual A2 uses an id that is taken.
    ASSERT_EQ(parkAirport.stands.size(), 3u);
    const Stand& m1 = stand("M1");
    EXPECT_TRUE(m1.manual);
    // Manual stands continue the numbering after the two archived ones.
    EXPECT_EQ(m1.number, 3u);
    // 180 degrees in the file are kept as radians.
    EXPECT_NEAR(m1.heading, pi, 1e-12);
    ASSERT_EQ(m1.options.size(), 1u);
    EXPECT_TRUE(m1.options[0].learned);
    EXPECT_EQ(m1.options[0].sequence, 1);
    // Quality factors come from the merged table.
    EXPECT_EQ(factors.real, lf_QualityFactor().real);
    // Set here, where stands such as Z9 and M2 could not be taken over; the learned file of the
    // next test, with settings only, leaves it clear.
    EXPECT_TRUE(parkAirport.learnedFileIncomplete);

    const std::string log = logText();
    EXPECT_THAT(log, HasSubstr("Read from learned airport file: \"" + learnedFile + "\""));
    EXPECT_THAT(log, HasSubstr("MAX_FIT                 : 10 (max number of half hours, is 5.5 hrs decimal)"));
    EXPECT_THAT(log, HasSubstr("learned stand Z9 in " + learnedFile + " not found?"));
    EXPECT_THAT(log, HasSubstr("manually created standid M2 misses correct attributes in " + learnedFile));
    EXPECT_THAT(log, HasSubstr("manually created standid M3 misses correct attributes in " + learnedFile));
    EXPECT_THAT(log, HasSubstr("manually created standid A2 already exists in " + learnedFile));
    // The percentage of 30 is in force, but it is not listed because the learned file does not
    // name it.
    EXPECT_THAT(log, Not(HasSubstr("parking_percentage      : 30%")));
}

TEST_F(ParkAirportLoadTest, SettingsOfTheLearnedFile)
{
    writeAirport();
    writeLearned(parameter("MAX_FIT", "60") + parameter("MAX_FIT_WEEK", "10") + parameter("MAX_LIVE", "500") +
                     parameter("parking_percentage", "250") + parameter("LEARN_SOFT", "false"),
                 "");
    LEARN_SOFT.value = true;
    EXPECT_EQ(load(airportFile), "");
    // MAX_FIT decides here although MAX_FIT_WEEK is given as well, and its 60 comes out as 47,
    // which is (47 + 1) / 2 = 24 hours. MAX_LIVE is likewise brought down from 500 to 300.
    EXPECT_EQ(MAX_FIT.value, 47);
    EXPECT_FLOAT_EQ(MAX_FIT_FL.value, 24.0f);
    EXPECT_EQ(MAX_LIVE.value, 300);
    // A percentage above 100 is accepted unchanged.
    EXPECT_EQ(parking_percentage.value, 250);
    EXPECT_FALSE(LEARN_SOFT.value);
    EXPECT_FALSE(parkAirport.learnedFileIncomplete);
}

TEST_F(ParkAirportLoadTest, AHandMadeFileReplacesEveryArchivedStand)
{
    writeAirport();
    // The mere presence of the handmade parameter counts, not its value: with "false" the file
    // still replaces the archived stands.
    writeLearned(parameter("handmade", "false") + parameter("altitude", "83"),
                 "<parkpos id=\"H7\" latitude=\"51.5\" longitude=\"-0.4\" radius=\"20\">\n"
                 "<opt airl=\"BAW\" type=\"A320\" day=\"3\" hh=\"16,17\" />\n"
                 "</parkpos>\n");
    EXPECT_EQ(load(airportFile), "");
    ASSERT_EQ(parkAirport.stands.size(), 1u);
    EXPECT_EQ(parkAirport.stands[0].id, "H7");
    // The options count as archived ones, because the handmade file takes the place of the
    // archive.
    EXPECT_FALSE(parkAirport.stands[0].options[0].learned);
    EXPECT_TRUE(parkAirport.handmade);
    EXPECT_EQ(factors.real, 63);
    const std::string log = logText();
    const size_t learned = log.find("Read from learned airport file");
    const size_t overruled = log.find("A handmade airport file overruled the archived file!");
    const size_t read = log.find("Airport file read from \"" + learnedFile + "\" for Heathrow");
    // Only this position needs the check. A missing text gives npos, the largest size_t, so if one
    // of the other two were missing, a comparison below would fail by itself.
    ASSERT_NE(read, std::string::npos);
    EXPECT_LT(learned, overruled);
    EXPECT_LT(overruled, read);
    EXPECT_THAT(log, HasSubstr("handmade                : false"));
}

TEST_F(ParkAirportLoadTest, AnUnloadableLearnedFileIsKeptAsItsCopy)
{
    writeAirport();
    writeLocal(learnedFile, "<parameters");
    // An earlier copy is in the way on purpose: it must be overwritten by the file that failed to
    // load.
    writeLocal("airports/learned/thirdparty/P/EGLL.0.xml", "older copy");
    EXPECT_EQ(load(airportFile), "");
    // A broken learned file does not fail the load; the two archived stands are used as they are.
    EXPECT_EQ(parkAirport.stands.size(), 2u);
    EXPECT_EQ(readFile("airports/learned/thirdparty/P/EGLL.0.xml"), "<parameters");
    EXPECT_THAT(logText(), HasSubstr(learnedFile + " found, but could not be loaded, saved as *.0.xml: "));
    // The factors come from the archived stands.
    EXPECT_EQ(factors.real, 32);
}

TEST_F(ParkAirportLoadTest, APathThatNamesAFolderIsNotHandedToTheLoader)
{
    const std::string refused = "Error reading from file/stream";
    writeAirport();
    // Creates a folder with the exact name of the learned file, so the path exists but cannot be
    // read as a file.
    fs::create_directories(learnedFile);
    EXPECT_EQ(load(airportFile), "");
    EXPECT_EQ(parkAirport.stands.size(), 2u);
    EXPECT_THAT(logText(), HasSubstr(learnedFile + " found, but could not be loaded, saved as *.0.xml: " + refused));
    // Keeping a copy must not move or replace the folder.
    EXPECT_TRUE(fs::is_directory(learnedFile));

    // The file has to go first, since a folder of the same name cannot be created beside it.
    fs::remove(airportFile);
    fs::create_directories(airportFile);
    EXPECT_EQ(load(airportFile), airportFile + " could not be loaded: " + refused);
}

TEST_F(ParkAirportLoadTest, ALearnedFileWithoutMetaIsNotAppliedAndMarkedIncomplete)
{
    writeAirport();
    writeLocal(learnedFile, "<parameters>" + parameter("MAX_FIT", "3") + "</parameters>");
    EXPECT_EQ(load(airportFile), "");
    // The 3 from the learned file must not get through; the value stays 47.
    EXPECT_EQ(MAX_FIT.value, 47);
    EXPECT_TRUE(parkAirport.learnedFileIncomplete);
    EXPECT_TRUE(lf_backupLearnedFile(learnedFile));
    EXPECT_EQ(lf_learnedBackupPath(learnedFile), "airports/learned/thirdparty/P/EGLL.0.xml");
    // The backup is a copy, so the learned file itself is still in place.
    EXPECT_EQ(readFile(lf_learnedBackupPath(learnedFile)), readFile(learnedFile));
}

TEST_F(ParkAirportLoadTest, SameOptionNeedsACommonHalfHour)
{
    StandOption a;
    a.day = 3;
    a.registration = "G-AAAA";
    a.airline = "BAW";
    a.type = "A320";
    a.hours.set(16);
    StandOption b = a;
    b.callsign = "OTHER";
    // Everything but the callsign agrees and both have half hour 16, so the callsign plays no part
    // in the comparison.
    EXPECT_TRUE(lf_sameOption(a, b));
    b.hours.reset();
    b.hours.set(17);
    EXPECT_FALSE(lf_sameOption(a, b));
    // Restores the common half hour, so that the soft flag is what makes the difference now.
    b.hours.set(16);
    b.soft = true;
    EXPECT_FALSE(lf_sameOption(a, b));
}

} // namespace

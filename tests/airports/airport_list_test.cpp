/*
 * Checks how the airport list is read, searched by code and used to find the closest airport.
 * Apart from the display names, the tests write input/airports_p3d.xml, call gf_readAirportList
 * and then look at the list, the lookups and the log. The list must be read before a lookup can
 * find anything. Parking files are written just for the test in which two neighbouring airports
 * are compared by their stands.
 */
#include "airports/airport_list.h"
#include "core/errors.h"
#include "tests/airports/airport_fixture.h"

#include <gmock/gmock.h>

using namespace apx;
using namespace apx::test;
using ::testing::HasSubstr;

namespace {

class AirportListTest : public AirportFixture {
protected:
    void writeList(const std::string& airports)
    {
        writeLocal("input/airports_p3d.xml", "<?xml version=\"1.0\"?>\n<airports>\n" + airports + "</airports>\n");
    }
    // A parking file in airports/my_thirdparty with one stand.
    void writeStandFile(const std::string& icao, LatLon stand, const std::string& id)
    {
        writeLocal("airports/my_thirdparty/" + icao + ".xml",
                   parkingXml(parameter("altitude", "10"),
                              "<parkpos id=\"" + id + "\" latitude=\"" + std::to_string(stand.lat) +
                                  "\" longitude=\"" + std::to_string(stand.lon) + "\" radius=\"20\" />\n"));
    }
    // std::to_string writes six decimals, so 50.0 + 3.0 / 60 becomes 50.050000. The rounding is
    // worth a few centimetres, far below the distances compared here.
    static std::string airport(const std::string& code, double lat, double lon)
    {
        return "<airport code=\"" + code + "\" iata=\"\" lat=\"" + std::to_string(lat) + "\" lon=\"" +
               std::to_string(lon) + "\" alt=\"10\" />\n";
    }
};

TEST_F(AirportListTest, ReadsSortsAndFindsByExactCode)
{
    // The sample is out of order and holds a foreign element, a missing iata, a leading blank and
    // letters after a number. None of these may stop the reading.
    writeList("<airport code=\"EHAM\" iata=\"AMS\" lat=\"52.3\" lon=\"4.76\" alt=\"-11\" />\n"
              "<runway code=\"XXXX\" />\n"
              "<airport code=\"EDDF\" lat=\" 50.03\" lon=\"8.57abc\" alt=\"364.5\" />\n");
    ASSERT_TRUE(gf_readAirportList());
    ASSERT_EQ(gf_airportList().size(), 2u);
    // EDDF stands second in the file, so finding it first proves the sorting.
    EXPECT_EQ(gf_airportList()[0].icao, "EDDF");
    EXPECT_EQ(gf_airportList()[0].iata, "");
    // The number ends at the first character that cannot belong to it: "8.57abc" is read as 8.57.
    EXPECT_DOUBLE_EQ(gf_airportList()[0].longitude, 8.57);
    EXPECT_FLOAT_EQ(gf_airportList()[0].elevation, 364.5f);
    const std::optional<Airport> eham = gf_findAirport("EHAM");
    ASSERT_TRUE(eham);
    EXPECT_DOUBLE_EQ(eham->latitude, 52.3);
    // Neither the beginning of a code nor its lower-case form is a match.
    EXPECT_FALSE(gf_findAirport("EHA"));
    EXPECT_FALSE(gf_findAirport("eham"));
    EXPECT_THAT(logText(), HasSubstr("2 airports read from \"input/airports_p3d.xml\""));
    // Read once per process: a changed file is not read again.
    writeList("");
    EXPECT_TRUE(gf_readAirportList());
    EXPECT_EQ(gf_airportList().size(), 2u);
}

TEST_F(AirportListTest, DisplayNames)
{
    const auto displayed = [](const char* code, const char* iata) {
        Airport airport;
        airport.icao = code;
        airport.iata = iata;
        return airport.displayName();
    };
    EXPECT_EQ(displayed("EHAM", "AMS"), "EHAM (AMS)");
    EXPECT_EQ(displayed("EHAM", ""), "EHAM");
    // A missing ICAO code is shown as a question mark, while the iata part stays.
    EXPECT_EQ(displayed("", "XYZ"), "? (XYZ)");
}

TEST_F(AirportListTest, BadFilesAreError88AndLeaveTheListUnread)
{
    // Each row pairs a file content with a piece of the message it must cause: a missing
    // attribute, a text that is no number, a number beyond the range of double, a wrong root
    // element and XML that is not closed.
    const struct {
        const char* content;
        const char* text;
    } cases[] = {
        {"<airports><airport code=\"EGLL\" lat=\"51\" lon=\"0\" /></airports>", "alt"},
        {"<airports><airport code=\"EGLL\" lat=\"x\" lon=\"0\" alt=\"1\" /></airports>", "lat"},
        {"<airports><airport code=\"EGLL\" lat=\"1e999\" lon=\"0\" alt=\"1\" /></airports>", "range"},
        {"<list />", "input/airports_p3d.xml not found"},
        {"<airports>", "input/airports_p3d.xml not loaded "},
    };
    for (const auto& c : cases) {
        writeLocal("input/airports_p3d.xml", c.content);
        try {
            gf_readAirportList();
            // ADD_FAILURE records the failure and goes on, so the remaining rows are still tried.
            ADD_FAILURE() << c.content;
        } catch (const UserErrorException& e) {
            EXPECT_THAT(e.what(), HasSubstr("88: ")) << c.content;
            EXPECT_THAT(e.what(), HasSubstr(c.text)) << c.content;
        }
        // A failed read must leave no airports behind and must not count as the one read per
        // process, or the next row would not be read.
        EXPECT_TRUE(gf_airportList().empty());
    }
    std::filesystem::remove("input/airports_p3d.xml");
    EXPECT_THROW(gf_readAirportList(), UserErrorException);
    // Once the file is good, the next call reads it.
    writeList(airport("EGLL", 51.47, -0.4543));
    EXPECT_TRUE(gf_readAirportList());
}

TEST_F(AirportListTest, AnAirportsElementWithoutAirportsGivesAnEmptyList)
{
    writeList("");
    // The file itself is good, so there is no exception; false says that the list has no airports.
    EXPECT_FALSE(gf_readAirportList());
    EXPECT_FALSE(gf_findAirport("EGLL"));
    EXPECT_FALSE(gf_closestAirport({51.47, -0.45}));
}

// One minute of latitude is one nautical mile.
TEST_F(AirportListTest, ClosestAirportWithinFiveMiles)
{
    // Seen from 50 north, AAAA is 3 nm and BBBB 4 nm away. CCCC lies 5.01 nm from 40 north, just
    // outside the limit, and serves the last check.
    writeList(airport("AAAA", 50.0 + 3.0 / 60, 8.0) + airport("BBBB", 50.0 - 4.0 / 60, 8.0) +
              airport("CCCC", 40.0 + 5.01 / 60, 8.0));
    ASSERT_TRUE(gf_readAirportList());
    // A (3 nm) before B (4 nm): B never replaces A, so no stand comparison.
    const std::optional<Airport> closest = gf_closestAirport({50.0, 8.0});
    ASSERT_TRUE(closest);
    EXPECT_EQ(closest->icao, "AAAA");
    EXPECT_THAT(logText(), ::testing::Not(HasSubstr("is closest")));
    EXPECT_FALSE(gf_closestAirport({40.0, 8.0}));
}

TEST_F(AirportListTest, OfTwoNeighboursTheOneWithTheCloserStandWins)
{
    // AAAA (4 nm) becomes best first, then BBBB (3 nm) replaces it and AAAA is the neighbour.
    writeList(airport("AAAA", 50.0 + 4.0 / 60, 8.0) + airport("BBBB", 50.0 - 3.0 / 60, 8.0));
    ASSERT_TRUE(gf_readAirportList());
    // The stands turn the order round: B1 is 2 nm from the position and A7 1 nm, although airport
    // BBBB is closer than AAAA.
    writeStandFile("BBBB", {50.0 - 2.0 / 60, 8.0}, "B1");
    writeStandFile("AAAA", {50.0 + 1.0 / 60, 8.0}, "A7");
    std::optional<Airport> closest = gf_closestAirport({50.0, 8.0});
    ASSERT_TRUE(closest);
    EXPECT_EQ(closest->icao, "AAAA");
    const std::string log = logText();
    EXPECT_THAT(log, HasSubstr("Airport BBBB is closest, neighbour is AAAA"));
    // One minute of latitude, the distance to A7, is 1852 metres.
    EXPECT_THAT(log, HasSubstr("Airport BBBB is closest, but stand A7 at neighbouring airport AAAA is closest at 1852 meters ..."));

    // Equal stand distances keep the best airport.
    writeStandFile("BBBB", {50.0 - 1.0 / 60, 8.0}, "B1");
    // Both stands are now 1 nm away. The rewritten parking file counts without reading the airport
    // list again.
    closest = gf_closestAirport({50.0, 8.0});
    ASSERT_TRUE(closest);
    EXPECT_EQ(closest->icao, "BBBB");
}

} // namespace

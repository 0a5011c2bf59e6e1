/*
 * Checks the XML form of an airport's parking data in both directions. Some tests build an
 * AirportParkingFile in memory, save it to out.xml and look for exact pieces of text, so attribute
 * order and number format are part of what is tested. Others parse XML, read it into the global
 * parkAirport and inspect its stands, and a few chain both into a round trip. What gets saved also
 * depends on the settings flag and on shared state such as MAX_LIVE, the registration database and
 * parkAirport.handmade, which must be set before saving.
 */
#include "airports/parking_file.h"
#include "core/dbase.h"
#include "core/errors.h"
#include "core/parameter_catalogue.h"
#include "tests/airports/airport_fixture.h"

#include <gmock/gmock.h>

using namespace apx;
using namespace apx::test;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class ParkingFileTest : public AirportFixture {
protected:
    // Day, hours and the learned flag are fixed, so tests vary just the fields they look at. The
    // sequence matters for saving, because an option with sequence 0 is left out.
    static StandOption option(const std::string& reg, const std::string& airline, const std::string& type,
                              const std::string& callsign, const std::string& second, int32_t sequence)
    {
        StandOption result;
        result.registration = reg;
        result.airline = airline;
        result.type = type;
        result.callsign = callsign;
        result.secondCallsign = second;
        result.day = 3;
        result.hours = lf_hours2bitset("16,17");
        result.sequence = sequence;
        result.learned = true;
        return result;
    }
    static Stand stand(const std::string& id, std::vector<StandOption> options = {})
    {
        // The heading is in radians and the radius in metres: pi / 2 is written as 90.0, and 0.01
        // * 1852 = 18.52 as 18.5.
        return Stand(id, std::move(options), {51.4698, -0.4868}, pi / 2, 0.01 * 1852, false, false, false);
    }
    std::string saved(const AirportParkingFile& file, bool withSettings)
    {
        EXPECT_TRUE(file.save("out.xml", withSettings));
        return readFile("out.xml");
    }
    static pugi::xml_document load(const std::string& xml)
    {
        pugi::xml_document document;
        // EXPECT is needed here because ASSERT does not compile in a function that returns a
        // value. After a parse failure the test therefore runs on, and later failures may just
        // follow from it.
        EXPECT_TRUE(document.load_string(xml.c_str()));
        return document;
    }
};

TEST_F(ParkingFileTest, AGeneratedFileHoldsEveryStandInFullAndNoOptions)
{
    AirportParkingFile file{"EGLL", "London Heathrow", "/bgl/x.bgl", "unknown", 0, -1, -1, 83, {}};
    // The option is there to be dropped: a file saved without settings must hold no opt element.
    file.stands.push_back(stand("501", {option("", "BAW", "A319", "BAW2AB", "", 1)}));
    Stand pad("H1", {}, {51.4615, -0.4395}, 0.0, 15.0, true, false, true);
    file.stands.push_back(std::move(pad));
    const std::string xml = saved(file, false);
    EXPECT_THAT(xml, HasSubstr("<meta>"));
    EXPECT_THAT(xml, HasSubstr("<parameter name=\"airport_name\" value=\"London Heathrow\" />\n"
                               "\t<parameter name=\"publisher\" value=\"unknown\" />\n"
                               "\t<parameter name=\"altitude\" value=\"83\" />\n"
                               "\t<parameter name=\"num_parkpos\" value=\"2\" />\n"
                               "\t<parameter name=\"BGLpath\" value=\"/bgl/x.bgl\" />"));
    EXPECT_THAT(xml, Not(HasSubstr("LATERAL_RANGE")));
    EXPECT_THAT(xml, HasSubstr("<parkpos id=\"501\" latitude=\"51.469800\" longitude=\"-0.486800\" heading=\"90.0\" "
                               "radius=\"18.5\" cargo=\"false\" ramp=\"false\" />"));
    // A helipad carries the heli attribute where other stands carry cargo.
    EXPECT_THAT(xml, HasSubstr("<parkpos id=\"H1\" latitude=\"51.461500\" longitude=\"-0.439500\" heading=\"0.0\" "
                               "radius=\"15.0\" heli=\"true\" ramp=\"false\" />"));
    EXPECT_THAT(xml, Not(HasSubstr("<opt")));

    lf_readParkPositions(load(xml));
    ASSERT_EQ(parkAirport.stands.size(), 2u);
    const Stand& back = parkAirport.stands[0];
    EXPECT_EQ(back.id, "501");
    EXPECT_NEAR(back.heading, pi / 2, 1e-9);
    // The round trip drops the second decimal and changes the unit: 18.52 metres is written as
    // 18.5 and comes back in nautical miles as 18.5 / 1852, about 0.00999.
    EXPECT_NEAR(back.radius, 18.5 / 1852, 1e-12);
    EXPECT_TRUE(parkAirport.stands[1].heli);
    EXPECT_FALSE(parkAirport.stands[1].cargo);
}

TEST_F(ParkingFileTest, ALearnedFileWritesEachStandInTheFormItNeeds)
{
    AirportParkingFile file{"EGLL", "London Heathrow", "", "stock", 0, -1, -1, 83, {}};
    // The A320 option must not be written because its sequence is 0. Its empty callsigns are not
    // the reason, since the registration test saves an option without callsigns that has sequence
    // 2.
    file.stands.push_back(stand("501", {option("", "BAW", "A319", "BAW2AB", "BAW2AC", 1),
                                        option("", "BAW", "A320", "", "", 0)}));
    // An ordinary stand is reduced to what differs. Each changed value is written next to its own
    // change flag, and position and heading are left out.
    Stand changed = stand("502");
    changed.radiusChanged = true;
    changed.cargo = true;
    changed.cargoChanged = true;
    file.stands.push_back(std::move(changed));
    // Being manual outweighs the changed radius: the stand is written whole, with manual at the
    // end and no radius_change.
    Stand manual = stand("M1");
    manual.manual = true;
    manual.radiusChanged = true;
    file.stands.push_back(std::move(manual));
    // Minus one keeps the setting out of the file, whereas zero, set further down, is a real value
    // and is written.
    MAX_LIVE.value = -1;
    const std::string xml = saved(file, true);
    EXPECT_THAT(xml, Not(HasSubstr("\"altitude\"")));
    EXPECT_THAT(xml, Not(HasSubstr("MAX_LIVE")));
    EXPECT_THAT(xml, HasSubstr("<parameter name=\"LATERAL_RANGE\""));
    // Including the line break between the two parameters pins their order as well as the value.
    EXPECT_THAT(xml, HasSubstr("<parameter name=\"MAX_FIT\" value=\"47\" />\n\t<parameter name=\"LEARN_SOFT\""));
    // Both callsigns share one attribute, joined by a colon, and an empty registration is still
    // written as an empty reg.
    EXPECT_THAT(xml, HasSubstr("<parkpos id=\"501\">\n\t\t<opt reg=\"\" airl=\"BAW\" type=\"A319\" day=\"3\" "
                               "hh=\"16,17\" cs=\"BAW2AB:BAW2AC\" />\n\t</parkpos>"));
    EXPECT_THAT(xml, Not(HasSubstr("A320")));
    EXPECT_THAT(xml, HasSubstr("<parkpos id=\"502\" radius_change=\"true\" radius=\"18.5\" cargo_change=\"true\" "
                               "cargo=\"true\" />"));
    EXPECT_THAT(xml, HasSubstr("<parkpos id=\"M1\" latitude=\"51.469800\" longitude=\"-0.486800\" heading=\"90.0\" "
                               "radius=\"18.5\" cargo=\"false\" ramp=\"false\" manual=\"true\" />"));
    MAX_LIVE.value = 0;
    EXPECT_THAT(saved(file, true), HasSubstr("<parameter name=\"MAX_LIVE\" value=\"0\" />"));
}

TEST_F(ParkingFileTest, AHandMadeAirportKeepsEveryStandWhole)
{
    // Saving takes this flag from the global parkAirport and not from the file object. With it
    // set, altitude is written even though settings are on, unlike in the learned form above.
    parkAirport.handmade = true;
    // Of the numbers, 63 and 5 come out as Qf_real and Qf_soft and 83 as altitude.
    AirportParkingFile file{"EGLL", "London Heathrow", "", "stock", 0, 63, 5, 83, {}};
    Stand widened = stand("501");
    // Without the handmade flag this would reduce the stand to its radius; here it must have no
    // effect.
    widened.radiusChanged = true;
    file.stands.push_back(std::move(widened));
    const std::string xml = saved(file, true);
    EXPECT_THAT(xml, HasSubstr("<parameter name=\"handmade\" value=\"true\" />\n"
                               "\t<parameter name=\"altitude\" value=\"83\" />\n"
                               "\t<parameter name=\"num_parkpos\" value=\"1\" />\n"
                               "\t<parameter name=\"Qf_real\" value=\"63\" />\n"
                               "\t<parameter name=\"Qf_soft\" value=\"5\" />"));
    EXPECT_THAT(xml, HasSubstr("<parkpos id=\"501\" latitude=\"51.469800\""));
    EXPECT_THAT(xml, Not(HasSubstr("radius_change")));
}

TEST_F(ParkingFileTest, OptionsReadTheirCallsignsAndSkipTowing)
{
    // The callsign text is split at the colon. A:B:C has one part too many, so A is kept and the
    // second callsign stays empty, while :B gives an empty first callsign and B as the second. The
    // option starting with TOW is skipped before it is numbered.
    const std::string xml = parkingXml(
        "", "<parkpos id=\"A\" latitude=\"1\" longitude=\"2\">\n"
            "<opt reg=\"PH-X\" airl=\"KLM\" type=\"B738\" day=\"2\" hh=\"1,2\" cs=\"KLM123:KLM12B\" />\n"
            "<opt cs=\"TOW 1:X\" day=\"2\" />\n"
            "<opt cs=\"A:B:C\" soft=\"true\" />\n"
            "<opt cs=\":B\" />\n"
            "</parkpos>\n");
    lf_readParkPositions(load(xml));
    ASSERT_EQ(parkAirport.stands.size(), 1u);
    const std::vector<StandOption>& options = parkAirport.stands[0].options;
    ASSERT_EQ(options.size(), 3u);
    EXPECT_EQ(options[0].callsign, "KLM123");
    EXPECT_EQ(options[0].secondCallsign, "KLM12B");
    EXPECT_EQ(options[0].airline, "KLM");
    EXPECT_EQ(options[0].type, "B738");
    EXPECT_EQ(options[0].day, 2);
    EXPECT_EQ(options[0].hours, lf_hours2bitset("1,2"));
    EXPECT_EQ(options[0].sequence, 1);
    EXPECT_FALSE(options[0].learned);
    EXPECT_EQ(options[1].callsign, "A");
    EXPECT_EQ(options[1].secondCallsign, "");
    EXPECT_TRUE(options[1].soft);
    EXPECT_EQ(options[1].sequence, 2); // the towing option took no number
    EXPECT_EQ(options[2].callsign, "");
    EXPECT_EQ(options[2].secondCallsign, "B");
    EXPECT_EQ(options[2].sequence, 3);
}

TEST_F(ParkingFileTest, AKnownRegistrationTakesTheDatabasesOperatorAndType)
{
    // The third text is the operator that wins when it is filled in: G-EUPA reads back as SHT,
    // while G-EUPB has none and falls back to BAW.
    dbase.dbRegistrations["G-EUPA"] = {"BAW", "A319", "SHT", false};
    dbase.dbRegistrations["G-EUPB"] = {"BAW", "A320", "", false};
    AirportParkingFile file{"EGLL", "", "", "stock", 0, -1, -1, 83, {}};
    file.stands.push_back(stand("501", {option("G-EUPA", "XXX", "YYY", "BAW2AB", "", 1),
                                        option("G-EUPB", "XXX", "YYY", "", "", 2)}));
    const std::string xml = saved(file, true);
    // The registration is known to the database, so XXX and YYY are not written. Reading looks
    // airline and type up again, which means the database must be filled before such a file is
    // read.
    EXPECT_THAT(xml, HasSubstr("<opt reg=\"G-EUPA\" day=\"3\" hh=\"16,17\" cs=\"BAW2AB\" />"));
    lf_readParkPositions(load(xml));
    const std::vector<StandOption>& options = parkAirport.stands.at(0).options;
    EXPECT_EQ(options.at(0).airline, "SHT");
    EXPECT_EQ(options.at(0).type, "A319");
    EXPECT_EQ(options.at(1).airline, "BAW");
    EXPECT_EQ(options.at(1).type, "A320");
}

TEST_F(ParkingFileTest, ARepeatedIdIsError94AndKeepsTheStandsBeforeIt)
{
    // Stands are stored one by one and reading stops at the second A, so A and B are kept and C is
    // not reached.
    const std::string xml =
        parkingXml("", "<parkpos id=\"A\" />\n<parkpos id=\"B\" />\n<parkpos id=\"A\" />\n<parkpos id=\"C\" />\n");
    // Caught by hand so that the message can be compared and parkAirport examined afterwards.
    // ADD_FAILURE covers the case where nothing is thrown.
    try {
        lf_readParkPositions(load(xml));
        ADD_FAILURE();
    } catch (const UserErrorException& e) {
        EXPECT_STREQ(e.what(), "94: Parking position A appears more than once?");
    }
    // The error does not roll anything back: whoever catches it finds parkAirport partly filled.
    EXPECT_EQ(parkAirport.stands.size(), 2u);
}

TEST_F(ParkingFileTest, ParametersArePresentEvenWithoutValue)
{
    // Three outcomes must stay apart. A missing parameter gives an empty optional, one without a
    // value gives 0 or an empty string, and 83ft gives 83 because the leading digits count.
    const pugi::xml_document document =
        load(parkingXml(parameter("handmade", "false") + parameter("altitude", "83ft") + parameter("name", "x y") +
                            "<parameter name=\"WEEK\" />\n",
                        ""));
    // The comparison is with an optional that holds false. A plain EXPECT_FALSE on the optional
    // would ask whether the parameter is present, which is what the last check does for Qf_real.
    EXPECT_EQ(lf_readBoolParameter(document, "handmade"), std::optional<bool>(false));
    EXPECT_EQ(lf_readIntParameter(document, "altitude"), std::optional<int32_t>(83));
    EXPECT_EQ(lf_readStringParameter(document, "name"), std::optional<std::string>("x y"));
    EXPECT_EQ(lf_readIntParameter(document, "WEEK"), std::optional<int32_t>(0));
    EXPECT_EQ(lf_readStringParameter(document, "WEEK"), std::optional<std::string>(""));
    EXPECT_FALSE(lf_readIntParameter(document, "Qf_real"));
}

} // namespace

/*
 * Checks the decoding of BGL data in memory. A draft becomes bytes through test::bglFile, wordsOf
 * packs these into 32-bit words, gf_walkBglAirportRecords finds the airport records, and
 * lf_decodeAirportRecord turns each into a BglAirport with its stands. Rejected positions are
 * reported through the global scan messages, which is why the fixture resets the program state
 * before each test. Reads past the end of the words surface as std::out_of_range, and the tests on
 * damaged files rely on that.
 */
#include "airports/addon_airport_scan.h"
#include "airports/bgl_records.h"
#include "airports/bgl_to_parking.h"
#include "tests/airports/bgl_builder.h"
#include "tests/support/program_state.h"
#include "tests/support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace apx {
namespace {

using test::BglAirportDraft;
using test::BglFileDraft;
using test::BglHelipad;
using test::BglParking;
using test::BglSectionDraft;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Packs bytes in little-endian order and fills the last word with zeros: 5 bytes give (5 + 3) / 4
// = 2 words, with the fifth byte in the lowest bits of the second. The cast to unsigned char keeps
// bytes from 0x80 up from being sign-extended over the rest of the word.
BglWords wordsOf(const std::string& bytes)
{
    BglWords words((bytes.size() + 3) / 4, 0);
    for (size_t i = 0; i < bytes.size(); ++i)
        words[i / 4] |= uint32_t(static_cast<unsigned char>(bytes[i])) << (8 * (i % 4));
    return words;
}

// The default type 3 is the one the walk looks into; tests pass another value to get a section it
// has to pass over.
BglSectionDraft section(std::vector<BglAirportDraft> airports, uint32_t type = 3)
{
    BglSectionDraft s;
    s.type = type;
    s.airports = std::move(airports);
    return s;
}

std::string fileOf(std::vector<BglSectionDraft> sections)
{
    BglFileDraft draft;
    draft.sections = std::move(sections);
    return test::bglFile(draft);
}

// Wraps the airports in a single section of the default type. The vector's type is spelled out so
// that the call goes to the overload for sections.
std::string fileOf(std::vector<BglAirportDraft> airports)
{
    return fileOf(std::vector<BglSectionDraft>{section(std::move(airports))});
}

// Keeps the code reported by the walk beside the decoded airport, so a test can tell which records
// were visited and in what order.
struct Decoded {
    std::string icao;
    BglAirport airport;
};

// Decodes inside the callback, as the record offset means something only together with these
// words. The name "x.bgl" is what the expected messages quote. An out_of_range from the walk or
// the decoder passes through to the test.
std::vector<Decoded> decodeAll(const std::string& bytes)
{
    const BglWords words = wordsOf(bytes);
    std::vector<Decoded> found;
    gf_walkBglAirportRecords(words, [&](uint64_t record, bool extended, const std::string& icao) {
        found.push_back({icao, lf_decodeAirportRecord(words, record, extended, icao, "x.bgl")});
    });
    return found;
}

// A wrong number of airports fails the test without stopping it, so an empty result is replaced by
// a default airport instead of reading the front of an empty vector.
BglAirport decodeOne(const BglAirportDraft& draft)
{
    const std::vector<Decoded> found = decodeAll(fileOf({draft}));
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? BglAirport{} : found.front().airport;
}

std::vector<std::string> idsOf(const BglAirport& airport)
{
    std::vector<std::string> ids;
    for (const BglStand& stand : airport.stands)
        ids.push_back(stand.id);
    return ids;
}

// Each test reads only the scan messages of its own decoding.
class BglRecords : public ::testing::Test {
protected:
    void SetUp() override { test::resetProgramState(); }
};

// Searches for a part of a message, so tests need not repeat the whole text.
bool anyMessageContains(const std::string& part)
{
    for (const std::string& message : gf_scanMessages())
        if (message.find(part) != std::string::npos)
            return true;
    return false;
}

// From 12 on the prefix is the character that far past 'A': 12 gives 'A' and 37 gives 'Z'. The
// count simply runs on beyond the alphabet, so 38 gives '[' (65 + 26 = 91) and 63 gives 't' (65 +
// 51 = 116). Codes 0 and 11 leave the bare number, and lower codes can give prefixes of several
// letters.
TEST_F(BglRecords, StandIdsFromNameCodeAndNumber)
{
    struct Case {
        uint32_t nameCode, number;
        const char* id;
    };
    const Case cases[] = {{10, 12, "g12"}, {12, 5, "A5"}, {0, 7, "7"},   {11, 7, "7"},   {1, 3, "r3"},
                          {9, 4, "nwp4"},  {37, 2, "Z2"}, {38, 1, "[1"}, {63, 9, "t9"}, {5, 4095, "sep4095"}};
    for (const Case& c : cases) {
        BglAirportDraft draft;
        draft.parkings = {BglParking{.nameCode = c.nameCode, .number = c.number}};
        EXPECT_THAT(idsOf(decodeOne(draft)), ElementsAre(c.id)) << c.nameCode << "/" << c.number;
    }
}

TEST_F(BglRecords, ParkingFieldsAndKinds)
{
    BglAirportDraft draft;
    draft.altitudeMm = -3353; // -11 ft
    // The first parking carries airline codes, so finding g2 in the right place depends on the
    // decoder stepping over them. Types 12 and 0 are dropped without a message, and the others
    // keep their own numbers: g5 is not renumbered to g3.
    draft.parkings = {BglParking{.nameCode = 10, .type = 5, .number = 1, .radius = 30.0f, .heading = 90.0f,
                                .lat = 51.4698, .lon = -0.4868, .airlineCodes = 2},
                     BglParking{.nameCode = 10, .type = 9, .number = 2, .heading = 0.0f},
                     BglParking{.nameCode = 10, .type = 12, .number = 3},
                     BglParking{.nameCode = 10, .type = 0, .number = 4},
                     BglParking{.nameCode = 10, .type = 7, .number = 5}};
    const BglAirport airport = decodeOne(draft);
    EXPECT_EQ(airport.altitude, -11);
    ASSERT_THAT(idsOf(airport), ElementsAre("g1", "g2", "g5"));
    const BglStand& cargo = airport.stands[0];
    EXPECT_NEAR(cargo.position.lat, 51.4698, 1e-6);
    EXPECT_NEAR(cargo.position.lon, -0.4868, 1e-6);
    // Headings are stored in radians: 90 degrees times pi / 180.
    EXPECT_DOUBLE_EQ(cargo.heading, 90.0 * 0.017453292519943295);
    EXPECT_FLOAT_EQ(float(cargo.radiusMetres), 30.0f);
    EXPECT_TRUE(cargo.cargo);
    EXPECT_TRUE(cargo.ramp);
    EXPECT_FALSE(cargo.heli);
    EXPECT_FALSE(airport.stands[1].ramp);
    EXPECT_FALSE(airport.stands[1].cargo);
    // A heading of 0 is turned into a full circle, 2 pi, so north is never stored as zero here.
    EXPECT_DOUBLE_EQ(airport.stands[1].heading, 6.283185307179586);
    EXPECT_TRUE(airport.stands[2].ramp);
    EXPECT_TRUE(gf_scanMessages().empty()) << "fuel and type 0 are skipped silently";
}

// The extended layout has a parking subrecord of its own. The second half shows that the two kinds
// are not interchangeable.
TEST_F(BglRecords, ExtendedLayoutReadsItsOwnParkingRecord)
{
    BglAirportDraft draft;
    draft.extended = true;
    draft.parkings = {BglParking{.nameCode = 12, .number = 1, .airlineCodes = 1}, BglParking{.nameCode = 12, .number = 2}};
    EXPECT_THAT(idsOf(decodeOne(draft)), ElementsAre("A1", "A2"));
    // A normal parking record inside an extended airport is not its parking list.
    draft.extended = true;
    draft.parkings.clear();
    draft.extraSubrecords = {{0x3D, 48}};
    EXPECT_TRUE(decodeOne(draft).stands.empty());
}

// Both limits are exclusive: 1.0 and 200.0 are dropped while 1.1 and 199.9 stay. NaN compares
// false with any limit, so a check that merely rejects values too low or too high would let it
// through; it has to be dropped as well.
TEST_F(BglRecords, RadiusBounds)
{
    struct Case {
        float radius;
        bool kept;
    };
    const Case cases[] = {{1.0f, false}, {1.1f, true}, {199.9f, true}, {200.0f, false},
                          {std::numeric_limits<float>::quiet_NaN(), false}, {-5.0f, false}};
    for (const Case& c : cases) {
        // Without this the message left by the 1.0 case would still be found when 1.1 is checked
        // for having none.
        gf_clearScanMessages();
        BglAirportDraft draft;
        draft.parkings = {BglParking{.radius = c.radius}};
        EXPECT_EQ(decodeOne(draft).stands.size(), c.kept ? 1u : 0u) << c.radius;
        EXPECT_EQ(anyMessageContains("skipped position with radius"), !c.kept) << c.radius;
    }
    BglAirportDraft draft;
    draft.parkings = {BglParking{.radius = 200.0f}};
    decodeOne(draft);
    EXPECT_TRUE(anyMessageContains("skipped position with radius 200.0 meters, in x.bgl"));
}

TEST_F(BglRecords, PositionNearZeroOrOutsideIsSkipped)
{
    BglAirportDraft draft;
    // Parkings 1 and 3 share a latitude and differ only in longitude, 0.03 against 0.06, so
    // closeness to zero needs both values to be small. Parking 2 lies just south of the equator
    // and is kept although both its values are tiny.
    draft.parkings = {BglParking{.number = 1, .lat = 0.0005, .lon = 0.03}, BglParking{.number = 2, .lat = -0.0001, .lon = 0.01},
                     BglParking{.number = 3, .lat = 0.0005, .lon = 0.06}};
    EXPECT_THAT(idsOf(decodeOne(draft)), ElementsAre("2", "3"));
    EXPECT_TRUE(anyMessageContains("lat/lon: 0.000500,0.030000, incorrect (skipped) "));
    EXPECT_FALSE(gf_bglPositionUsable({91.0, 0.0}));
    EXPECT_FALSE(gf_bglPositionUsable({10.0, -180.5}));
    // The outer limits themselves are usable, here -90 and 180.
    EXPECT_TRUE(gf_bglPositionUsable({-90.0, 180.0}));
}

// Among equal ids the largest radius keeps the plain one and the rest get letters by falling
// radius: 30 becomes g5, 25 becomes g5a and 20 becomes g5b. Only the ids follow the radius; the
// stands stay in record order, with g6 still in third place. renameMark must be cleared again at
// the end.
TEST_F(BglRecords, DuplicateIdsGetLettersAndAreOrderedByRadius)
{
    BglAirportDraft draft;
    draft.parkings = {BglParking{.nameCode = 10, .number = 5, .radius = 20.0f},
                     BglParking{.nameCode = 10, .number = 5, .radius = 30.0f},
                     BglParking{.nameCode = 10, .number = 6, .radius = 10.0f},
                     BglParking{.nameCode = 10, .number = 5, .radius = 25.0f}};
    const BglAirport airport = decodeOne(draft);
    ASSERT_THAT(idsOf(airport), ElementsAre("g5b", "g5", "g6", "g5a"));
    EXPECT_FLOAT_EQ(float(airport.stands[1].radiusMetres), 30.0f);
    EXPECT_FLOAT_EQ(float(airport.stands[3].radiusMetres), 25.0f);
    for (const BglStand& stand : airport.stands)
        EXPECT_FALSE(stand.renameMark);
}

// The plain id and six lettered ones make 7, so one of the 8 stands has to go. Radii rise from 10
// to 17, which makes the last stand the largest.
TEST_F(BglRecords, MoreThanSevenEqualIdsDropTheRestWithAWarning)
{
    BglAirportDraft draft;
    for (int i = 0; i < 8; ++i)
        draft.parkings.push_back(BglParking{.nameCode = 10, .number = 12, .radius = float(10 + i)});
    const BglAirport airport = decodeOne(draft);
    EXPECT_EQ(airport.stands.size(), 7u);
    EXPECT_TRUE(anyMessageContains("===> Warning more then 6 the same ids g12, in x.bgl"));
    EXPECT_EQ(airport.stands.back().id, "g12") << "largest radius gets the plain id";
}

TEST_F(BglRecords, Helipads)
{
    BglAirportDraft draft;
    draft.names = {"Heliport Test"};
    // The second pad repeats the position of the first and is dropped as a double, and the fourth
    // lies at zero. Neither uses up a number, so the third pad becomes helipad2.
    draft.helipads = {BglHelipad{.lat = 51.4615, .lon = -0.4395, .size = 30.0f, .heading = 0.0f},
                     BglHelipad{.lat = 51.4615, .lon = -0.4395},
                     BglHelipad{.lat = 51.47, .lon = -0.43, .heading = 315.0f},
                     BglHelipad{.lat = 0.0, .lon = 0.0}};
    const BglAirport airport = decodeOne(draft);
    ASSERT_THAT(idsOf(airport), ElementsAre("helipad1", "helipad2"));
    EXPECT_TRUE(airport.stands[0].heli);
    EXPECT_FALSE(airport.stands[0].ramp);
    // The record holds the pad's size across, so a size of 30 is a radius of 15.
    EXPECT_DOUBLE_EQ(airport.stands[0].radiusMetres, 15.0);
    EXPECT_DOUBLE_EQ(airport.stands[0].heading, 6.283185307179586);
    // The counter holds the number the next helipad would get, one more than the two kept.
    EXPECT_EQ(airport.helipadCounter, 3);
    EXPECT_TRUE(anyMessageContains("double helipad Heliport Test (skipped) 51.461500,-0.439500"));
    EXPECT_TRUE(anyMessageContains("lat/lon helipad incorrect (skipped): "));
}

// Millimetres become feet at 304.8 to the foot: -3353 gives -11 and 3048000 exactly 10000. Values
// outside the accepted range become 0 and are not pulled to the nearest limit: 4000000 is about
// 13123 feet and -7000 about -23.
TEST_F(BglRecords, AltitudeBounds)
{
    EXPECT_EQ(gf_bglAltitudeFeet(-3353), -11);
    EXPECT_EQ(gf_bglAltitudeFeet(4000000), 0);
    EXPECT_EQ(gf_bglAltitudeFeet(3048000), 10000);
    EXPECT_EQ(gf_bglAltitudeFeet(-7000), 0);
}

// A code is a number in base 38 above five low bits that do not count, which is why setting 0x1F
// changes nothing. Letters start at digit 12 and digit 0 is a blank. Only four characters without
// a blank are valid, yet the text is returned for invalid codes too. 38 * 32 - 1 shifted right by
// five is 37, below 38, and gives an empty text.
TEST_F(BglRecords, IcaoCodes)
{
    struct Case {
        uint32_t raw;
        const char* code;
        bool valid;
    };
    const Case cases[] = {
        {test::bglEncodeIcao("EGLL"), "EGLL", true},
        {test::bglEncodeIcao("EGLL") | 0x1F, "EGLL", true},
        {test::bglEncodeIcao("K3S0"), "K3S0", true},
        {((((12u * 38) + 0) * 38 + 13) * 38 + 14) << 5, "A BC", false},
        {test::bglEncodeIcao("EGL"), "EGL", false},
        {test::bglEncodeIcao("EGLLX"), "EGLLX", false},
        {38u * 32u - 1, "", false},
        {((((12u * 38) + 1) * 38 + 13) * 38 + 14) << 5, "A6BC", true},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so a function that forgot to set it would
        // fail the check.
        bool valid = !c.valid;
        EXPECT_EQ(lf_decodeIdentifierOrRegionCode(c.raw, valid), c.code) << c.raw;
        EXPECT_EQ(valid, c.valid) << c.raw;
    }
}

// The walk itself drops a record with a three-letter code and never calls back for it, but still
// steps on to the next record.
TEST_F(BglRecords, AirportRecordsWithInvalidIcaoAreNotDecoded)
{
    BglAirportDraft bad;
    bad.rawIcao = test::bglEncodeIcao("EGL");
    BglAirportDraft good;
    good.icao = "EDDM";
    const std::vector<Decoded> found = decodeAll(fileOf({bad, good}));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].icao, "EDDM");
}

// A repeated name counts once, while two different names leave the airport without one, since
// neither is preferred. Long names are cut to 45 characters.
TEST_F(BglRecords, Names)
{
    BglAirportDraft draft;
    draft.names = {"London Heathrow"};
    EXPECT_EQ(decodeOne(draft).airportName, "London Heathrow");
    draft.names = {"London Heathrow", "London Heathrow"};
    EXPECT_EQ(decodeOne(draft).airportName, "London Heathrow");
    draft.names = {"London Heathrow", "Heathrow"};
    EXPECT_EQ(decodeOne(draft).airportName, "");
    draft.names = {std::string(60, 'N')};
    EXPECT_EQ(decodeOne(draft).airportName, std::string(45, 'N'));
}

// The parking after the name is well formed but never reached, because a size smaller than the
// header gives no usable step to the next subrecord.
TEST_F(BglRecords, NameLengthBelowItsHeaderGivesNoName)
{
    BglAirportDraft draft;
    draft.names = {"AB"};
    draft.nameLength = 2;
    draft.parkings = {BglParking{}};
    const BglAirport airport = decodeOne(draft);
    EXPECT_EQ(airport.airportName, "");
    EXPECT_EQ(airport.stands.size(), 0u) << "a subrecord of size 2 ends the subrecord walk";
}

// An empty section of another type comes first and a filler is added to the second, so the walk
// has to step over both. The stand count of EDDM shows that stands are not carried over from one
// airport to the next.
TEST_F(BglRecords, TwoAirportsAndAFillerRecord)
{
    BglAirportDraft first;
    first.icao = "EGLL";
    first.parkings = {BglParking{.number = 1}};
    BglAirportDraft second;
    second.icao = "EDDM";
    second.parkings = {BglParking{.number = 2}, BglParking{.number = 3}};
    BglSectionDraft both = section({first, second});
    both.filler = true;
    const std::vector<Decoded> found = decodeAll(fileOf({section({}, 0x22), both}));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].icao, "EGLL");
    EXPECT_EQ(found[1].icao, "EDDM");
    EXPECT_EQ(found[1].airport.stands.size(), 2u);
}

// Both drafts hold a good airport, so only the size indicator or the section type can be the cause
// of the empty result.
TEST_F(BglRecords, SectionsWithWideSubsectionsOrOtherTypesAreNotWalked)
{
    BglAirportDraft draft;
    BglSectionDraft wide = section({draft});
    wide.sizeIndicator = 0x10001;
    EXPECT_TRUE(decodeAll(fileOf({wide})).empty());
    EXPECT_TRUE(decodeAll(fileOf({section({draft}, 4)})).empty());
}

// Every prefix of a good file either decodes what it holds or raises out_of_range.
TEST_F(BglRecords, TruncatedFilesNeverReadOutsideTheWords)
{
    BglAirportDraft draft;
    draft.names = {"London Heathrow"};
    draft.helipads = {BglHelipad{}};
    draft.parkings = {BglParking{.number = 1}, BglParking{.number = 2, .airlineCodes = 3}};
    const std::string bytes = fileOf({draft});
    for (size_t size = 0; size < bytes.size(); ++size) {
        // Any other exception leaves the loop and fails the test; out_of_range is an accepted end.
        try {
            decodeAll(bytes.substr(0, size));
        } catch (const std::out_of_range&) {
        }
    }
    // The uncut file must give all three stands, 2 parkings and 1 helipad. Without this the loop
    // would also pass on a draft that never decodes.
    EXPECT_EQ(decodeAll(bytes).at(0).airport.stands.size(), 3u);
}

TEST_F(BglRecords, HostileSizesEndTheWalk)
{
    BglAirportDraft draft;
    draft.parkings = {BglParking{}};
    // A huge section count meets the end of the words, a zero-size subrecord stops the
    // subrecord walk, a parking count beyond the record reads up to the end of the file.
    BglFileDraft huge;
    huge.sections = {section({draft})};
    huge.sectionCount = 0xFFFFFFFF;
    EXPECT_THROW(decodeAll(test::bglFile(huge)), std::out_of_range);
    BglAirportDraft zero = draft;
    zero.extraSubrecords = {{0x55, 0}};
    EXPECT_TRUE(decodeOne(zero).stands.empty());
    BglAirportDraft many = draft;
    many.parkingCount = 65535;
    EXPECT_THROW(decodeAll(fileOf({many})), std::out_of_range);
    BglSectionDraft far = section({draft});
    far.subsectionOffset = 0x7FFFFFF0;
    EXPECT_THROW(decodeAll(fileOf({far})), std::out_of_range);
    // One word is too short even for the file header, so the walk throws before it reaches a
    // section.
    BglWords one = {0};
    EXPECT_THROW(gf_walkBglAirportRecords(one, [](uint64_t, bool, const std::string&) {}), std::out_of_range);
}

TEST_F(BglRecords, AirportSectionTest)
{
    const test::TempDir dir;
    BglAirportDraft draft;
    const std::string airport = fileOf({draft});
    const std::string other = fileOf({section({draft}, 0x22)});
    BglFileDraft countless;
    countless.sections = {section({})};
    countless.sectionCount = 0xFFFFFFFF;
    std::string noSections = airport;
    // Bytes 20 to 23 hold the section count, so the file still contains its airport section but
    // claims to have none.
    noSections[20] = noSections[21] = noSections[22] = noSections[23] = 0;
    struct Case {
        std::string bytes;
        bool expected;
    };
    // The answer changes between 76 and 77 bytes: the file must go on past the first section's
    // entry. A huge section count is refused even though that first section is of the airport
    // type. Unlike the walk, this test answers false for short files and does not throw.
    const Case cases[] = {{airport, true},           {other, false},
                          {airport.substr(0, 14), false}, {airport.substr(0, 20), false},
                          {airport.substr(0, 76), false}, {airport.substr(0, 77), true},
                          {noSections, false},       {test::bglFile(countless), false}};
    int n = 0;
    for (const Case& c : cases) {
        const auto path = dir / ("f" + std::to_string(n++) + ".bgl");
        test::writeFile(path, c.bytes);
        EXPECT_EQ(gf_hasAirportSection(path), c.expected) << n;
    }
    EXPECT_FALSE(gf_hasAirportSection(dir / "missing.bgl"));
}

// Exactly two spellings count, all upper or all lower case, each with its dot. This is not a
// comparison that ignores case.
TEST_F(BglRecords, ExtensionTest)
{
    EXPECT_TRUE(gf_isBglExtension(".BGL"));
    EXPECT_TRUE(gf_isBglExtension(".bgl"));
    EXPECT_FALSE(gf_isBglExtension(".Bgl"));
    EXPECT_FALSE(gf_isBglExtension("bgl"));
}

// Reading from disk must give the same words as wordsOf, otherwise the tests above would decode
// something other than the program does.
TEST_F(BglRecords, FileWordsArePaddedLittleEndian)
{
    const test::TempDir dir;
    test::writeFile(dir / "w.bgl", std::string("\x01\x02\x03\x04\x05", 5));
    BglWords words;
    ASSERT_TRUE(gf_readBglWords(dir / "w.bgl", words));
    EXPECT_THAT(words, ElementsAre(0x04030201u, 0x05u));
    EXPECT_FALSE(gf_readBglWords(dir / "missing.bgl", words));
}

// The helipad number is the counter less one, so a counter of 2 means 1 helipad. Helipads are
// already part of the positions and are not added to them.
TEST_F(BglRecords, GeneratedFileMessage)
{
    BglAirport airport;
    airport.icao = "EGLL";
    airport.stands.resize(1);
    EXPECT_EQ(gf_generatedFileMessage(airport), "Generated EGLL.xml: 1 position");
    airport.stands.resize(3);
    airport.helipadCounter = 2;
    EXPECT_EQ(gf_generatedFileMessage(airport), "Generated EGLL.xml: 3 positions, of which 1 helipad");
    airport.helipadCounter = 3;
    EXPECT_EQ(gf_generatedFileMessage(airport), "Generated EGLL.xml: 3 positions, of which 2 helipads");
}

} // namespace
} // namespace apx

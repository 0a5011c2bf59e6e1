/*
 * Checks how the database file is read: text is written to input/temp2.xml, gf_readDbaseFile
 * parses it into the global dbase, and the tests compare tables, log lines and errors. The file is
 * deleted after a successful read and stays after a failed one, so its presence is part of the
 * result. The earlier tests cover the rules for single sections and entries with small inputs. The
 * later ones use 40000 registrations, enough for the reader to split the work among threads, and
 * check that the outcome still matches file order.
 */
#include "core/dbase.h"

#include "core/dbase_lookups.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/scramble.h"
#include "platform/system/hardware.h"
#include "tests/core/dbase_test_data.h"
#include "tests/core/failing_allocation.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fmt/format.h>
#include <map>
#include <filesystem>

namespace fs = std::filesystem;
using namespace apx;
using apx::test::occurrences;
using apx::test::readFile;
using apx::test::requiredSections;
using apx::test::storedDatabase;
using apx::test::writeFile;

namespace {

// Kept relative, because the error messages quote the path exactly as input/temp2.xml.
const fs::path temp2 = fs::path("input") / "temp2.xml";

class DbaseRead : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tables are global, so anything left by another test has to go first.
        dbase = Dbase{};
        fs::create_directory("input");
        gf_openLog();
    }
    void TearDown() override
    {
        gf_closeLog();
        dbase = Dbase{};
    }

    // Writes the stored form to input/temp2.xml and reads it.
    static bool read(const std::string& readable, const std::string& raw = "")
    {
        // The readable part is converted to the stored form, while raw is for entries that must
        // reach the file as they stand, whether scrambled by hand or deliberately plain.
        writeFile(temp2, storedDatabase(readable, raw));
        return gf_readDbaseFile(temp2);
    }
    static std::string log()
    {
        // Lines may still be waiting to be written, so the log is flushed before the file is read.
        gf_flushLog();
        return readFile("Log.txt");
    }
    apx::test::TempDir dir_;
};

template <typename Exception>
std::string messageOf(const std::function<void()>& action)
{
    // Exceptions of another type pass through and fail the test, so the helper checks the type as
    // well as the text.
    try {
        action();
    } catch (const Exception& error) {
        return error.what();
    }
    return "(nothing raised)";
}

} // namespace

TEST_F(DbaseRead, SampleDatabaseLoads)
{
    ASSERT_TRUE(read(readFile(fs::path(APX_SOURCE_DIR) / "sample/dbase/dbase.xml")));
    EXPECT_FALSE(fs::exists(temp2));
    EXPECT_NE(log().find("120 dbase records read\r\n"), std::string::npos);

    EXPECT_GE(dbase.dbKnownTypes.size(), 40u);
    EXPECT_GE(dbase.dbIcaoAirlines.size(), 30u);
    EXPECT_EQ(dbase.dbRegistrations.size(), 120u);
    for (const auto* table : {&dbase.dbHighPerformanceTypes, &dbase.dbHeavyTypes, &dbase.dbLargeTypes,
                              &dbase.dbBuzjetTypes, &dbase.dbRotorcraftTypes, &dbase.dbCargoTypes,
                              &dbase.dbCargoOperators, &dbase.dbSimAddonAirports})
        EXPECT_FALSE(table->empty());
    for (const char* airline : {"AAL", "AFR", "BAW", "DAL", "DLH", "EZY", "KLM", "RYR", "UAL", "PVT", "ZZZ"})
        EXPECT_TRUE(gf_isKnownAirline(airline)) << airline;
    const std::vector<std::pair<std::string, AircraftCategory>> types{
        {"A319", Large}, {"A320", Large}, {"A321", Large}, {"B738", Large}, {"B739", Large},
        {"E190", Large}, {"CRJ9", Large}, {"DH8D", Large}, {"AT76", Large}, {"B744", Heavy},
        {"B77W", Heavy}, {"A388", Heavy}, {"C172", Light}, {"B350", Light}, {"EC35", Rotorcraft},
        {"CL60", Buzjets}, {"F16", HighPerf}};
    for (const auto& [type, category] : types) {
        // gf_categoryOfType answers Light for unknown types too, so being known is checked
        // separately.
        EXPECT_TRUE(gf_isKnownType(type)) << type;
        EXPECT_EQ(gf_categoryOfType(type), category) << type;
        EXPECT_GT(gf_halfWingspanNm(type), 0.0) << type;
    }
    // An average above 0 means that the category has at least one type with a wingspan.
    for (double average : dbase.dbCategoryHalfWingspans)
        EXPECT_GT(average, 0.0);
    // The widest span is 79.75 m. Half of it is 39.875 m, and at 1852 m to the nautical mile this
    // makes about 0.0215.
    EXPECT_DOUBLE_EQ(dbase.dbMaxHalfWingspan, 79.75 * 0.5 / 1852);

    EXPECT_EQ(gf_airlineOfRegistration("DAIZA"), "DLH");
    EXPECT_EQ(gf_operatorOfRegistration("OE-IVA"), "EJU");
    std::optional<DbaseRegistration> found;
    ASSERT_TRUE(gf_findRegistration(found, "N601FE"));
    EXPECT_TRUE(found->cargo);
    EXPECT_EQ(found->type, "MD11");

    // The sample traffic around EGLL, as its recording spells the registrations.
    const std::vector<std::pair<std::string, std::string>> recorded{
        {"GSTBA", "B77W"}, {"GXLEA", "A388"},  {"N717AN", "B77W"}, {"DAIDA", "A321"}, {"GEUUA", "A320"},
        {"PHEZA", "E190"}, {"N2331U", "B77W"}, {"FGRHA", "A319"},  {"GEUXC", "A321"}, {"GKALB", "B350"},
        {"GNWEM", "EC35"}, {"N801DZ", "B739"}, {"GEUPA", "A319"},  {"DAIZA", "A320"}, {"PHBXA", "B738"},
        {"GCIVB", "B744"}, {"N718AN", "B77W"}, {"GEUUB", "A320"},  {"EIDPA", "B738"}, {"GEZWA", "A320"},
        {"GCIVC", "B744"}, {"DACNA", "CRJ9"},  {"FHOPA", "AT76"},  {"GECOA", "DH8D"}, {"GBSCZ", "C172"}};
    for (const auto& [registration, type] : recorded)
        EXPECT_EQ(gf_typeOfRegistration(registration), type) << registration;

    ASSERT_FALSE(dbase.dbThirdPartyAirports.empty());
    EXPECT_EQ(dbase.dbThirdPartyAirports[0].publisher, "Northwind Sceneries");
    EXPECT_EQ(dbase.dbThirdPartyAirports[0].airports[0], "EGLL20"); // the sample airport
    ASSERT_FALSE(dbase.dbPublisherGroups.empty());
    EXPECT_EQ(dbase.dbPublisherGroups[0][0], "Cobalt Works"); // groups follow the sorted names texts
}

TEST_F(DbaseRead, OptionalSectionsMayBeMissing)
{
    ASSERT_TRUE(read(requiredSections));
    EXPECT_TRUE(dbase.dbSimilarTypeGroups.empty());
    EXPECT_TRUE(dbase.dbPublisherGroups.empty());
    EXPECT_TRUE(dbase.dbHalfWingspans.empty());
    EXPECT_TRUE(dbase.dbThirdPartyAirports.empty());
    EXPECT_TRUE(dbase.dbRegistrations.empty());
    // Without wingspans the averages are 0, so the fallback for a single type is 0 as well.
    EXPECT_EQ(dbase.dbCategoryHalfWingspans, (std::array<double, 6>{}));
    EXPECT_EQ(gf_halfWingspanNm("A320"), 0.0);
    // The sets are compared exactly, which shows that nothing is added to what the file lists.
    EXPECT_EQ(dbase.dbKnownTypes, (std::set<std::string>{"A320", "B744", "C172", "CL60", "EC35", "F16"}));
    EXPECT_EQ(dbase.dbIcaoAirlines, (std::set<std::string>{"BAW", "DLH"}));
    EXPECT_NE(log().find("0 dbase records read\r\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(temp2));
}

TEST_F(DbaseRead, RequiredSectionMissingOrEmptyNamesIt)
{
    struct Case {
        std::string section, element, attribute, list;
    };
    const std::vector<Case> cases{
        {"aircrafts", "aircraft", "types", "A320,B744,C172,CL60,EC35,F16"},
        {"high_performance", "hpf", "types", "F16"},
        {"heavy", "hvy", "types", "B744"},
        {"large", "lar", "types", "A320"},
        {"buzjet", "bzj", "types", "CL60"},
        {"rotorcraft", "rot", "types", "EC35"},
        {"cargo_types", "cargo_type", "types", "B744"},
        {"ICAO_airlines", "ICAO", "codes", "DLH,BAW"},
        {"cargo_operators", "ICAO", "codes", "FDX"},
        {"simaddonsP3D", "simaddonP3D", "arpts", "KBFI"},
    };
    for (const Case& c : cases) {
        // This text has to match requiredSections character by character. If it did not, find
        // would return npos and erase would throw out_of_range.
        const std::string full = "<" + c.section + "><" + c.element + " " + c.attribute + "=\"" + c.list + "\" /></" +
                                 c.section + ">";
        const std::string emptied = "<" + c.section + "><" + c.element + " " + c.attribute + "=\"\" /></" +
                                    c.section + ">";
        std::string withoutIt = requiredSections;
        withoutIt.erase(withoutIt.find(full), full.size());
        // For the heavy section this gives "61: In an xml file section heavy hvy types is empty ",
        // including the blank at the end.
        const std::string expected =
            "61: In an xml file section " + c.section + " " + c.element + " " + c.attribute + " is empty ";
        // A section that is absent and one whose list is empty must lead to the same error.
        for (const std::string& text : {withoutIt, withoutIt + emptied}) {
            // A read that fails can leave tables partly filled, so each round starts from empty
            // ones.
            dbase = Dbase{};
            EXPECT_EQ(messageOf<UserErrorException>([&] { read(text); }), expected) << c.section;
            EXPECT_TRUE(fs::exists(temp2));
        }
    }
}

TEST_F(DbaseRead, BrokenFileStaysAndIsNamed)
{
    // The inner element is never closed, so the parser has to give up.
    writeFile(temp2, "<aircrafts><aircraft types=\"x\"></aircrafts");
    const std::string message = messageOf<UserErrorException>([] { gf_readDbaseFile(temp2); });
    EXPECT_EQ(message.rfind("60: \"input/temp2.xml\" not read because of ", 0), 0u) << message;
    // The message must be longer than its fixed beginning, which shows that a reason follows.
    EXPECT_GT(message.size(), std::string("60: \"input/temp2.xml\" not read because of ").size());
    EXPECT_TRUE(fs::exists(temp2));
}

TEST_F(DbaseRead, GroupsAndDuplicates)
{
    // The second similar_types and the second dbase section hold C172 and G-EUPA. Neither may show
    // up, since only the first section of each name is read.
    ASSERT_TRUE(read(requiredSections + R"(
<similar_types><similar types="B739, B737,B738" /><similar types="B738,B737,B739" /><similar types="A320" /></similar_types>
<similar_types><similar types="C172" /></similar_types>
<publishers><pub names="Skyforge Design, SKF" /><pub names="Beta Works" /><pub names="Skyforge Design, SKF" /></publishers>
<dbase><db reg="D-AIAB" airl="DLH" type="A320" opr="" cargo="0" /><db reg="D-AIAB" airl="BAW" type="B744" /></dbase>
<dbase><db reg="G-EUPA" airl="BAW" type="A319" /></dbase>
)"));
    using Group = std::vector<std::string>;
    // Blanks are trimmed and the types within a group are sorted, so the first two groups become
    // equal. Equal groups are both kept.
    EXPECT_EQ(dbase.dbSimilarTypeGroups,
              (std::vector<Group>{{"B737", "B738", "B739"}, {"B737", "B738", "B739"}, {"A320"}}));
    // Here a repeated names text collapses into one group. The groups are sorted, but the names
    // inside a group keep the order of the file.
    EXPECT_EQ(dbase.dbPublisherGroups, (std::vector<Group>{{"Beta Works"}, {"Skyforge Design", "SKF"}}));
    ASSERT_EQ(dbase.dbRegistrations.size(), 1u);
    // The first entry wins; the repeat is logged and does not count as a record.
    EXPECT_EQ(dbase.dbRegistrations.at("D-AIAB").airline, "DLH");
    const std::string text = log();
    EXPECT_EQ(occurrences(text, "===> regcode D-AIAB already exists\r\n"), 1u);
    EXPECT_NE(text.find("1 dbase records read"), std::string::npos);
}

TEST_F(DbaseRead, WingspansBecomeHalfSpansInNauticalMiles)
{
    // A320 appears twice, CL60 has no length, and B77W is not among the known types of
    // requiredSections.
    ASSERT_TRUE(read(requiredSections + R"(
<wingspans>
  <wingspan type="A320" meters="35.8" /><wingspan type="A320" meters="99" />
  <wingspan type="B744" meters="64.4" /><wingspan type="CL60" />
  <wingspan type="B77W" meters="64.8" />
</wingspans>)"));
    EXPECT_DOUBLE_EQ(dbase.dbHalfWingspans.at("A320"), 35.8 * 0.5 / 1852); // the first entry wins
    EXPECT_DOUBLE_EQ(dbase.dbMaxHalfWingspan, 99 * 0.5 / 1852);           // but the later one counts here
    // A missing length is stored as 0 and does not drop the entry.
    EXPECT_EQ(dbase.dbHalfWingspans.at("CL60"), 0.0);
    EXPECT_FALSE(dbase.dbHalfWingspans.contains("B77W"));
    EXPECT_NE(log().find("===> wingspan model B77W is no valid model, skipped"), std::string::npos);
    // 35.8 m become 17.9 m, about 0.00967 nautical miles. The repeated entry with 99 m does not
    // enter the average, although it raises the maximum.
    EXPECT_DOUBLE_EQ(dbase.dbCategoryHalfWingspans[Large], 35.8 * 0.5 / 1852);
    EXPECT_DOUBLE_EQ(dbase.dbCategoryHalfWingspans[Heavy], 64.4 * 0.5 / 1852);
    // Categories without an entry average to 0, not to 0 / 0.
    EXPECT_EQ(dbase.dbCategoryHalfWingspans[Light], 0.0);
    EXPECT_EQ(dbase.dbCategoryHalfWingspans[Rotorcraft], 0.0);
    // EC35 is a known type without an entry, so the lookup falls back to the Rotorcraft average of
    // 0.
    EXPECT_EQ(gf_halfWingspanNm("EC35"), 0.0);
    EXPECT_DOUBLE_EQ(gf_halfWingspanNm("B744"), 64.4 * 0.5 / 1852);
}

TEST_F(DbaseRead, RegistrationFields)
{
    // The cargo texts cover both outcomes: 0 and an empty text mean false, yes and True mean true.
    ASSERT_TRUE(read(requiredSections + R"(
<dbase>
  <db reg="D-AIAB" airl="DLH" type="A320" opr="CLH" cargo="0" />
  <db reg="N601FE" airl="FDX" type="B744" cargo="yes" />
  <db reg="G-ABCD" airl="" type="" opr="" cargo="True" />
  <db reg="HB-ZOA" cargo="" />
</dbase>)"));
    const auto& table = dbase.dbRegistrations;
    EXPECT_EQ(table.at("D-AIAB").operatorCode, "CLH");
    EXPECT_FALSE(table.at("D-AIAB").cargo);
    EXPECT_TRUE(table.at("N601FE").cargo);
    // The operator attribute is missing in this entry and reads as an empty code.
    EXPECT_EQ(table.at("N601FE").operatorCode, "");
    EXPECT_TRUE(table.at("G-ABCD").cargo);
    EXPECT_EQ(table.at("G-ABCD").airline, "");
    EXPECT_EQ(table.at("G-ABCD").type, "");
    EXPECT_FALSE(table.at("HB-ZOA").cargo);
}

TEST_F(DbaseRead, StoredAirlineCodesOfOtherLengths)
{
    // The registration is scrambled by hand, because the raw part goes into the file unchanged.
    const std::string stored = gf_encryptRegcode("D-AIAB");
    // An airline of three characters counts as not scrambled: it is kept as it stands and only
    // logged.
    ASSERT_TRUE(read(requiredSections, "<dbase><db reg=\"" + stored + "\" airl=\"DLH\" /></dbase>"));
    EXPECT_EQ(dbase.dbRegistrations.at("D-AIAB").airline, "DLH");
    EXPECT_NE(log().find("===> Unencrypted airline DLH in decrypt airl?"), std::string::npos);

    dbase = Dbase{};
    // Five characters are not accepted at all, and reading ends with an error that quotes the
    // stored text.
    EXPECT_EQ(messageOf<std::runtime_error>(
                  [&] { read(requiredSections, "<dbase><db reg=\"" + stored + "\" opr=\"ABCDE\" /></dbase>"); }),
              "decrypt airl \"ABCDE\" error");
    EXPECT_TRUE(fs::exists(temp2));
}

namespace {

// A readable registration table of count entries D-0000.. with the airline DLH,
// where changes replaces the text of single entries by their index.
std::string registrationTable(int count, const std::map<int, std::string>& changes)
{
    std::string table = "<dbase>\n";
    for (int i = 0; i < count; ++i) {
        // A replacement stands for the whole line including its line break, which a test below
        // uses to find the end of an entry. The number that belongs to the index then no longer
        // occurs: replacing entry 10 takes D-00010 out of the table.
        const auto change = changes.find(i);
        table += change != changes.end() ? change->second
                                         : fmt::format("<db reg=\"D-{:05}\" airl=\"DLH\" type=\"A320\" />\n", i);
    }
    return table + "</dbase>\n";
}

} // namespace

// Large tables are unscrambled in runs on several threads; what is read must
// still be what reading every entry in file order gives.
TEST_F(DbaseRead, LargeTablesReadAsInFileOrder)
{
    constexpr int count = 40000;
    const std::string unscrambledAirline = fmt::format("<db reg=\"{}\" airl=\"BAW\" />\n", gf_encryptRegcode("G-UNSC"));
    const std::string readable = requiredSections + registrationTable(count, {
        {10, "<db reg=\"D-00003\" airl=\"BAW\" />\n"},   // a repeat inside the first run
        {30000, "<db reg=\"D-00005\" airl=\"BAW\" />\n"}, // a repeat of an entry of the first run
        {39999, "<db reg=\"D-LAST\" airl=\"DLH\" type=\"B744\" opr=\"CLH\" cargo=\"1\" />\n"},
    });
    // The unscrambled airline is stored as it stands, between two runs' repeats.
    const std::string stored = storedDatabase(readable);
    // This relies on the same code being scrambled to the same text each time, so the marker finds
    // entry 25000 in the stored file.
    const std::string marker = fmt::format("reg=\"{}\"", gf_encryptRegcode("D-25000"));
    // Searching back from the marker finds the start of the element, and the next line break ends
    // it. The entry is exchanged only after the conversion, because storedDatabase would have
    // scrambled the airline too.
    const size_t at = stored.rfind("<db ", stored.find(marker));
    const size_t end = stored.find('\n', at) + 1;
    writeFile(temp2, stored.substr(0, at) + unscrambledAirline + stored.substr(end));
    ASSERT_TRUE(gf_readDbaseFile(temp2));

    // Two of the 40000 entries are repeats and add no record, which leaves 39998. The other two
    // exchanges swap one record for another.
    EXPECT_EQ(dbase.dbRegistrations.size(), static_cast<size_t>(count - 2));
    EXPECT_EQ(dbase.dbRegistrations.at("D-00003").airline, "DLH");
    EXPECT_EQ(dbase.dbRegistrations.at("D-00005").airline, "DLH");
    EXPECT_EQ(dbase.dbRegistrations.at("G-UNSC").airline, "BAW");
    EXPECT_FALSE(dbase.dbRegistrations.contains("D-25000"));
    const DbaseRegistration& last = dbase.dbRegistrations.at("D-LAST");
    EXPECT_EQ(last.type, "B744");
    EXPECT_EQ(last.operatorCode, "CLH");
    EXPECT_TRUE(last.cargo);

    const std::string text = log();
    const size_t first = text.find("===> regcode D-00003 already exists\r\n");
    const size_t second = text.find("===> Unencrypted airline BAW in decrypt airl?\r\n");
    const size_t third = text.find("===> regcode D-00005 already exists\r\n");
    EXPECT_NE(first, std::string::npos);
    // The messages belong to entries 10, 25000 and 30000 and must appear in that order, whichever
    // thread was faster.
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    // npos is the largest size_t, so the comparison above would also hold if the third message
    // were missing.
    EXPECT_NE(third, std::string::npos);
    EXPECT_NE(text.find("39998 dbase records read"), std::string::npos);
}

TEST_F(DbaseRead, AHelperWithoutMemoryLeavesItsRunToTheReadingThread)
{
    // With one hardware thread there is no helper whose memory could run out.
    if (sys::hardwareConcurrency() < 2)
        GTEST_SKIP() << "a large table is read without helpers here";
    constexpr int count = 40000;
    // The file is written before the failure is armed, so that only the reading can run into it.
    writeFile(temp2, storedDatabase(requiredSections + registrationTable(count, {})));
    // Five runs of 8000: the hash list of a helper's run.
    test::failNextAllocationOf(8000 * sizeof(size_t));
    const bool read = gf_readDbaseFile(temp2);
    // Without this check the test would pass even if no allocation of exactly this size took
    // place, for instance after a change of the run length. With a size_t of 8 bytes the size is
    // 64000.
    EXPECT_TRUE(test::armedAllocationFailed());
    // The failure is disarmed before the remaining checks, so it cannot strike outside the read.
    test::failNextAllocationOf(0);
    EXPECT_TRUE(read);
    // The full count shows that the run whose helper failed was not lost.
    EXPECT_EQ(dbase.dbRegistrations.size(), static_cast<size_t>(count));
    EXPECT_TRUE(dbase.dbRegistrations.contains("D-39999"));
}

TEST_F(DbaseRead, AnErrorInALargeTableKeepsWhatWasReadBeforeIt)
{
    constexpr int count = 40000;
    const std::string stored = storedDatabase(requiredSections + registrationTable(count, {}));
    // A stored airline of five characters at entry 35000.
    const std::string marker = fmt::format("reg=\"{}\"", gf_encryptRegcode("D-35000"));
    const size_t at = stored.find(marker);
    // The bad operator goes right behind the registration of entry 35000; the rest of the element
    // stays as it was.
    writeFile(temp2, stored.substr(0, at) + marker + " opr=\"ABCDE\"" + stored.substr(at + marker.size()));
    EXPECT_EQ(messageOf<std::runtime_error>([] { gf_readDbaseFile(temp2); }), "decrypt airl \"ABCDE\" error");
    // Entries 0 to 34999 come before the error, which makes 35000 records. Later entries must not
    // be in the table, even if a helper had already worked on them.
    EXPECT_EQ(dbase.dbRegistrations.size(), 35000u);
    EXPECT_TRUE(dbase.dbRegistrations.contains("D-34999"));
    EXPECT_TRUE(fs::exists(temp2));
}

// An element may name an attribute twice; a repeated airline that is logged
// when read is logged in file order too, not by whichever helper reads it: here
// the helper of the second run would reach it before the first run is done.
TEST_F(DbaseRead, ARepeatedAttributeIsLoggedInFileOrder)
{
    constexpr int count = 40000;
    // The first run covers entries 0 to 7999. A helper starting at 8000 needs only a few steps to
    // reach 8005, while the first run has almost 8000 entries to pass before it reaches the repeat
    // at 7990.
    const std::string readable = requiredSections + registrationTable(count, {
        {7990, "<db reg=\"D-00003\" airl=\"BAW\" />\n"},
    });
    const std::string stored = storedDatabase(readable);
    const std::string marker = fmt::format("reg=\"{}\"", gf_encryptRegcode("D-08005"));
    const size_t at = stored.find(marker) + marker.size();
    // The first operator is scrambled properly and the second is plain, so only the second one
    // causes a log line.
    writeFile(temp2, stored.substr(0, at) + " opr=\"" + gf_encryptAirline("CLH") + "\" opr=\"EWG\"" + stored.substr(at));
    ASSERT_TRUE(gf_readDbaseFile(temp2));

    // Of two attributes with the same name the later one wins.
    EXPECT_EQ(dbase.dbRegistrations.at("D-08005").operatorCode, "EWG");
    const std::string text = log();
    const size_t repeat = text.find("===> regcode D-00003 already exists\r\n");
    const size_t unscrambled = text.find("===> Unencrypted airline EWG in decrypt airl?\r\n");
    EXPECT_NE(repeat, std::string::npos);
    EXPECT_NE(unscrambled, std::string::npos);
    // The message from entry 7990 has to come first, although a helper may have met entry 8005
    // earlier.
    EXPECT_LT(repeat, unscrambled);
}

/*
 * Checks the lookups that answer questions about aircraft types, airlines and registrations from
 * the global dbase. The fixture fills the tables by hand and empties them again, so a test may
 * change them freely. Questions about types go through the category sets and wingspans, questions
 * about registrations through the table of known codes.
 */
#include "core/dbase_lookups.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace apx;

namespace {

class DbaseLookups : public ::testing::Test {
protected:
    void SetUp() override
    {
        dbase = Dbase{};
        // MIX1 is entered both as large and as heavy to show which set is asked first, and C172 is
        // known without being in a category set.
        dbase.dbKnownTypes = {"A320", "B744", "C172", "CL60", "EC35", "F16", "MIX1"};
        dbase.dbLargeTypes = {"A320", "MIX1"};
        dbase.dbHeavyTypes = {"B744", "MIX1"};
        dbase.dbBuzjetTypes = {"CL60"};
        dbase.dbRotorcraftTypes = {"EC35"};
        dbase.dbHighPerformanceTypes = {"F16"};
        dbase.dbIcaoAirlines = {"DLH", "PVT", "ZZZ"};
        dbase.dbHalfWingspans = {{"A320", 0.01}, {"B744", 0.02}};
        // The places follow the category numbers: Light, Buzjets, Large, Heavy, HighPerf,
        // Rotorcraft.
        dbase.dbCategoryHalfWingspans = {0.005, 0.007, 0.011, 0.021, 0.003, 0.004};
        // D-AIAB and DA-IAB both become DAIAB without the dash, so a lookup of that text has to
        // choose between them.
        dbase.dbRegistrations = {
            {"D-AIAB", {"DLH", "A320", "", false}},
            {"DA-IAB", {"CLH", "A319", "DLH", false}},
            {"N901AN", {"AAL", "B738", "", false}},
            {"OOABC", {"BCS", "B752", "DHL", true}},
        };
    }
    void TearDown() override { dbase = Dbase{}; }
};

} // namespace

TEST_F(DbaseLookups, CategoriesTakeTheFirstSetInTheirOrder)
{
    // MIX1 comes out as Large, so the large set takes precedence over the heavy one. Types in none
    // of the sets are Light, whether known, unknown or empty.
    const std::vector<std::pair<std::string, AircraftCategory>> cases{
        {"A320", Large}, {"B744", Heavy}, {"MIX1", Large}, {"CL60", Buzjets}, {"EC35", Rotorcraft},
        {"F16", HighPerf}, {"C172", Light}, {"XXXX", Light}, {"", Light}};
    for (const auto& [type, category] : cases)
        EXPECT_EQ(gf_categoryOfType(type), category) << type;
}

TEST_F(DbaseLookups, KnownCodesAreExactAndNeverEmpty)
{
    // Even with an empty entry in the sets, an empty code has to count as unknown.
    dbase.dbKnownTypes.insert("");
    dbase.dbIcaoAirlines.insert("");
    EXPECT_TRUE(gf_isKnownType("A320"));
    EXPECT_FALSE(gf_isKnownType("a320"));
    EXPECT_FALSE(gf_isKnownType(""));
    EXPECT_TRUE(gf_isKnownAirline("ZZZ"));
    EXPECT_FALSE(gf_isKnownAirline("dlh"));
    EXPECT_FALSE(gf_isKnownAirline(""));
}

TEST_F(DbaseLookups, HalfWingspanFallsBackToTheCategoryAverage)
{
    EXPECT_DOUBLE_EQ(gf_halfWingspanNm("A320"), 0.01);
    // CL60 has no wingspan of its own and takes the Buzjets average at index 1.
    EXPECT_DOUBLE_EQ(gf_halfWingspanNm("CL60"), 0.007);
    EXPECT_DOUBLE_EQ(gf_halfWingspanNm("XXXX"), 0.005); // unknown: Light
}

TEST_F(DbaseLookups, CategoryNames)
{
    const char* names[] = {"Light", "Buzjets", "Large", "Heavy", "HighPerf", "Rotorcraft"};
    for (int32_t category = 0; category < 6; ++category)
        EXPECT_EQ(gf_categoryName(category), names[category]);
    // Valid numbers are 0 to 5; the neighbours on both sides must throw.
    EXPECT_THROW(gf_categoryName(6), std::out_of_range);
    EXPECT_THROW(gf_categoryName(-1), std::out_of_range);
}

TEST(DbaseRegistrationSpellings, DashesAreTriedOnlyWhereNoneCanBe)
{
    using Spellings = std::vector<std::string>;
    // The code as given comes first, then the dash after two characters, then after one. This
    // order decides which record is found when several spellings are known.
    EXPECT_EQ(gf_registrationSpellings("DAIAB"), (Spellings{"DAIAB", "DA-IAB", "D-AIAB"}));
    EXPECT_EQ(gf_registrationSpellings("N12345"), Spellings{"N12345"});
    EXPECT_EQ(gf_registrationSpellings("G-ABCD"), Spellings{"G-ABCD"});
    EXPECT_EQ(gf_registrationSpellings("JA80"), Spellings{"JA80"});
    EXPECT_EQ(gf_registrationSpellings(""), Spellings{""});
}

TEST_F(DbaseLookups, FindRegistrationFillsOrLeavesTheResult)
{
    std::optional<DbaseRegistration> found;
    // The search takes the code exactly as written, so DAIAB does not find D-AIAB, and a miss
    // leaves the optional empty.
    EXPECT_FALSE(gf_findRegistration(found, "DAIAB"));
    EXPECT_FALSE(found);
    ASSERT_TRUE(gf_findRegistration(found, "OOABC"));
    EXPECT_EQ(found->airline, "BCS");
    EXPECT_EQ(found->operatorCode, "DHL");
    EXPECT_TRUE(found->cargo);
    EXPECT_FALSE(gf_findRegistration(found, "OO-ABC"));
    EXPECT_EQ(found->airline, "BCS"); // the earlier hit stays
    // A new hit replaces the whole record, so operator DHL and the cargo flag of the earlier one
    // must be gone.
    ASSERT_TRUE(gf_findRegistration(found, "D-AIAB"));
    EXPECT_EQ(found->airline, "DLH");
    EXPECT_EQ(found->operatorCode, "");
    EXPECT_FALSE(found->cargo);
}

TEST_F(DbaseLookups, RegistrationCodesComeFromTheFirstKnownSpelling)
{
    // DAIAB: DA-IAB (second spelling) is known before D-AIAB (third).
    EXPECT_EQ(gf_airlineOfRegistration("DAIAB"), "CLH");
    EXPECT_EQ(gf_typeOfRegistration("DAIAB"), "A319");
    EXPECT_EQ(gf_operatorOfRegistration("DAIAB"), "DLH");
    dbase.dbRegistrations.erase("DA-IAB");
    EXPECT_EQ(gf_airlineOfRegistration("DAIAB"), "DLH"); // found only with one letter before the dash
    EXPECT_EQ(gf_typeOfRegistration("DAIAB"), "A320");
    EXPECT_EQ(gf_operatorOfRegistration("DAIAB"), "");
    EXPECT_EQ(gf_airlineOfRegistration("N901AN"), "AAL");
    EXPECT_EQ(gf_airlineOfRegistration("XXXXX"), "");
    EXPECT_EQ(gf_typeOfRegistration(""), "");
}

TEST(DbaseLookupsBeforeReading, FindNothing)
{
    // There is no fixture here, so the global tables are emptied by hand. Empty tables give
    // neutral answers: Light, false, 0.0 or an empty text.
    dbase = Dbase{};
    EXPECT_EQ(gf_categoryOfType("B744"), Light);
    EXPECT_FALSE(gf_isKnownType("B744"));
    EXPECT_FALSE(gf_isKnownAirline("DLH"));
    EXPECT_EQ(gf_halfWingspanNm("B744"), 0.0);
    EXPECT_EQ(gf_typeOfRegistration("D-AIAB"), "");
}

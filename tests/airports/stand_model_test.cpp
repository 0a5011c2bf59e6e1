/*
 * Checks the building blocks of the stand table: the text form of the half hours, the stand
 * constructor, the test for a set position, the search for overlapping stands and the quality
 * factors with their texts. The neighbour search and the factors work on the global
 * parkAirport.stands, so those tests fill that list first and clear or cut it between steps.
 * Stands must be numbered before neighbours are looked for, because neighbours are stored as stand
 * numbers starting at 1.
 */
#include "airports/hours_bitset.h"
#include "airports/quality_factor.h"
#include "airports/stand_table.h"
#include "tests/airports/airport_fixture.h"

#include <gmock/gmock.h>

using namespace apx;
using namespace apx::test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

using StandModel = AirportFixture;

HoursBitset slots(std::initializer_list<int> list)
{
    HoursBitset hours;
    for (int slot : list)
        hours.set(static_cast<size_t>(slot));
    return hours;
}

// Reading is lenient within an entry: a leading blank, letters after the number and a trailing
// comma pass without a warning, so " 7,8abc,9," gives 7, 8 and 9. A real error ends the reading
// but keeps what came before it: "1,x,3" gives only 1.
TEST_F(StandModel, HoursTextBothWays)
{
    EXPECT_EQ(lf_bitset2hours(slots({0, 13, 47})), "0,13,47");
    EXPECT_EQ(lf_bitset2hours({}), "");
    EXPECT_EQ(lf_hours2bitset("3,4,5"), slots({3, 4, 5}));
    EXPECT_EQ(lf_hours2bitset(" 7,8abc,9,"), slots({7, 8, 9}));
    EXPECT_EQ(lf_hours2bitset(""), slots({}));
    // Has to come before the bad texts below, which put this name into the log.
    EXPECT_THAT(logText(), ::testing::Not(HasSubstr("lf_hours2bitset")));

    const struct {
        const char* text;
        HoursBitset expected;
        const char* warning;
    } bad[] = {
        {"1,x,3", slots({1}), "exception invalid stoi argument in lf_hours2bitset"},
        {"48", slots({}), "exception invalid bitset position in lf_hours2bitset"},
        {"2,-1", slots({2}), "exception invalid bitset position in lf_hours2bitset"},
        {"5,99999999999", slots({5}), "exception stoi argument out of range in lf_hours2bitset"},
    };
    for (const auto& c : bad) {
        EXPECT_EQ(lf_hours2bitset(c.text), c.expected) << c.text;
        EXPECT_THAT(logText(), HasSubstr(c.warning)) << c.text;
    }
}

TEST_F(StandModel, AStandConvertsItsRadiusAndStartsClear)
{
    const Stand stand("A1", {StandOption{}}, {51.0, -0.5}, pi, 18.52, true, false, false);
    // The radius is given in metres and stored in nautical miles: 18.52 / 1852 = 0.01. The heading
    // is kept as passed in.
    EXPECT_DOUBLE_EQ(stand.radius, 0.01);
    EXPECT_DOUBLE_EQ(stand.heading, pi);
    EXPECT_EQ(stand.number, 0u);
    EXPECT_EQ(stand.options.size(), 1u);
    EXPECT_GE(stand.neighbours.capacity(), 8u);
    EXPECT_TRUE(stand.cargo);
    EXPECT_FALSE(stand.manual || stand.taken || stand.occupied || stand.reserved || stand.blocked);
}

// A position counts as unset only when both coordinates lie in a small corner north and east of
// 0/0. Leaving it in one of them is enough to be set: a latitude just below 0, or a longitude of
// 0.06 where 0.05 is still inside.
TEST_F(StandModel, PositionIsSetOutsideTheCornerAtZeroZero)
{
    EXPECT_FALSE(lf_positionIsSet({0.0005, 0.03}));
    EXPECT_FALSE(lf_positionIsSet({0.0, 0.0}));
    EXPECT_FALSE(lf_positionIsSet({0.0009, 0.05}));
    EXPECT_TRUE(lf_positionIsSet({-0.0001, 0.01}));
    EXPECT_TRUE(lf_positionIsSet({0.0005, 0.06}));
}

// Metres east of 0/0 along the equator, where a minute of longitude is a nautical mile.
LatLon east(double metres)
{
    return {0.0, metres / 1852.0 / 60.0};
}

// Two stands are neighbours when the sum of their radii is greater than 1.1 times their distance.
// A and B give 40 > 39.6, G and H only 40 < 40.7. At distance 0 the strict comparison matters: C
// and D give 0 > 0 and are not neighbours, while E and F give 5 > 0 and are.
TEST_F(StandModel, NeighboursOverlapStrictly)
{
    auto& stands = parkAirport.stands;
    stands.emplace_back("A", std::vector<StandOption>{}, east(0), 0.0, 20.0, false, false, false);
    stands.emplace_back("B", std::vector<StandOption>{}, east(36), 0.0, 20.0, false, false, false);
    stands.emplace_back("C", std::vector<StandOption>{}, east(1000), 0.0, 0.0, false, false, false);
    stands.emplace_back("D", std::vector<StandOption>{}, east(1000), 0.0, 0.0, false, false, false);
    stands.emplace_back("E", std::vector<StandOption>{}, east(2000), 0.0, 5.0, false, false, false);
    stands.emplace_back("F", std::vector<StandOption>{}, east(2000), 0.0, 0.0, false, false, false);
    stands.emplace_back("G", std::vector<StandOption>{}, east(3000), 0.0, 20.0, false, false, false);
    stands.emplace_back("H", std::vector<StandOption>{}, east(3037), 0.0, 20.0, false, false, false);
    lf_numberStands();
    lf_findNeighbourStands();
    EXPECT_THAT(stands[0].neighbours, ElementsAre(2u)); // 40 > 1.1 x 36
    EXPECT_THAT(stands[1].neighbours, ElementsAre(1u));
    EXPECT_THAT(stands[2].neighbours, IsEmpty()); // same place, both radii 0
    EXPECT_THAT(stands[4].neighbours, ElementsAre(6u));
    EXPECT_THAT(stands[5].neighbours, ElementsAre(5u));
    EXPECT_THAT(stands[6].neighbours, IsEmpty()); // 40 < 1.1 x 37
    EXPECT_EQ(stands[7].number, 8u);

    // Only A remains, still listing stand 2 from the first run. The second run must empty the old
    // lists before it fills them.
    stands.erase(stands.begin() + 1, stands.end());
    lf_findNeighbourStands();
    EXPECT_THAT(stands[0].neighbours, IsEmpty());
}

// A sequence of 0 marks an option as dropped from the computation, hence the default of 1.
StandOption option(int32_t day, HoursBitset hours, bool soft = false, int32_t sequence = 1)
{
    StandOption result;
    result.day = day;
    result.hours = hours;
    result.soft = soft;
    result.sequence = sequence;
    return result;
}

// All stands share one position, so a test varies only the radius and the options.
void addStand(double radiusMetres, std::vector<StandOption> options)
{
    parkAirport.stands.emplace_back("S" + std::to_string(parkAirport.stands.size()), std::move(options), LatLon{},
                                    0.0, radiusMetres, false, false, false);
}

TEST_F(StandModel, QualityFactors)
{
    addStand(20, {});
    QualityFactors factors = lf_QualityFactor();
    // -1 means that no stand has any option, as opposed to 0 for options that score nothing; its
    // text is two blanks.
    EXPECT_EQ(factors.real, -1);
    EXPECT_EQ(factors.soft, -1);
    EXPECT_EQ(lf_qualityFactorText(factors.real, factors.soft), "  ");

    parkAirport.stands.clear();
    addStand(20, {option(3, slots({16, 17}))});
    factors = lf_QualityFactor();
    // 10149 x 0.00625 = 63.4, rounded to 63. The empty 5 m stand added below has a weight of 0.3
    // and lowers this to 63.4 / 1.3 = 48.8, so 49.
    EXPECT_EQ(factors.real, 63);
    EXPECT_EQ(factors.soft, 0);
    addStand(5, {});
    EXPECT_EQ(lf_QualityFactor().real, 49); // W = 1.3

    // Weights by radius: 6 m 0.3, 9 m 1.5, 12 m 1.0; a soft option scores the soft factor only.
    parkAirport.stands.clear();
    addStand(9, {option(3, slots({16, 17}), true)});
    addStand(12, {});
    factors = lf_QualityFactor();
    EXPECT_EQ(factors.real, 0);
    EXPECT_EQ(factors.soft, 38); // 10149 x 1.5 / 2.5 x 0.00625
    addStand(6, {});
    // 10149 x 1.5 / 2.8 x 0.00625 = 33.98, which gives 34: the factor is rounded, not cut off.
    EXPECT_EQ(lf_QualityFactor().soft, 34); // W = 2.8

    // Dropped options count for nothing, but the stand has options.
    parkAirport.stands.clear();
    addStand(20, {option(3, slots({1}), false, 0), option(4, slots({1}), true, 0)});
    factors = lf_QualityFactor();
    EXPECT_EQ(factors.real, 0);
    EXPECT_EQ(factors.soft, 0);

    // A fully used stand is limited to 100.
    parkAirport.stands.clear();
    std::vector<StandOption> full;
    // 200 options spread over days 1 to 7, with all 48 slots set in each, push the sum far beyond
    // the limit.
    for (int32_t n = 0; n < 200; ++n)
        full.push_back(option(n % 7 + 1, HoursBitset().set()));
    addStand(20, std::move(full));
    EXPECT_EQ(lf_QualityFactor().real, 100);
}

// From a real factor of 45 on it stands alone; at 44 the soft factor follows after a slash, unless
// it is only left out because the real one is high enough, as with 63. Both numbers are padded to
// two places, so 7 becomes " 7" and -1 fills its field.
TEST_F(StandModel, QualityFactorTexts)
{
    EXPECT_EQ(lf_qualityFactorText(44, 0), "44/ 0");
    EXPECT_EQ(lf_qualityFactorText(63, 0), "63");
    EXPECT_EQ(lf_qualityFactorText(45, 12), "45");
    EXPECT_EQ(lf_qualityFactorText(-1, 7), "-1/ 7");
    EXPECT_EQ(lf_qualityFactorText(7, -1), " 7/-1");
}

} // namespace

// The livery matcher on a fixed catalogue: which title each kind of aircraft gets, and at
// which step, for live and parked aircraft.
#include "airports/parking_services.h"
#include "core/dbase.h"
#include "core/dbase_lookups.h"
#include "core/parameter_catalogue.h"
#include "liveries/livery_index.h"
#include "liveries/livery_matching.h"
#include "liveries/matching_outcomes.h"
#include "tests/liveries/index_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <set>

namespace apx::test {
namespace {

using ::testing::ElementsAre;

class MatchingTest : public LiveryIndexTest {
protected:
    void SetUp() override
    {
        LiveryIndexTest::SetUp();
        // B739 has no livery in the catalogue and can only be served through its group, by a B738.
        dbase.dbSimilarTypeGroups = {{"B737", "B738", "B739"}, {"A319", "A320", "A321"}};
        // The third text of a record is the airline that the matcher is expected to borrow for an
        // aircraft whose own airline has no livery. It is empty for PH-XYZ, which must therefore
        // stay unmatched although KLM has a B738.
        dbase.dbRegistrations = {
            {"D-AIAB", {"DLH", "A320", "DLH", false}},
            {"N901AN", {"AAL", "B738", "AAL", false}},
            {"PH-XYZ", {"KLM", "B738", "", false}},
        };
    }

    // The order of the list counts: with RANDOM off the tests expect the first fitting livery, so
    // "AAL 737 A" must stay before "AAL 737 B". There is one freighter, one Light type without a
    // generic livery (B350), and no generic A320 or B738, so that each step of the ladder has a
    // case that ends there and one that falls through.
    void buildCatalogue()
    {
        buildIndex({
            livery("AAL", "B738", "AAL 737 A"),
            livery("AAL", "B738", "AAL 737 B"),
            livery("DLH", "A320", "DLH A320 fleet"),
            livery("DLH", "A320", "DLH A320 special", false, "D-AIAB"),
            livery("BAW", "B744", "BAW 744"),
            livery("FDX", "B744", "FDX 744 freighter", true),
            livery("KLM", "B738", "FSLTL_B738_KLM"),
            livery("TRA", "B738", "fsltl_b738_tra"),
            livery("KLM", "B350", "KLM King Air"),
            livery("ZZZ", "B77W", "Generic 777"),
            livery("ZZZ", "C172", "Generic Cessna"),
            livery("PVT", "C172", "Private Cessna"),
        });
        // What the registration-code processing leaves in the index.
        liveryIndex.regcodeTitles["D-AIAB"] = gf_liveryIndexTitle("DLH A320 special");
        // Must follow the build, since the views point at title text held by the index. Being
        // special keeps this title from aircraft that merely share its airline and type; only the
        // registration leads to it.
        liveryIndex.specialTitles.insert(gf_liveryIndexTitle("DLH A320 special"));
    }

    // A live aircraft of the type's category.
    static Aircraft live(std::string airline, std::string type, std::string registration = "", bool cargo = false)
    {
        Aircraft record = aircraft(std::move(airline), std::move(type), std::move(registration), cargo);
        // Reads the type from the record, as the parameter has been moved from. The Light steps of
        // the ladder depend on this category.
        record.category = gf_categoryOfType(record.type);
        return record;
    }
};

// One row of the table. An empty title with step 0 means that no livery is expected; steps count
// from 1.
struct LiveCase {
    const char* name;
    int32_t depth;
    Aircraft aircraft;
    const char* title;
    int32_t step;
};

TEST_F(MatchingTest, LiveAircraftTable)
{
    buildCatalogue();
    // The rows come in pairs where possible, one that matches and one that just misses. AAL B739
    // finds "AAL 737 A" through its type group at depth 3 and nothing at depth 2. A cargo aircraft
    // may take a pax livery of its own airline (BAW B744), but not one of a foreign airline (UNK
    // B350), and a pax aircraft gets no cargo livery at all. The Light rows reach steps 4 and 5 at
    // depth 3 already, while the B77W needs depth 4 for its generic livery.
    const std::vector<LiveCase> cases{
        {"registration", 4, live("DLH", "A320", "DAIAB"), "DLH A320 special", 1},
        {"registration alone at depth 1", 1, live("DLH", "A320", "DAIAB"), "DLH A320 special", 1},
        {"depth 1 without registration code", 1, live("DLH", "A320"), "", 0},
        {"airline and type avoid the special title", 4, live("DLH", "A320"), "DLH A320 fleet", 2},
        {"airline of the registration", 2, live("UNK", "B738", "N901AN"), "AAL 737 A", 2},
        {"registration without operator", 4, live("UNK", "B738", "PH-XYZ"), "", 0},
        {"similar type of the airline", 3, live("AAL", "B739"), "AAL 737 A", 3},
        {"similar type needs depth 3", 2, live("AAL", "B739"), "", 0},
        {"cargo aircraft takes a pax livery of its airline", 4, live("BAW", "B744", "", true), "BAW 744", 2},
        {"cargo livery", 4, live("FDX", "B744", "", true), "FDX 744 freighter", 2},
        {"pax aircraft never gets a cargo livery", 4, live("FDX", "B744"), "", 0},
        {"generic at depth 4", 4, live("UNK", "B77W"), "Generic 777", 4},
        {"no generic Heavy at depth 3", 3, live("UNK", "B77W"), "", 0},
        {"private takes the generic livery first", 2, live("PVT", "C172"), "Generic Cessna", 4},
        {"unknown airline, Light, generic", 3, live("UNK", "C172"), "Generic Cessna", 4},
        {"unknown airline, Light, any airline", 3, live("UNK", "B350"), "KLM King Air", 5},
        {"unknown airline, Light, not at depth 2", 2, live("UNK", "B350"), "", 0},
        {"Light type without livery takes one of its category", 4, live("UNK", "C150"), "KLM King Air", 6},
        {"cargo Light aircraft without cargo livery", 4, live("UNK", "B350", "", true), "", 0},
        {"unknown airline, Large type", 4, live("UNK", "A320"), "", 0},
        {"rotorcraft of a category without livery", 4, live("UNK", "EC35"), "", 0},
        {"empty airline never tries the registration's airline", 4, live("", "B738", "N901AN"), "", 0},
        {"empty airline, Light, generic", 4, live("", "C172"), "Generic Cessna", 4},
    };
    // One counter for each step, so step 4 is at index 3. The table adds up to 2, 4, 1, 4, 1 and 1
    // matches; the ten rows without a livery must not move any counter.
    std::array<int32_t, 6> expectedCounts{};
    for (const LiveCase& c : cases) {
        MATCHING_DEPTH.value = c.depth;
        // The matcher writes its result into the aircraft, so it works on a copy of the constant
        // row.
        Aircraft a = c.aircraft;
        gf_matchLiveLivery(a);
        EXPECT_EQ(a.liveryTitle, c.title) << c.name;
        if (c.step > 0)
            ++expectedCounts[c.step - 1];
    }
    for (size_t step = 0; step < expectedCounts.size(); ++step)
        EXPECT_EQ(matchStepCounts[step], expectedCounts[step]) << "step " << step + 1;
}

TEST_F(MatchingTest, FsltlFlagFollowsTheTitleCaseSensitively)
{
    buildCatalogue();
    Aircraft klm = live("KLM", "B738");
    gf_matchLiveLivery(klm);
    EXPECT_EQ(klm.liveryTitle, "FSLTL_B738_KLM");
    EXPECT_TRUE(klm.fsltl);
    Aircraft tra = live("TRA", "B738");
    // The flag is set beforehand, so the check below shows that the matcher clears it and does not
    // just leave it alone.
    tra.fsltl = true;
    gf_matchLiveLivery(tra);
    EXPECT_EQ(tra.liveryTitle, "fsltl_b738_tra");
    EXPECT_FALSE(tra.fsltl);
    // Without a title the flag stays as it was.
    Aircraft none = live("UNK", "A320");
    none.fsltl = true;
    gf_matchLiveLivery(none);
    EXPECT_TRUE(none.fsltl);
}

TEST_F(MatchingTest, LogLineNamesTheStepOnlyWithLogOn)
{
    buildCatalogue();
    // Throws away the lines logged while building, so that the check at the end sees only the
    // matcher's own.
    newLogLines();
    Aircraft a = live("UNK", "B738", "N901AN");
    a.callsignKey = "UNK12";
    a.origin = "AMS";
    a.destination = "JFK";
    gf_matchLiveLivery(a);
    LOG.value = false;
    Aircraft quiet = live("AAL", "B738");
    gf_matchLiveLivery(quiet);
    // The line keeps the aircraft's own airline UNK although the livery is one of AAL, found by
    // way of the registration; "=2=" is the step. The second aircraft matches too, but with LOG
    // off it leaves no line.
    EXPECT_THAT(newLogLines(), ElementsAre("          UNK12    N901AN   AMS->JFK UNK B738 =2= AAL 737 A"));
}

TEST_F(MatchingTest, RandomOffGivesTheSameTitleEveryTime)
{
    buildCatalogue();
    std::set<std::string> titles;
    for (int i = 0; i < 100; ++i) {
        Aircraft a = live("AAL", "B738");
        gf_matchLiveLivery(a);
        titles.insert(std::string(a.liveryTitle));
    }
    // One title after a hundred matches, and it is the first of the two in the catalogue.
    EXPECT_EQ(titles, (std::set<std::string>{"AAL 737 A"}));

    RANDOM.value = true;
    titles.clear();
    // If the draws are even, the chance that one of two titles stays away for 200 draws is
    // practically nil, so this check does not fail by bad luck.
    for (int i = 0; i < 200; ++i) {
        Aircraft a = live("AAL", "B738");
        gf_matchLiveLivery(a);
        titles.insert(std::string(a.liveryTitle));
    }
    EXPECT_EQ(titles, (std::set<std::string>{"AAL 737 A", "AAL 737 B"}));
}

TEST_F(MatchingTest, SpecialTitlesOnlyThroughTheirRegistration)
{
    // "Special 1" stands before the fleet liveries, so it is the first candidate with RANDOM off
    // and the matcher has to get past it. For the A319 the airline has nothing but a special
    // title.
    buildIndex({
        livery("DLH", "A320", "Special 1", false, "D-AAAA"),
        livery("DLH", "A320", "Fleet 1", false, "D-ZZZA"),
        livery("DLH", "A320", "Fleet 2", false, "D-ZZZB"),
        livery("DLH", "A319", "Special 2", false, "D-AAAB"),
        livery("ZZZ", "A319", "Generic A319"),
    });
    // Marked after the build, because the set holds views of titles in the index.
    for (const char* title : {"Special 1", "Special 2"})
        liveryIndex.specialTitles.insert(gf_liveryIndexTitle(title));

    // RANDOM off: the first candidate is special five times over, then the first other one.
    Aircraft a320 = live("DLH", "A320");
    gf_matchLiveLivery(a320);
    EXPECT_EQ(a320.liveryTitle, "Fleet 1");
    // Only special titles of the airline: the ladder goes on to the generic livery.
    Aircraft a319 = live("DLH", "A319");
    gf_matchLiveLivery(a319);
    EXPECT_EQ(a319.liveryTitle, "Generic A319");
    // Index 3 is step 4, the generic livery. The A320 before it was counted at another step.
    EXPECT_EQ(matchStepCounts[3], 1);

    RANDOM.value = true;
    // None of the hundred draws may end on the special title, even though it is among the
    // candidates for this airline and type.
    for (int i = 0; i < 100; ++i) {
        Aircraft again = live("DLH", "A320");
        gf_matchLiveLivery(again);
        EXPECT_NE(again.liveryTitle, "Special 1");
    }
}

TEST_F(MatchingTest, RefusedTitlesAreSkippedForTheNextCandidate)
{
    buildIndex({
        livery("AAL", "B738", "AAL 737 A"),
        livery("AAL", "B738", "AAL 737 B"),
        livery("DLH", "A320", "DLH A320 fleet"),
        livery("DLH", "A320", "DLH A320 D-AIAB", false, "D-AIAB"),
        livery("ZZZ", "B738", "Generic 737"),
    });
    liveryIndex.regcodeTitles["D-AIAB"] = gf_liveryIndexTitle("DLH A320 D-AIAB");
    // A refusal goes by the title alone: the aircraft here is an AAL B738 even when the title
    // belongs to DLH. Refusals add up during the test; the three made here stay well below the
    // twentieth, which raises an error.
    const auto refuse = [](std::string_view title) {
        Aircraft failed = aircraft("AAL", "B738");
        failed.liveryTitle = gf_liveryIndexTitle(title);
        gf_addUncreatableLivery(failed);
    };

    refuse("AAL 737 A");
    Aircraft first = live("AAL", "B738");
    gf_matchLiveLivery(first);
    EXPECT_EQ(first.liveryTitle, "AAL 737 B");
    // Still step 2: a refused title costs only that candidate, and the other livery of the same
    // airline and type takes its place.
    EXPECT_EQ(matchStepCounts[1], 1);

    refuse("AAL 737 B");
    Aircraft second = live("AAL", "B738");
    gf_matchLiveLivery(second);
    // With both AAL titles refused the whole step is spent, and the ladder falls to the generic
    // livery at step 4.
    EXPECT_EQ(second.liveryTitle, "Generic 737");
    EXPECT_EQ(matchStepCounts[3], 1);

    refuse("DLH A320 D-AIAB");
    Aircraft registered = live("DLH", "A320", "D-AIAB");
    gf_matchLiveLivery(registered);
    EXPECT_EQ(registered.liveryTitle, "DLH A320 fleet");
    // A refused title is no match by registration either, so step 1 counts nothing. The aircraft
    // goes on to its airline and type, where the refused title is passed over once more.
    EXPECT_EQ(matchStepCounts[0], 0);
}

TEST_F(MatchingTest, ParkedAircraftTakeTheKindOfTheirStand)
{
    buildCatalogue();
    // The second value says whether the stand is for cargo, and it overrides the cargo flag that
    // the aircraft brings along.
    const Stand cargoStand{"C12", true};
    const Stand paxStand{"A1", false};

    // Made as a pax aircraft, for which a live match finds no FDX livery. The cargo stand turns
    // its flag on and so opens the freighter to it.
    Aircraft freighter = live("FDX", "B744");
    EXPECT_TRUE(gf_matchStaticLivery(freighter, cargoStand));
    EXPECT_EQ(freighter.liveryTitle, "FDX 744 freighter");
    EXPECT_TRUE(freighter.cargo);

    // The opposite case: it arrives as cargo, the pax stand turns the flag off, and the only FDX
    // livery is then out of reach.
    Aircraft fdxAtGate = live("FDX", "B744", "", true);
    EXPECT_FALSE(gf_matchStaticLivery(fdxAtGate, paxStand));
    EXPECT_FALSE(fdxAtGate.cargo);
    EXPECT_TRUE(fdxAtGate.liveryTitle.empty());

    // Found by its registration, the stand does not decide.
    Aircraft registered = live("DLH", "A320", "D-AIAB");
    EXPECT_TRUE(gf_matchStaticLivery(registered, cargoStand));
    EXPECT_EQ(registered.liveryTitle, "DLH A320 special");
    EXPECT_FALSE(registered.cargo);

    // The counters belong to live traffic, so matches of parked aircraft leave them at zero.
    for (const auto& count : matchStepCounts)
        EXPECT_EQ(count, 0);
}

TEST_F(MatchingTest, ParkedAircraftWithoutAirlineTryTheirRegistrationsAirline)
{
    buildCatalogue();
    const Stand stand{"B7", false};
    Aircraft parked = live("", "B738", "N901AN");
    parked.callsignKey = "N901AN*";
    EXPECT_TRUE(gf_matchStaticLivery(parked, stand));
    EXPECT_EQ(parked.liveryTitle, "AAL 737 A");
    EXPECT_FALSE(parked.fsltl);

    // The same aircraft as live traffic gets nothing: with an empty airline the live match does
    // not ask the registration for one. The two kinds differ here on purpose of this test, so both
    // halves have to stay.
    Aircraft live738 = live("", "B738", "N901AN");
    gf_matchLiveLivery(live738);
    EXPECT_TRUE(live738.liveryTitle.empty());
}

TEST_F(MatchingTest, ParkedAircraftLogLines)
{
    buildCatalogue();
    newLogLines();
    const Stand stand{"B7", false};
    Aircraft missing = live("UNK", "A320", "D-ABCD");
    missing.callsignKey = "UNK1*";
    // UNK has no livery, D-ABCD is not among the registrations, and the catalogue has no generic
    // A320.
    EXPECT_FALSE(gf_matchStaticLivery(missing, stand));
    Aircraft found = live("AAL", "B738", "N902AN");
    found.callsignKey = "AAL2*";
    EXPECT_TRUE(gf_matchStaticLivery(found, stand));
    // A title chosen before stays.
    Aircraft chosen = live("AAL", "B738");
    chosen.callsignKey = "AAL3*";
    // A title set before the call is kept, even though the matcher itself would choose "AAL 737
    // A". The log marks it with "=s=" in place of a step number.
    chosen.liveryTitle = gf_liveryIndexTitle("AAL 737 B");
    EXPECT_TRUE(gf_matchStaticLivery(chosen, stand));
    EXPECT_EQ(chosen.liveryTitle, "AAL 737 B");
    // The stand is named only when nothing was found. "B7      : " is ten characters wide, as are
    // the blanks that open the other two lines, so the columns line up.
    EXPECT_THAT(newLogLines(), ElementsAre("B7      : UNK1*    D-ABCD UNK A320 no livery match ...",
                                           "          AAL2*    N902AN            AAL B738 =2= AAL 737 A",
                                           "          AAL3*                      AAL B738 =s= AAL 737 B"));
}

} // namespace
} // namespace apx::test

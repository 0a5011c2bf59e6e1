// The livery index built from a fixed catalogue: its tables, its statistics in the log, the
// category switch-off and a rebuild in the same process.
#include "core/data_folders.h"
#include "core/parameter_catalogue.h"
#include "liveries/livery_index.h"
#include "liveries/scanned_liveries.h"
#include "shell/main_window.h"
#include "tests/liveries/index_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace apx::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Copies the views into strings. The range constructor builds each string directly, which is
// needed because a string_view does not convert to std::string implicitly.
std::vector<std::string> texts(const TitleViews& views) { return {views.begin(), views.end()}; }

std::vector<std::string> typeKeys(const CodeMap<TitleViews>& table)
{
    std::vector<std::string> keys;
    for (const auto& entry : table)
        keys.push_back(entry.first);
    // Sorted so that the comparisons do not hang on the iteration order of the table.
    std::sort(keys.begin(), keys.end());
    return keys;
}

class IndexBuildTest : public LiveryIndexTest {};

TEST_F(IndexBuildTest, TablesSplitPaxAndCargoAndKeepScanOrder)
{
    // The two DLH A320 titles are given in reverse. buildIndex sorts the records before the build,
    // as a scan would deliver them, so title 1 is expected in front of title 2 below.
    buildIndex({
        livery("DLH", "A320", "DLH A320 2"),
        livery("DLH", "A320", "DLH A320 1"),
        livery("DLH", "B744", "DLH 744 freighter", true),
        livery("DLH", "B744", "DLH 744 pax"),
        livery("FDX", "B744", "FDX 744", true),
        livery("BAW", "A320", "Shared A320"),
        livery("EZY", "A320", "Shared A320"),
    });

    const auto& dlh = liveryIndex.airlineTypeLiveries.at("DLH");
    ASSERT_EQ(dlh.at("A320").size(), 2u);
    EXPECT_EQ(dlh.at("A320")[0].title, "DLH A320 1");
    EXPECT_EQ(dlh.at("A320")[1].title, "DLH A320 2");
    EXPECT_THAT(texts(liveryIndex.airlineTypeTitles[0].at("DLH").at("B744")), ElementsAre("DLH 744 pax"));
    EXPECT_THAT(texts(liveryIndex.airlineTypeTitles[1].at("DLH").at("B744")), ElementsAre("DLH 744 freighter"));
    // An airline with cargo liveries only has no pax entry at all.
    EXPECT_FALSE(liveryIndex.airlineTypeTitles[0].contains("FDX"));
    EXPECT_FALSE(liveryIndex.airlineTypeTitles[1].at("DLH").contains("A320"));

    EXPECT_THAT(typeKeys(liveryIndex.typeTitles[0]), ElementsAre("A320", "B744"));
    EXPECT_THAT(typeKeys(liveryIndex.typeTitles[1]), ElementsAre("B744"));
    // The shared title appears twice because BAW and EZY each have a record with it; the views are
    // not made unique per type.
    EXPECT_THAT(texts(liveryIndex.typeTitles[0].at("A320")),
                UnorderedElementsAre("DLH A320 1", "DLH A320 2", "Shared A320", "Shared A320"));
    EXPECT_THAT(texts(liveryIndex.typeTitles[1].at("B744")), UnorderedElementsAre("DLH 744 freighter", "FDX 744"));

    // One stored text stands behind every view of a title.
    const std::string_view shared = gf_liveryIndexTitle("Shared A320");
    EXPECT_EQ(shared, "Shared A320");
    // Comparing the data pointers, not the characters, proves that the EZY record looks at the
    // same stored text as the lookup.
    EXPECT_EQ(liveryIndex.airlineTypeLiveries.at("EZY").at("A320")[0].title.data(), shared.data());
    // A text that is only the beginning of a title is not found, and the lookup answers with an
    // empty view.
    EXPECT_TRUE(gf_liveryIndexTitle("Shared A32").empty());

    EXPECT_TRUE(gf_liveryIndexHasAirlineType("DLH", "B744"));
    EXPECT_FALSE(gf_liveryIndexHasAirlineType("FDX", "A320"));
    // Airline codes are compared with their case, so dlh does not find DLH.
    EXPECT_FALSE(gf_liveryIndexHasAirlineType("dlh", "B744"));
    EXPECT_TRUE(gf_liveryIndexHasType("B744"));
    EXPECT_FALSE(gf_liveryIndexHasType("B738"));
    // Records are counted, not titles: seven liveries went in, two of them under one title.
    EXPECT_EQ(mainWindow.liveryCount, 7);
    EXPECT_TRUE(liveryIndexBuilt);
}

TEST_F(IndexBuildTest, AirlineCodesAreCutToThreeCharacters)
{
    // GOVAU is longer than three characters and comes back as GOV, while the shorter X is left as
    // it is.
    buildIndex({livery("DLH", "A320", "a"), livery("GOVAU", "A320", "b"), livery("X", "A320", "c")});
    auto codes = gf_liveryIndexAirlineCodes();
    std::sort(codes.begin(), codes.end());
    EXPECT_THAT(codes, ElementsAre("DLH", "GOV", "X"));
}

TEST_F(IndexBuildTest, StatisticsInTheLog)
{
    // The counts below follow from this list: BAW, FDX, KLM, ZZZ and PVT are five airlines, six
    // types have a pax livery, and B744 and CL60 also have a cargo one. C172 is in none of the
    // type lists the fixture sets and is counted as Light.
    buildIndex({
        livery("BAW", "B744", "BAW 744 a"),
        livery("BAW", "B744", "BAW 744 b"),
        livery("BAW", "B77W", "BAW 777"),
        livery("FDX", "B744", "FDX 744", true),
        livery("KLM", "C172", "KLM Cessna"),
        livery("ZZZ", "C172", "Generic Cessna"),
        livery("PVT", "CL60", "Private Challenger a"),
        livery("PVT", "CL60", "Private Challenger b", true),
        livery("PVT", "F16", "Private F16"),
        livery("PVT", "EC35", "Private EC35"),
    });
    // The whole log of a build is compared, so its order matters too. The two AIG lines belong
    // here because the fixture's download folder holds no files.
    EXPECT_THAT(newLogLines(), ElementsAre("", "Processing scanned liveries", "===> downloading AIG-regcodes failed?",
                                           "===> reading AIG-regcodes failed?", "0 registration codes",
                                           "5 airlines, 6 pax aircraft models and 2 cargo aircraft models",
                                           "0 similar model definitions", "1 model have a generic livery", "  C172",
                                           "Category Light: 2 pax liveries", "  C172",
                                           "Category Buzjets: 1 pax liverie and 1 cargo liverie", "  CL60",
                                           "Category Large: No livery found",
                                           "Category Heavy: 3 pax liveries and 1 cargo liverie", "  B744,B77W",
                                           "Category HighPerf: 1 pax liverie", "  F16",
                                           "Category Rotorcraft: 1 pax liverie", "  EC35"));
    EXPECT_THAT(liveryIndex.lightTypes, ElementsAre("C172"));
    EXPECT_THAT(liveryIndex.buzjetTypes, ElementsAre("CL60"));
    EXPECT_THAT(liveryIndex.rotorcraftTypes, ElementsAre("EC35"));
    // These categories have liveries, so their options stay on; an empty Large category has no
    // effect on them.
    EXPECT_TRUE(LIGHT_AIRCRAFT.value);
    EXPECT_TRUE(HELICOPTERS.value);
}

TEST_F(IndexBuildTest, GenericTypesTwentyToALine)
{
    for (const int count : {45, 40}) {
        // Clears liveryIndexBuilt as well, without which the second round would only log that the
        // work was already done.
        resetCatalogue();
        std::vector<LiveryData> liveries;
        // The airline code ZZZ makes these liveries generic. Each one gets its own type, T00, T01
        // and so on, so the number of types equals count.
        for (int i = 0; i < count; ++i)
            liveries.push_back(livery("ZZZ", fmt::format("T{:02}", i), fmt::format("Generic {}", i)));
        buildIndex(liveries);
        const auto lines = newLogLines();
        const auto heading = std::find(lines.begin(), lines.end(), fmt::format("{} models have a generic livery", count));
        // Ends the test if the heading is absent, so the loop below can step past it without
        // leaving the vector.
        ASSERT_NE(heading, lines.end()) << count;
        std::vector<size_t> perLine;
        // The type lines are indented by two blanks; the first line without them, a category line,
        // ends the list.
        for (auto line = heading + 1; line != lines.end() && line->starts_with("  "); ++line) {
            EXPECT_FALSE(line->ends_with(",")) << *line;
            // Types are separated by commas, so a full line of 20 types holds 19 of them.
            perLine.push_back(static_cast<size_t>(std::count(line->begin(), line->end(), ',')) + 1);
        }
        // 45 types leave a last line of five. With 40 the final line is exactly full, and no empty
        // line may follow it.
        if (count == 45)
            EXPECT_THAT(perLine, ElementsAre(20u, 20u, 5u));
        else
            EXPECT_THAT(perLine, ElementsAre(20u, 20u));
    }
    // The lines of the last round were already taken inside the loop, so a further call has
    // nothing left to return.
    EXPECT_THAT(newLogLines(), IsEmpty());
}

TEST_F(IndexBuildTest, NoGenericLiveries)
{
    buildIndex({livery("KLM", "B738", "KLM 737")});
    const auto lines = newLogLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "No generic liveries"), lines.end());
}

TEST_F(IndexBuildTest, CategoriesWithoutLiveryAreSwitchedOffAndSaved)
{
    // Starts one option in the off state, to tell it apart from the two that the build itself
    // switches off.
    HIGH_PERF_AIRCRAFT.value = false;
    HIGH_PERF_AIRCRAFT.setCheckMark();
    buildIndex({livery("KLM", "B738", "KLM 737")});
    const auto lines = newLogLines();
    // Drops the lines before the categories. Should the first category line be missing, the range
    // is empty and the comparison below fails.
    const std::vector<std::string> categoryLines(std::find(lines.begin(), lines.end(), "Category Light: No livery found"),
                                                 lines.end());
    // An option line follows only where the build changed a value. Buzjets and Heavy are empty too
    // but log nothing more, and HighPerf was off beforehand.
    EXPECT_THAT(categoryLines,
                ElementsAre("Category Light: No livery found", "LIGHT_AIRCRAFT=false",
                            "LIGHT_AIRCRAFT temporary switched off because you do not have light aircraft installed",
                            "Category Buzjets: No livery found", "Category Large: 1 pax liverie", "  B738",
                            "Category Heavy: No livery found", "Category HighPerf: No livery found",
                            "Category Rotorcraft: No livery found", "HELICOPTERS=false",
                            "HELICOPTERS temporary switched off because you do not have Helicopters installed"));
    EXPECT_FALSE(LIGHT_AIRCRAFT.value);
    EXPECT_FALSE(HELICOPTERS.value);
    // The fixture wrote an empty parameters element, so a name found here was saved by this build.
    // HIGH_PERF_AIRCRAFT did not change and must not appear.
    const std::string saved = readFile(parametersFilePath);
    EXPECT_NE(saved.find("LIGHT_AIRCRAFT"), std::string::npos);
    EXPECT_NE(saved.find("HELICOPTERS"), std::string::npos);
    EXPECT_EQ(saved.find("HIGH_PERF_AIRCRAFT"), std::string::npos);
    // Every box of a category without livery is disabled, also the one that was already off.
    for (CheckBoxParameter* option : {&LIGHT_AIRCRAFT, &HIGH_PERF_AIRCRAFT, &HELICOPTERS}) {
        EXPECT_FALSE(window.control(option->controlId)->isEnabled()) << option->name;
        EXPECT_FALSE(window.control(option->controlId)->isChecked()) << option->name;
    }
}

TEST_F(IndexBuildTest, SecondBuildOnlyLogsThatItIsDone)
{
    buildIndex({livery("KLM", "B738", "KLM 737")});
    // Takes the lines of the first build out of the way, so that the next call returns those of
    // the second alone.
    newLogLines();
    buildIndex({livery("KLM", "B738", "KLM 737"), livery("KLM", "B739", "KLM 739")});
    EXPECT_THAT(newLogLines(), ElementsAre("Processing scanned liveries skipped; already done in previous start-up"));
    // The second catalogue had two liveries; the count of one and the missing B739 show that it
    // was ignored.
    EXPECT_EQ(mainWindow.liveryCount, 1);
    EXPECT_FALSE(gf_liveryIndexHasType("B739"));
}

TEST_F(IndexBuildTest, RescanBuildsFreshTablesAndEarlierViewsStayValid)
{
    buildIndex({livery("KLM", "B738", "KLM 737"), livery("KLM", "B738", "KLM 737 old")});
    // Entered by hand, since no livery here has a registration, to see below that the rebuild
    // empties this table as well.
    liveryIndex.regcodeTitles["PH-BXA"] = gf_liveryIndexTitle("KLM 737 old");
    const std::string_view held = gf_liveryIndexTitle("KLM 737 old");

    // Only the flag is cleared, not the index, so removing the old contents is left to the build
    // itself.
    liveryIndexBuilt = false;
    buildIndex({livery("KLM", "B738", "KLM 737"), livery("KLM", "B739", "KLM 739")});

    EXPECT_THAT(texts(liveryIndex.airlineTypeTitles[0].at("KLM").at("B738")), ElementsAre("KLM 737"));
    EXPECT_TRUE(gf_liveryIndexHasAirlineType("KLM", "B739"));
    EXPECT_TRUE(gf_liveryIndexTitle("KLM 737 old").empty());
    EXPECT_TRUE(liveryIndex.regcodeTitles.empty());
    // The title is gone from the index, yet a view taken earlier must still read its text. If the
    // rebuild freed the old texts, this view would dangle.
    EXPECT_EQ(held, "KLM 737 old");
    EXPECT_EQ(mainWindow.liveryCount, 2);
}

} // namespace
} // namespace apx::test

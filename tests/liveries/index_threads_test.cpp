// The livery index made with helper threads is the one-thread index: every table with the
// same content in the same table order, the same log, the same clash file, and a rebuild
// hands out the views of the earlier build.
#include "core/task_limiter.h"
#include "liveries/inline_regcodes.h"
#include "liveries/livery_index.h"
#include "liveries/similar_models.h"
#include "tests/liveries/index_fixture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace apx::test {
namespace {

// Many airlines of one or two liveries and a few large ones, titles shared between airlines,
// cargo liveries and registration codes, some of them declared twice.
std::vector<LiveryData> largeCatalogue()
{
    const char* const types[] = {"A320", "B738", "B744", "C172", "CL60", "EC35", "F16"};
    std::vector<LiveryData> liveries;
    // The third letter only runs from A to C, so a made-up code can't turn into ZZZ by itself; a =
    // 27 gives "BBA". Five values of a (7, 407, 807, 1207, 1607) are put under ZZZ instead, two
    // liveries each. Every 60th airline gets 90 liveries, so a few airlines weigh far more than
    // the rest.
    for (int a = 0; a < 1800; ++a) {
        const std::string airline = a % 400 == 7 ? "ZZZ" : fmt::format("{:c}{:c}{:c}", 'A' + a % 26, 'A' + a / 26 % 26, 'A' + a / 676);
        const int count = a % 60 == 0 ? 90 : 1 + a % 2;
        // Titles repeat because a * 13 wraps at 2600: airlines 0, 600 and 1200 each declare
        // "Livery 77" at n = 77. Registration codes repeat too: R-0021 comes from a = 0, n = 21
        // and again from a = 3, n = 0. Without such repeats there would be no clashes to compare.
        // The type changes every seven liveries within a large airline.
        for (int n = 0; n < count; ++n)
            liveries.push_back(livery(airline, types[(a + n / 7) % 7], fmt::format("Livery {}", (a * 13 + n) % 2600),
                                      (a + n) % 5 == 1, n % 3 == 0 ? fmt::format("R-{:04}", (a * 7 + n) % 1500) : ""));
    }
    return liveries;
}

// Ends each table with a line break even when it has no entries, so an empty table still takes up
// a line and can't be mistaken for its neighbour.
template <typename Views>
void appendViews(std::string& text, const Views& views)
{
    for (const std::string_view view : views)
        fmt::format_to(std::back_inserter(text), "{},", view);
    text += '\n';
}

// Every table of the index, walked in table order.
std::string indexInTableOrder()
{
    // The walk copies all text out of the views and does not sort, so the result outlives the
    // index and a change of order alone makes two results differ.
    std::string text;
    for (const auto& [airline, types] : liveryIndex.airlineTypeLiveries)
        for (const auto& [type, entries] : types) {
            text += airline + ' ' + type + ':';
            for (const LiveryEntry& entry : entries)
                fmt::format_to(std::back_inserter(text), "{}{},", entry.title, entry.cargo ? "*" : "");
            text += '\n';
        }
    for (const auto& kind : liveryIndex.airlineTypeTitles)
        for (const auto& [airline, types] : kind)
            for (const auto& [type, titles] : types) {
                text += airline + ' ' + type + ':';
                appendViews(text, titles);
            }
    for (const auto& kind : liveryIndex.typeTitles)
        for (const auto& [type, titles] : kind) {
            text += type + ':';
            appendViews(text, titles);
        }
    for (const auto& [code, title] : liveryIndex.regcodeTitles)
        fmt::format_to(std::back_inserter(text), "{}={}\n", code, title);
    appendViews(text, liveryIndex.titles);
    // Goes through pointers so that the three tables are read in place and not copied into the
    // list.
    for (const auto* types : {&liveryIndex.lightTypes, &liveryIndex.buzjetTypes, &liveryIndex.rotorcraftTypes})
        appendViews(text, *types);
    appendViews(text, gf_liveryIndexAirlineCodes());
    return text;
}

// Changes the process-wide thread limit, so the value found at construction is kept and put back
// after each test.
class IndexThreadsTest : public LiveryIndexTest {
protected:
    void TearDown() override
    {
        taskLimiter.limit = limit_;
        LiveryIndexTest::TearDown();
    }

    // What one build leaves behind, held as copies, so that it can still be compared after the
    // next build has replaced the index, the log position and the clash file.
    struct Built {
        std::string tables;
        std::vector<std::string> log;
        std::string clashes;
    };

    // Clearing the built flag gives up the earlier index, and removing the clash file makes sure
    // that the text read afterwards was written by this build. The log lines are fetched last but
    // one, after the build, and cover only what came since the previous fetch.
    Built buildOn(int32_t threads)
    {
        taskLimiter.limit = threads;
        liveryIndexBuilt = false;
        std::filesystem::remove(gf_inlineRegcodesFile());
        buildIndex(largeCatalogue());
        return {indexInTableOrder(), newLogLines(), readFile(gf_inlineRegcodesFile())};
    }

private:
    int32_t limit_ = taskLimiter.limit;
};

TEST_F(IndexThreadsTest, HelperThreadsMakeTheOneThreadIndex)
{
    // The folder of the clash file has to be there before the first build, which is expected to
    // leave a file in it.
    std::filesystem::create_directories(gf_inlineRegcodesFile().parent_path());
    const Built alone = buildOn(1);
    ASSERT_GT(liveryIndex.airlineTypeLiveries.size(), 1000u);
    ASSERT_FALSE(alone.clashes.empty());
    // A view into the title text of the first build. The loop below compares its address, not its
    // characters, so a rebuild that stored the same title again would fail.
    const std::string_view shared = gf_liveryIndexTitle("Livery 77");
    ASSERT_FALSE(shared.empty());
    for (const int32_t threads : {2, 3, 4, 8, 16}) {
        const Built helped = buildOn(threads);
        EXPECT_EQ(helped.tables, alone.tables) << threads << " threads";
        EXPECT_EQ(helped.log, alone.log) << threads << " threads";
        EXPECT_EQ(helped.clashes, alone.clashes) << threads << " threads";
        // The rebuild's title is the text stored by the first build.
        EXPECT_EQ(gf_liveryIndexTitle("Livery 77").data(), shared.data()) << threads << " threads";
    }
}

// Takes the old index apart in small steps and then builds again without buildOn, to show that the
// way the old index went does not affect the new one.
TEST_F(IndexThreadsTest, APreviousIndexDroppedInStepsLeavesTheSameRebuild)
{
    std::filesystem::create_directories(gf_inlineRegcodesFile().parent_path());
    const Built first = buildOn(4);

    // Built: nothing is taken.
    PreviousIndexDrop kept;
    EXPECT_FALSE(kept.step());
    EXPECT_EQ(indexInTableOrder(), first.tables);

    // With the flag cleared, the constructor takes the content out of the live index at once: the
    // tables are empty before the first step. The steps then only free what was taken.
    liveryIndexBuilt = false;
    PreviousIndexDrop previous;
    EXPECT_TRUE(liveryIndex.titles.empty());
    EXPECT_TRUE(liveryIndex.airlineTypeLiveries.empty());
    int steps = 0;
    while (previous.step())
        ++steps;
    EXPECT_GT(steps, 40); // small steps, not the whole index at once
    const LiveryIndex rest = previous.rest();
    EXPECT_TRUE(rest.airlineTypeLiveries.empty());
    EXPECT_TRUE(rest.titles.empty());

    std::vector<LiveryData> liveries = largeCatalogue();
    // A stable sort keeps records that compare equal in catalogue order, so the outcome of
    // repeated declarations does not depend on the sort.
    std::stable_sort(liveries.begin(), liveries.end());
    scannedLiveries.assign(liveries.begin(), liveries.end());
    std::filesystem::remove(gf_inlineRegcodesFile());
    LiveryIndexStart start(3, gf_scannedLiveryRecords(), PreviousIndexDrop().rest());
    gf_buildLiveryIndex(start);
    EXPECT_EQ(indexInTableOrder(), first.tables);
    // Compared with the log of the first build alone, so a line written while dropping the old
    // index would show up here as well.
    EXPECT_EQ(newLogLines(), first.log);
    EXPECT_EQ(readFile(gf_inlineRegcodesFile()), first.clashes);
}

} // namespace
} // namespace apx::test

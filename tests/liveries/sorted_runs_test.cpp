#include "liveries/sorted_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

// Ordered by the key alone; the tag tells equal keys apart.
struct Keyed {
    int key;
    int tag;
    bool operator<(const Keyed& other) const { return key < other.key; }
    bool operator==(const Keyed& other) const { return key == other.key && tag == other.tag; }
};

TEST(SortedRuns, GiveTheStableSortOfTheRunsInTheirOrder)
{
    // Runs of many sizes with keys repeated inside and across runs, empty ones among them.
    std::vector<std::list<Keyed>> runs;
    int tag = 0;
    for (int r = 0; r < 40; ++r) {
        std::list<Keyed> run;
        for (int i = 0; i < (r * 7) % 11; ++i)
            run.push_back({(r + i * 3) % 9, tag++});
        run.sort();
        runs.push_back(std::move(run));
    }
    std::vector<Keyed> expected;
    for (const auto& run : runs)
        expected.insert(expected.end(), run.begin(), run.end());
    std::stable_sort(expected.begin(), expected.end());

    apx::SortedRuns<Keyed> merged;
    for (auto& run : runs)
        merged.add(std::move(run));
    const std::list<Keyed> all = merged.take();
    EXPECT_EQ(std::vector<Keyed>(all.begin(), all.end()), expected);
    EXPECT_TRUE(merged.take().empty());
}

} // namespace

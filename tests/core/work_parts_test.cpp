// Numbered parts on several threads: each runs once, the first failure passes on after all.
#include "core/work_parts.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace apx {
namespace {

TEST(WorkParts, EveryPartRunsOnceOnAtMostTheGivenThreads)
{
    // Covers no parts at all, fewer parts than threads and many more, and a thread count of 0,
    // which must work like 1.
    for (const size_t parts : {0u, 1u, 7u, 300u})
        for (const int32_t threads : {0, 1, 3, 16}) {
            std::vector<std::atomic<int>> runs(parts);
            std::mutex mutex;
            std::set<std::thread::id> workers;
            gf_runParts(parts, threads, [&](size_t part) {
                ++runs[part];
                // The counters are atomic, but the set is shared by the workers and needs the
                // lock.
                const std::lock_guard lock(mutex);
                workers.insert(std::this_thread::get_id());
            });
            for (size_t part = 0; part < parts; ++part)
                EXPECT_EQ(runs[part], 1) << part << " of " << parts << " on " << threads;
            EXPECT_LE(workers.size(), static_cast<size_t>(std::max(threads, 1))) << parts << " on " << threads;
            // With one thread or none the parts run on the calling thread. Without parts the set
            // stays empty, so that case is left out.
            if (threads <= 1 && parts > 0) {
                EXPECT_TRUE(workers.contains(std::this_thread::get_id()));
            }
        }
}

TEST(WorkParts, AFailingPartStopsNoOtherAndItsErrorComesBack)
{
    std::atomic<int> runs{0};
    EXPECT_THROW(gf_runParts(100, 4,
                             [&](size_t part) {
                                 ++runs;
                                 // Parts 3, 33, 63 and 93 throw. The caller gets a single
                                 // exception, and the count of 100 shows that the remaining parts
                                 // still ran.
                                 if (part % 30 == 3)
                                     throw std::runtime_error("part failed");
                             }),
                 std::runtime_error);
    EXPECT_EQ(runs, 100);
}

} // namespace
} // namespace apx

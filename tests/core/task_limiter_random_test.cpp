/*
 * Checks the global task limiter and the random helpers. The limiter tests set limit and count by
 * hand and run work through startTask, which waits for a slot, starts a thread and counts it,
 * while ActiveTaskEnd inside the thread takes it off the count again. The random tests switch the
 * global RANDOM.value and leave it true at their end, so the next test finds it on.
 */
#include "core/parameter_catalogue.h"
#include "core/random.h"
#include "core/task_limiter.h"

#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace apx {
namespace {

using namespace std::chrono_literals;

// Starts a task the way the scans do: wait for a slot, start, count.
std::thread startTask(std::function<void()> work)
{
    // The caller itself blocks here, so a full limiter delays the start of the thread. Counting is
    // a separate step further down, which suits one starting thread at a time.
    gf_waitForTaskSlot();
    std::thread task([work = std::move(work)] {
        // Declared outside the try block, so its destructor runs after normal work and after a
        // caught exception alike. An exception that left the thread function would end the whole
        // program.
        const ActiveTaskEnd end;
        try {
            work();
        } catch (const std::exception&) {
        }
    });
    taskLimiter.count.fetch_add(1);
    return task;
}

TEST(TaskLimiter, StarterWaitsWhileEverySlotIsTaken)
{
    taskLimiter.limit = 4;
    taskLimiter.count = 0;
    std::promise<void> release;
    // A shared future lets all four tasks wait for the one release.
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    std::vector<std::thread> tasks;
    for (int i = 0; i < 4; ++i)
        tasks.push_back(startTask([&] {
            most = std::max(most.load(), ++running);
            released.wait();
            --running;
        }));

    std::atomic<bool> fifthStarted{false};
    // The fifth start needs a thread of its own because it blocks until a slot is free. The main
    // thread leaves the tasks vector alone until this starter is joined.
    std::thread starter([&] {
        tasks.push_back(startTask([] {}));
        fifthStarted = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(fifthStarted);
    EXPECT_EQ(taskLimiter.count.load(), 4);
    release.set_value();
    starter.join();
    EXPECT_TRUE(fifthStarted);
    for (auto& task : tasks)
        task.join();
    EXPECT_EQ(taskLimiter.count.load(), 0);
    EXPECT_LE(most.load(), 4);
}

TEST(TaskLimiter, TaskEndingByExceptionFreesItsSlot)
{
    taskLimiter.limit = 1;
    taskLimiter.count = 0;
    startTask([] { throw std::runtime_error("bad file"); }).join();
    EXPECT_EQ(taskLimiter.count.load(), 0);
    startTask([] {}).join(); // would wait for ever on a lost slot
    EXPECT_EQ(taskLimiter.count.load(), 0);
}

TEST(TaskLimiter, NoSlotsCountAsOne)
{
    // A limit of zero must still let one task through, or this start would never return.
    taskLimiter.limit = 0;
    taskLimiter.count = 0;
    startTask([] {}).join();
    gf_resetTaskLimiter();
    EXPECT_GE(taskLimiter.limit, 1);
    EXPECT_EQ(taskLimiter.count.load(), 0);
}

TEST(RandomHelpers, IndexObeysRandom)
{
    RANDOM.value = true;
    for (const int64_t n : {int64_t(0), int64_t(1), int64_t(-5)})
        EXPECT_EQ(gf_randomIndex(n), 0u) << n;
    std::set<uint64_t> seen;
    // With three even chances, 200 draws practically never miss one of the values.
    for (int i = 0; i < 200; ++i) {
        const uint64_t index = gf_randomIndex(3);
        EXPECT_LT(index, 3u);
        seen.insert(index);
    }
    EXPECT_EQ(seen.size(), 3u);

    RANDOM.value = false;
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(gf_randomIndex(1000), 0u);
    RANDOM.value = true;
}

TEST(RandomHelpers, ShuffleObeysRandom)
{
    const std::vector<std::string> ordered = {"a", "b", "c", "d", "e", "f", "g", "h"};
    RANDOM.value = false;
    auto items = ordered;
    gf_shuffleStrings(items);
    EXPECT_EQ(items, ordered);

    RANDOM.value = true;
    std::vector<std::string> single = {"only"};
    gf_shuffleStrings(single);
    EXPECT_EQ(single, std::vector<std::string>{"only"});
    bool changed = false;
    // An even shuffle of eight strings keeps the order once in 40320 times, so ten tries make a
    // false alarm very unlikely. The sorted copy shows that no string is lost or doubled.
    for (int i = 0; i < 10 && !changed; ++i) {
        items = ordered;
        gf_shuffleStrings(items);
        changed = items != ordered;
        std::vector<std::string> sorted = items;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, ordered);
    }
    EXPECT_TRUE(changed);
}

TEST(RandomHelpers, RandomizePercentGoesEitherWayWhateverRandomSays)
{
    RANDOM.value = false;
    std::set<double> seen;
    for (int i = 0; i < 100; ++i)
        seen.insert(gf_randomizePercent(100, 10));
    // The result is one of the two ends, 90 or 110, and nothing between. A percentage of zero or
    // less leaves the value as it is.
    EXPECT_EQ(seen, (std::set<double>{90, 110}));
    EXPECT_EQ(gf_randomizePercent(100, 0), 100);
    EXPECT_EQ(gf_randomizePercent(100, -5), 100);
    RANDOM.value = true;
}

TEST(RandomHelpers, EveryThreadHasItsOwnEngine)
{
    // Only addresses are compared, since the other thread's engine may be gone after the join.
    std::mt19937* mine = &gf_randomEngine();
    std::mt19937* other = nullptr;
    std::thread([&] { other = &gf_randomEngine(); }).join();
    EXPECT_NE(mine, other);
    EXPECT_EQ(mine, &gf_randomEngine());
}

} // namespace
} // namespace apx

// The program with both stand-ins on the sample data, closed soon after its first AI aircraft
// were created: the simulator's journal shows every object it created removed again.
#include "tests/e2e/stand_in_run.h"
#include "tests/support/temp_dir.h"

#include <csignal>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <thread>

namespace apx::test {
namespace {

using namespace std::chrono_literals;

TEST(ExitRemovalEndToEnd, ClosedSoonAfterTheFirstAircraftWereCreatedEveryCreatedObjectIsRemoved)
{
    const TempDir dir(false);
    StandInRun run(dir.path());
    run.start("");

    // Closed while the newest aircraft still wait for their answers or their set-up.
    ASSERT_TRUE(run.waitForCreated(90s)) << run.log();
    std::this_thread::sleep_for(300ms);
    run.program().signal(SIGTERM);
    EXPECT_EQ(run.program().waitFor(60s), 0) << run.output();

    const std::set<uint32_t> created = run.createdObjects();
    EXPECT_FALSE(created.empty());
    EXPECT_EQ(run.removedObjects(), created) << run.log();
    EXPECT_THAT(run.log(), testing::Not(testing::HasSubstr("objectId in liveAIAdded")));
}

} // namespace
} // namespace apx::test

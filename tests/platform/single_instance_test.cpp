/*
 * Checks the guard that detects a second running instance through a lock file named after a
 * Windows mutex name. A guard holds the lock for its lifetime, so the tests control it through
 * scope and reset. Temporary folders keep them away from real locks.
 */
#include "platform/system/single_instance.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace apx::sys {
namespace {

const std::string mutexName = "Local\\$Apronix_P3D$";

TEST(SingleInstance, TheSecondHolderFindsTheMutexAndTheFirstLetsGoWhenItEnds)
{
    test::TempDir dir;
    // Held by pointer so that it can be released in mid-test, before the third guard tries the
    // same name.
    auto first = std::make_unique<SingleInstanceGuard>(mutexName, dir.path());
    EXPECT_FALSE(first->alreadyExists());
    {
        SingleInstanceGuard second(mutexName, dir.path());
        EXPECT_TRUE(second.alreadyExists());
    }
    SingleInstanceGuard other("Local\\$Other$", dir.path());
    EXPECT_FALSE(other.alreadyExists());
    first.reset();
    SingleInstanceGuard third(mutexName, dir.path());
    EXPECT_FALSE(third.alreadyExists());
}

TEST(SingleInstance, TheLockFileIsNamedAfterTheMutexInTheRuntimeFolder)
{
    test::TempDir dir;
    setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    EXPECT_EQ(lockFolder(), dir.path());
    // The backslash can't stay in a file name and becomes an underscore.
    EXPECT_EQ(lockFilePath(mutexName, lockFolder()), dir.path() / "Local_$Apronix_P3D$.lock");
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(lockFolder(), "/tmp");
    // Since /tmp is shared between users, the user id joins the name there.
    EXPECT_EQ(lockFilePath(mutexName, lockFolder()).filename(),
              "Local_$Apronix_P3D$-" + std::to_string(getuid()) + ".lock");
}

TEST(SingleInstance, ALinkInPlaceOfTheLockFileIsNotFollowed)
{
    test::TempDir dir;
    test::writeFile(dir / "target", "keep");
    setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    std::filesystem::create_symlink(dir / "target", lockFilePath(mutexName, dir.path()));
    SingleInstanceGuard guard(mutexName, dir.path());
    // The link does not count as another holder, and its target keeps its content.
    EXPECT_FALSE(guard.alreadyExists());
    EXPECT_EQ(test::readFile(dir / "target"), "keep");
}

} // namespace
} // namespace apx::sys

/*
 * Throws exceptions of several types and checks the text shown for each and whether the program is
 * asked to exit. Each case throws, reports from the catch block and waits for other threads to end
 * before the next one starts.
 */
#include "core/errors.h"
#include "shell/error_reporting.h"
#include "shell/main_window.h"
#include "tests/shell/shell_fixture.h"

#include <filesystem>
#include <fmt/format.h>
#include <functional>

namespace apx::test {
namespace {

class ErrorReportingTest : public ShellTest {};

TEST_F(ErrorReportingTest, TheTypeOfTheExceptionDecidesTheTextAndWhetherTheRunEnds)
{
    struct Case {
        std::string name;
        std::function<void()> raise;
        std::string shown;
        bool exitRequested;
    };
    // User error 99 is shown without its number, 41 with it.
    const std::vector<Case> cases{
        {"user 99", [] { throw UserErrorException(99, "A new version is ready"); }, "A new version is ready", false},
        {"user 41", [] { throw UserErrorException(41, "run from the folder"); }, "41: run from the folder", false},
        {"format", [] { throw fmt::format_error("bad format"); }, "std::format error: bad format", false},
        {"filesystem",
         [] { throw std::filesystem::filesystem_error("exists", std::make_error_code(std::errc::permission_denied)); },
         "mainLoop: filesystem error: exists: Permission denied", true},
        {"int", [] { throw 5; }, "Unknown exception", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.raise();
        } catch (...) {
            // It is given only the place, so it must run inside the handler, where the current
            // exception can be thrown again and told by its type.
            lf_reportException("mainLoop");
        }
        {
            std::lock_guard lock(mainWindow.statusMutex);
            EXPECT_EQ(mainWindow.errorText, c.shown);
        }
        if (c.exitRequested) {
            EXPECT_TRUE(logShows("Exiting: SYSTEM ERROR"));
        }
        ASSERT_TRUE(threadsEnded());
    }
    // Only the standard exception asked for an exit.
    const std::string text = log();
    // Equal first and last positions mean no more than one entry, and the filesystem case has
    // shown that there is one.
    EXPECT_EQ(text.find("Exiting:"), text.rfind("Exiting:"));
}

} // namespace
} // namespace apx::test

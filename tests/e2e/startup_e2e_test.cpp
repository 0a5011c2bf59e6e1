// The program's start-up as a user meets it: started without a display in a working folder of
// the sample data, and from a folder without docs.
#include "tests/e2e/process.h"
#include "tests/support/sample_run.h"
#include "tests/support/temp_dir.h"

#include <csignal>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <thread>

namespace apx::test {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

class StartUpEndToEnd : public ::testing::Test {
protected:
    std::unique_ptr<ChildProcess> startProgram(const fs::path& folder)
    {
        std::map<std::string, std::string> environment = run.environment();
        environment["DISPLAY"] = "";
        environment["LSAN_OPTIONS"] = "suppressions=" APX_SOURCE_DIR "/scripts/lsan.supp";
        return std::make_unique<ChildProcess>(std::vector<std::string>{(buildFolder() / "Apronix_P3D").string()},
                                              environment, folder, dir / "output.txt");
    }

    std::string logIn(const fs::path& folder) { return readFile(folder / "Log.txt"); }

    bool logShows(const fs::path& folder, const std::string& text)
    {
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (logIn(folder).find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

    void closeAndExpectACleanEnd(ChildProcess& program, const fs::path& folder)
    {
        program.signal(SIGTERM);
        EXPECT_EQ(program.waitFor(30s), 0) << readFile(dir / "output.txt");
        EXPECT_THAT(logIn(folder), HasSubstr("Exiting: USER CLOSED SIM\r\nUser closed Apronix_P3D\r\n"));
    }

    TempDir dir{false};
    SampleRun run{dir.path()};
};

TEST_F(StartUpEndToEnd, OnTheSampleDataTheStartUpGetsToTheWaitForTheSimulator)
{
    auto program = startProgram(run.work);
    // The livery scan's log lines are written after the airport list has been read.
    ASSERT_TRUE(logShows(run.work, "airports scan ends")) << logIn(run.work) << readFile(dir / "output.txt");
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(program->running()) << "the worker waits for the simulator";

    const std::string log = logIn(run.work);
    for (const std::string& text : std::vector<std::string>{
             "No display found: running without a window", "parameters.xml not found, default values taken",
          "PROGRAM_INSTALL_PATH=" + run.work.string(), "dbase records read", "P3Dv5detected",
          "SIM_INSTALL_PATH=" + run.simulator.string(), "RealTraffic not detected at this PC",
          "liveries scan automatic starts", "liveries scan ends",
          "airports scan automatic starts", "Warning: Scan has not found any add-on airports"}) {
        EXPECT_THAT(log, HasSubstr(text));
    }
    EXPECT_THAT(log, Not(HasSubstr("Error ")));
    EXPECT_THAT(log, Not(HasSubstr("Stock airports path does not exist")));
    EXPECT_LT(log.find("P3Dv5detected"), log.find("RealTraffic not detected"));
    EXPECT_LT(log.find("RealTraffic not detected"), log.find("liveries scan automatic starts"));
    EXPECT_LT(log.find("liveries scan ends"), log.find("airports scan automatic starts"));
    EXPECT_TRUE(fs::is_directory(run.work / "airports" / "archive" / "stock"));

    closeAndExpectACleanEnd(*program, run.work);
}

TEST_F(StartUpEndToEnd, FromAFolderWithoutDocsItShowsError41AndStaysUntilClosed)
{
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directories(elsewhere);
    auto program = startProgram(elsewhere);
    ASSERT_TRUE(logShows(elsewhere, "Error 41: Apronix_P3D must be run from the Apronix_P3D folder!\r\n"))
        << logIn(elsewhere);
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(program->running());
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(elsewhere), fs::directory_iterator()),
              std::vector<fs::path>{elsewhere / "Log.txt"});
    closeAndExpectACleanEnd(*program, elsewhere);
}

} // namespace
} // namespace apx::test

// The program's start-up as a user meets it: started without a display in a working folder of
// the sample data, and from a folder without docs; started twice in the same folders with the
// simulator and traffic-client stand-ins, where the second start reads the livery cache.
#include "tests/e2e/process.h"
#include "tests/e2e/stand_in_run.h"
#include "tests/support/sample_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

#include <csignal>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>

namespace apx::test {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

// Runs the program without a display on sample data below a folder of the test's own. The tests
// start it, wait for a text in its log, then close it with a signal and check the closing lines.
class StartUpEndToEnd : public ::testing::Test {
protected:
    std::unique_ptr<ChildProcess> startProgram(const fs::path& folder,
                                               const std::map<std::string, std::string>& links = {})
    {
        std::map<std::string, std::string> environment = run.environment();
        environment["DISPLAY"] = "";
        // Applied after the sample's variables and DISPLAY, so a link of the same name wins.
        for (const auto& [name, value] : links)
            environment[name] = value;
        environment["LSAN_OPTIONS"] = "suppressions=" APX_SOURCE_DIR "/scripts/lsan.supp";
        // The log lands in `folder`, the standard output in `dir`. Since the output file is opened
        // for appending, a second start in the same test adds to it.
        return std::make_unique<ChildProcess>(std::vector<std::string>{(buildFolder() / "Apronix_P3D").string()},
                                              environment, folder, dir / "output.txt");
    }

    std::string logIn(const fs::path& folder) { return readFile(folder / "Log.txt"); }

    // Searches the whole log at every look, every 20 ms for up to 30 s. Text left by an earlier
    // start would match at once, so such a log has to be moved away first.
    bool logShows(const fs::path& folder, const std::string& text)
    {
        return waitUntil([&] { return logIn(folder).find(text) != std::string::npos; }, 30s, 20ms);
    }

    void closeAndExpectACleanEnd(ChildProcess& program, const fs::path& folder)
    {
        program.signal(SIGTERM);
        // The wait returns an empty optional when the time runs out and -1015 if SIGTERM itself
        // ended the program. Neither equals 0, so this passes only for a handled close.
        EXPECT_EQ(program.waitFor(30s), 0) << readFile(dir / "output.txt");
        // In the run phase the readers report their stop between the two lines.
        const std::string log = logIn(folder);
        EXPECT_THAT(log, HasSubstr("Exiting: USER CLOSED SIM\r\n"));
        EXPECT_LT(log.find("Exiting: USER CLOSED SIM\r\n"), log.find("User closed Apronix_P3D\r\n"));
    }

    // Must come before `run`, which is built from its path.
    TempDir dir{false};
    SampleRun run{dir.path()};
};

// Each start gets stand-ins of its own on free ports: the simulator parked at EGLL and the
// traffic client that connects to the program's TCP link.
class TwoStartsEndToEnd : public StartUpEndToEnd {
protected:
    // Runs once per test, so both starts share the UDP ports, the link port and the parameters
    // file. What the first start saves in that file is what the second one reads; writing it again
    // between them would lose the saved SCAN_LIVERIES value.
    void SetUp() override
    {
        links = {{"APX_TRAFFIC_PORT", freePort(SOCK_DGRAM)}, {"APX_WEATHER_PORT", freePort(SOCK_DGRAM)}};
        linkPort = freePort(SOCK_STREAM);
        writeFile(parametersFile(),
                  "<?xml version=\"1.0\"?>\n<parameters>\n\t<parameter name=\"PORT_NUMBER\" value=\"" + linkPort +
                      "\" />\n</parameters>\n");
    }

    fs::path parametersFile() const { return run.config / "Apronix_P3D" / "parameters.xml"; }
    fs::path cacheFile() const { return run.work / "output" / "LiveriesScanned.xml"; }

    // Starts the program with both stand-ins, waits for its main loop and closes it; its log.
    std::string runToTheMainLoopAndClose(int start)
    {
        // Keeps the files of the two starts apart: start 1 writes start1.jsonl and
        // start1-simulator.txt. Without it the second start could read the address of the first
        // simulator, which is gone by then.
        const std::string name = "start" + std::to_string(start);
        // The simulator is declared before the feed and the program, so it is destroyed last and
        // stays up while the program closes.
        ChildProcess simulator({(buildFolder() / "tools" / "simulator" / "apx_simulator").string(), "--tree",
                                run.simulator.string(), "--tree", (fs::path(APX_SOURCE_DIR) / "sample/sim/Addons").string(),
                                "--journal", (dir / (name + ".jsonl")).string(), "--address", "127.0.0.1:0", "--script",
                                "parked", "--start", "51.4704,-0.4868,270", "--elevation", "83"},
                               {{"XDG_CONFIG_HOME", run.config.string()}}, dir.path(), dir / (name + "-simulator.txt"));
        // A copy, so that this start's simulator address doesn't stay in `links` for the next one.
        std::map<std::string, std::string> environment = links;
        environment["APX_SIM_ADDRESS"] = simulatorAddress(dir / (name + "-simulator.txt"));
        // On this computer: its marker file is there before the program looks for it.
        const fs::path marker = run.config / "InsideSystems" / "RealTraffic.jar";
        // Removes the marker of an earlier start; otherwise the wait below would end before this
        // feed had made its own.
        fs::remove(marker);
        ChildProcess feed({(buildFolder() / "tools" / "feed" / "apx_feed").string(), "--local", "--connect", linkPort,
                           "--connect-wait", "60", "--log", (dir / (name + "-feed.log")).string()},
                          {{"XDG_CONFIG_HOME", run.config.string()}}, dir.path(), dir / (name + "-feed.txt"));
        // At most 500 looks 20 ms apart, about 10 s. If the marker doesn't appear, the program is
        // started all the same, and the missing connection shows up in the log check.
        for (int i = 0; i < 500 && !fs::exists(marker); ++i)
            std::this_thread::sleep_for(20ms);
        // The log of an earlier start is kept apart, so that only this start's log is waited for.
        if (fs::exists(run.work / "Log.txt"))
            fs::rename(run.work / "Log.txt", dir / ("before-" + name + ".txt"));
        auto program = startProgram(run.work, environment);
        // The main loop flushes the log as it starts.
        EXPECT_TRUE(logShows(run.work, "RealTraffic connected\r\n")) << logIn(run.work) << readFile(dir / "output.txt");
        closeAndExpectACleanEnd(*program, run.work);
        return logIn(run.work);
    }

    std::string simulatorAddress(const fs::path& output)
    {
        const auto end = std::chrono::steady_clock::now() + 10s;
        const std::string prefix = "listening ";
        while (std::chrono::steady_clock::now() < end) {
            const std::string text = readFile(output);
            const auto at = text.find(prefix);
            const auto lineEnd = text.find('\n', at);
            // The line end is required too, so that an address written only in part isn't taken
            // for the whole.
            if (at != std::string::npos && lineEnd != std::string::npos)
                return text.substr(at + prefix.size(), lineEnd - at - prefix.size());
            std::this_thread::sleep_for(20ms);
        }
        // Ends the test, as the program can't be given an address; the text holds what the
        // simulator printed instead.
        throw std::runtime_error("the simulator stand-in did not start: " + readFile(output));
    }

    std::map<std::string, std::string> links;
    std::string linkPort;
};

TEST_F(StartUpEndToEnd, OnTheSampleDataTheStartUpGetsToTheWaitForTheSimulator)
{
    auto program = startProgram(run.work);
    // The livery scan's log lines are written after the airport list has been read.
    ASSERT_TRUE(logShows(run.work, "airports scan ends")) << logIn(run.work) << readFile(dir / "output.txt");
    // The pause gives the program time to go wrong after the scan. Still running after it, with no
    // simulator address given, it is waiting and hasn't given up.
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(program->running()) << "the worker waits for the simulator";

    const std::string log = logIn(run.work);
    // Checked in a loop, so that each missing text is reported by itself. The two install paths
    // come from this test's folders, which shows that the sample data was used and not an
    // installation on the computer.
    for (const std::string& text : std::vector<std::string>{
             "No display found: running without a window", "parameters.xml not found, default values taken",
          "PROGRAM_INSTALL_PATH=" + run.work.string(), "dbase records read", "P3Dv5detected",
          "SIM_INSTALL_PATH=" + run.simulator.string(), "RealTraffic not detected at this PC",
          "liveries scan automatic starts", "liveries scan ends",
          "airports scan automatic starts", "Warning: Scan has not found any add-on airports"}) {
        EXPECT_THAT(log, HasSubstr(text));
    }
    // With the blank after it, as in "Error 41", so that other words beginning with "Error" don't
    // count.
    EXPECT_THAT(log, Not(HasSubstr("Error ")));
    EXPECT_THAT(log, Not(HasSubstr("Stock airports path does not exist")));
    // The positions in the log give the order of the steps: the simulator version is detected
    // first, then RealTraffic, then the liveries are scanned and last the airports.
    EXPECT_LT(log.find("P3Dv5detected"), log.find("RealTraffic not detected"));
    EXPECT_LT(log.find("RealTraffic not detected"), log.find("liveries scan automatic starts"));
    EXPECT_LT(log.find("liveries scan ends"), log.find("airports scan automatic starts"));
    EXPECT_TRUE(fs::is_directory(run.work / "airports" / "archive" / "stock"));

    closeAndExpectACleanEnd(*program, run.work);
}

TEST_F(StartUpEndToEnd, FromAFolderWithoutDocsItShowsError41AndStaysUntilClosed)
{
    // Lies beside the sample's work folder and starts out empty, so anything found in it later was
    // put there by the program.
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directories(elsewhere);
    auto program = startProgram(elsewhere);
    ASSERT_TRUE(logShows(elsewhere, "Error 41: Apronix_P3D must be run from the Apronix_P3D folder!\r\n"))
        << logIn(elsewhere);
    // The error must not end the program: half a second after the message it is still there, and
    // it takes the signal below to close it.
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(program->running());
    // Comparing the full listing shows that the log is the one thing written here. The standard
    // output doesn't disturb this, because it goes to output.txt one folder higher.
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(elsewhere), fs::directory_iterator()),
              std::vector<fs::path>{elsewhere / "Log.txt"});
    closeAndExpectACleanEnd(*program, elsewhere);
}

TEST_F(TwoStartsEndToEnd, TheFirstStartScansTheLiveriesTheSecondReadsThemFromTheCache)
{
    const std::string first = runToTheMainLoopAndClose(1);
    for (const std::string& text : std::vector<std::string>{
             "liveries scan automatic starts", "\"output/LiveriesScanned.xml\" saved", "SCAN_LIVERIES=false\r\n",
             "Prepar3D v5 (5.4.14.0) connected", "Waiting for RealTraffic to connect to Apronix_P3D ..."})
        EXPECT_THAT(first, HasSubstr(text));
    // Fatal, because the rest of the test compares against this file.
    ASSERT_TRUE(fs::exists(cacheFile()));
    const std::string cache = readFile(cacheFile());
    // Kept along with the content: a second start that scanned again could write the same bytes,
    // and the changed time would then give it away.
    const auto written = fs::last_write_time(cacheFile());
    EXPECT_THAT(readFile(parametersFile()), HasSubstr(R"(<parameter name="SCAN_LIVERIES" value="false" />)"));

    // Same folders and parameters as before, with a new simulator and feed. With SCAN_LIVERIES
    // saved as false, the liveries should now come from the cache.
    const std::string second = runToTheMainLoopAndClose(2);
    EXPECT_THAT(second, HasSubstr("No scan done, "));
    EXPECT_THAT(second, HasSubstr(" liveries read from output/LiveriesScanned.xml\r\n"));
    EXPECT_THAT(second, Not(HasSubstr("liveries scan automatic starts")));
    // A cached livery whose files could not be found would call for a new scan; the sample folders
    // haven't changed between the starts.
    EXPECT_THAT(second, Not(HasSubstr("is gone, rescan liveries")));
    EXPECT_THAT(second, HasSubstr("Prepar3D v5 (5.4.14.0) connected"));
    EXPECT_EQ(readFile(cacheFile()), cache);
    EXPECT_EQ(fs::last_write_time(cacheFile()), written);
    // The second start must leave the setting as it was, so that a further start would read the
    // cache too.
    EXPECT_THAT(readFile(parametersFile()), HasSubstr(R"(<parameter name="SCAN_LIVERIES" value="false" />)"));
}

} // namespace
} // namespace apx::test

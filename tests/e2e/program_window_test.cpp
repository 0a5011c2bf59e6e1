// The program as a user starts it: under a virtual display, in a fresh working folder.
#include "tests/e2e/process.h"
#include "tests/e2e/xvfb.h"
#include "tests/support/sample_run.h"
#include "tests/support/temp_dir.h"

#include <csignal>
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <thread>

namespace apx::test {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

using Colour = std::array<uint8_t, 3>;
constexpr Colour black{0, 0, 0};
constexpr Colour panelBlue{153, 204, 255};
constexpr Colour green{50, 205, 50};
constexpr Colour white{255, 255, 255};

// Each test gets its own folder: the program runs in dir/work and logs there to Log.txt, while its
// standard output and error are collected in dir/output.txt.
class ProgramWindowTest : public ::testing::Test {
protected:
    // The sample data: the start-up gets through to the wait for the simulator.
    void SetUp() override { run = std::make_unique<SampleRun>(dir.path()); }

    std::map<std::string, std::string> environment(const std::string& display)
    {
        std::map<std::string, std::string> variables = run->environment();
        // An empty display takes the variable out of the child's environment, since ChildProcess
        // removes names with an empty value.
        variables["DISPLAY"] = display;
        // For a sanitizer build: what system libraries keep to the end is no leak of ours.
        variables["LSAN_OPTIONS"] = "suppressions=" APX_SOURCE_DIR "/scripts/lsan.supp";
        return variables;
    }

    std::unique_ptr<ChildProcess> startProgram(const std::string& display)
    {
        return std::make_unique<ChildProcess>(std::vector<std::string>{(buildFolder() / "Apronix_P3D").string()},
                                              environment(display), dir / "work", dir / "output.txt");
    }

    std::string logText() { return readFile(dir / "work" / "Log.txt"); }
    fs::path parametersFile() { return dir / "config" / "Apronix_P3D" / "parameters.xml"; }

    // The window once it is mapped and painted (the title band is black).
    std::optional<std::pair<WindowInfo, Screenshot>> paintedWindow(const std::string& display)
    {
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < end) {
            const auto windows = windowsTitled(display, "Apronix_P3D");
            // Overwritten on each look, so a failed test can print the last state. A painted
            // window gives "1 windows, 880 x 476, (0,153,255)": red of the title pixel, then red
            // and blue of the panel pixel.
            seen = fmt::format("{} windows", windows.size());
            if (windows.size() == 1) {
                const auto shot = takeScreenshot(display, windows[0].id, dir / "window.ppm");
                if (shot)
                    seen += fmt::format(", {} x {}, ({},{},{})", shot->width, shot->height, shot->at(200, 20)[0],
                                        shot->at(620, 160)[0], shot->at(620, 160)[2]);
                // A mapped window may not be drawn yet. The size and one pixel each from the title
                // band and the options panel must match before the picture is handed out;
                // otherwise the loop looks again after 50 ms, for up to 20 s.
                if (shot && shot->width == 880 && shot->height == 476 && shot->at(200, 20) == black &&
                    shot->at(620, 160) == panelBlue)
                    return std::pair{windows[0], *shot};
            }
            std::this_thread::sleep_for(50ms);
        }
        return std::nullopt;
    }

    // Declared before `run`, so the folder object outlives the sample data object that SetUp
    // builds on its path.
    TempDir dir{false};
    std::unique_ptr<SampleRun> run;
    // What the last look at the display found.
    std::string seen;
};

TEST_F(ProgramWindowTest, StartsOnceShowsItsWindowAndEndsCleanlyWhenClosed)
{
    // Declared before the programs, so it is destroyed after them: a program still running when an
    // assertion fails is killed while its display is up.
    VirtualDisplay display;
    auto program = startProgram(display.name());

    const auto painted = paintedWindow(display.name());
    ASSERT_TRUE(painted) << seen << "\n" << readFile(dir / "output.txt") << logText();
    // These names refer into `painted`, which keeps the window and the picture as they were at
    // that look. The later windowsTitled calls ask the display afresh.
    const auto& [window, shot] = *painted;
    EXPECT_EQ(window.width, 880);
    EXPECT_EQ(window.height, 476);
    EXPECT_EQ(windowsTitled(display.name(), "Apronix_P3D").size(), 1u);
    // The bands: title and indicator black, a white line, the options panel, the parking band
    // and the status field.
    EXPECT_EQ(shot.at(200, 20), black);
    EXPECT_EQ(shot.at(860, 2), black);
    EXPECT_EQ(shot.at(300, 28), white);
    EXPECT_EQ(shot.at(300, 60), black);
    EXPECT_EQ(shot.at(620, 160), panelBlue);
    EXPECT_EQ(shot.at(860, 380), panelBlue);
    EXPECT_EQ(shot.at(600, 420), black);
    // Row 470 of 476 lies in the status field at the bottom edge.
    EXPECT_EQ(shot.at(600, 470), green);

    // Started while the first is still running, in the same folder and on the same display. It has
    // to end by itself, and the first one's window must remain the sole one. Its output is
    // appended to the same output.txt.
    auto second = startProgram(display.name());
    EXPECT_EQ(second->waitFor(10s), 255); // -1
    EXPECT_EQ(windowsTitled(display.name(), "Apronix_P3D").size(), 1u);

    program->signal(SIGTERM);
    // Status 0 shows that the program handled the signal: an end by SIGTERM itself would give
    // -1015, and running out of time gives an empty optional, which doesn't equal 0 either.
    EXPECT_EQ(program->waitFor(20s), 0) << readFile(dir / "output.txt");
    // Read after the end, so that the closing lines and the saved parameters are complete.
    const std::string log = logText();
    EXPECT_THAT(log, HasSubstr("Apronix_P3D version 10.7.1"));
    EXPECT_THAT(log, HasSubstr("Exiting: USER CLOSED SIM\r\n"));
    EXPECT_THAT(log, Not(HasSubstr("No display found")));
    const std::string parameters = readFile(parametersFile());
    EXPECT_THAT(parameters, HasSubstr(R"(<parameter name="MAIN_WINDOW_X" value="400" />)"));
    EXPECT_THAT(parameters, HasSubstr(R"(<parameter name="MAIN_WINDOW_Y" value="20" />)"));
}

TEST_F(ProgramWindowTest, WithoutADisplayItRunsHeadlessAndEndsOnAnInterrupt)
{
    auto program = startProgram("");
    const auto end = std::chrono::steady_clock::now() + 20s;
    // The parameters file serves as the sign that start-up is under way, so the interrupt isn't
    // sent right after the spawn. The loop also ends after 20 s, which is why the file is checked
    // again below.
    while (!fs::exists(parametersFile()) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(fs::exists(parametersFile()));
    program->signal(SIGINT);
    EXPECT_EQ(program->waitFor(20s), 0) << readFile(dir / "output.txt");
    const std::string log = logText();
    EXPECT_THAT(log, HasSubstr("No display found: running without a window\r\n"));
    EXPECT_THAT(log, HasSubstr("Exiting: USER CLOSED SIM\r\n"));
}

} // namespace
} // namespace apx::test

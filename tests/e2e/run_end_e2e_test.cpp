// How a run ends from outside the program: its window destroyed by another X client, the X
// server gone, a hangup. Each takes the close box's way (every object the simulator created is
// removed, status 0), and the simulator gone ends the run too. An error exit ends with a failure
// status.
#include "tests/e2e/stand_in_run.h"
#include "tests/e2e/xvfb.h"
#include "tests/support/temp_dir.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstring>
#include <ostream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace apx::test {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

enum class Ending { WindowDestroyed, DisplayLost, Hangup };

struct EndingCase {
    const char* name;
    Ending ending;
    // How the log line that gives the reason of the close begins.
    const char* reason;
};

void PrintTo(const EndingCase& c, std::ostream* out)
{
    *out << c.name;
}

class OutsideEndEndToEnd : public ::testing::TestWithParam<EndingCase> {
protected:
    TempDir dir{false};
    StandInRun run{dir.path()};
};

TEST_P(OutsideEndEndToEnd, TheRunEndsThroughTheExitAndEveryCreatedObjectIsRemoved)
{
    const EndingCase& c = GetParam();
    auto display = c.ending == Ending::Hangup ? nullptr : std::make_unique<VirtualDisplay>();
    run.start(display ? display->name() : "");
    ASSERT_TRUE(run.waitForCreated(90s)) << run.log() << run.output();
    std::this_thread::sleep_for(300ms);
    switch (c.ending) {
    case Ending::WindowDestroyed: {
        const auto windows = windowsTitled(display->name(), "Apronix_P3D");
        ASSERT_EQ(windows.size(), 1u);
        destroyWindow(display->name(), windows[0].id);
        break;
    }
    case Ending::DisplayLost:
        display.reset();
        break;
    case Ending::Hangup:
        run.program().signal(SIGHUP);
        break;
    }
    EXPECT_EQ(run.program().waitFor(60s), 0) << run.output();

    const std::set<uint32_t> created = run.createdObjects();
    EXPECT_FALSE(created.empty());
    EXPECT_EQ(run.removedObjects(), created) << run.log();
    const std::string log = run.log();
    EXPECT_THAT(log, HasSubstr(c.reason));
    EXPECT_THAT(log, HasSubstr(": closing Apronix_P3D\r\n"));
    EXPECT_THAT(log, HasSubstr("User closed Apronix_P3D\r\n"));
    EXPECT_FALSE(fs::exists(run.sample.config / "Apronix_P3D" / "orig_dest"));
}

INSTANTIATE_TEST_SUITE_P(
    Endings, OutsideEndEndToEnd,
    ::testing::Values(EndingCase{"WindowDestroyed", Ending::WindowDestroyed, "The window was destroyed"},
                      EndingCase{"DisplayLost", Ending::DisplayLost, "The connection to the X display was lost: closing"},
                      EndingCase{"Hangup", Ending::Hangup, "Signal SIGHUP: closing"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The simulator gone during a run, stopped or killed: the program sees its link closed and ends
// by itself, with status 0 and its flight plans removed.
class SimulatorGoneEndToEnd : public ::testing::TestWithParam<int> {
protected:
    TempDir dir{false};
    StandInRun run{dir.path()};
};

TEST_P(SimulatorGoneEndToEnd, TheProgramEndsAsTheSimulatorWasClosed)
{
    run.start("");
    ASSERT_TRUE(run.waitForCreated(90s)) << run.log() << run.output();
    run.simulator().signal(GetParam());
    ASSERT_TRUE(run.simulator().waitFor(10s).has_value());
    EXPECT_EQ(run.program().waitFor(60s), 0) << run.output();

    const std::string log = run.log();
    EXPECT_THAT(log, HasSubstr("Flight Simulator no longer connected, Apronix_P3D will stop"));
    EXPECT_THAT(log, HasSubstr("Exiting: SIM WAS CLOSED\r\n"));
    EXPECT_FALSE(fs::exists(run.sample.config / "Apronix_P3D" / "orig_dest"));
}

INSTANTIATE_TEST_SUITE_P(Endings, SimulatorGoneEndToEnd, ::testing::Values(SIGTERM, SIGKILL),
                         [](const auto& testCase) { return std::string(sigabbrev_np(testCase.param)); });

// A listening socket on the loopback port, held until it is closed.
int listenOn(const std::string& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(std::stoi(port)));
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0)
        throw std::runtime_error("cannot listen on port " + port);
    return fd;
}

TEST(ErrorExitEndToEnd, ATakenLinkPortEndsTheProgramWithAFailureStatus)
{
    const TempDir dir(false);
    StandInRun run(dir.path());
    // RealTraffic on this computer: the program opens its link, on a port another program holds.
    writeFile(run.sample.config / "InsideSystems" / "RealTraffic.jar", "");
    const int holder = listenOn(run.linkPort);
    run.start("");
    EXPECT_EQ(run.program().waitFor(90s), 1) << run.output() << run.log();
    ::close(holder);
    EXPECT_THAT(run.log(), HasSubstr("Exiting: SYSTEM ERROR\r\n"));
    EXPECT_EQ(run.removedObjects(), run.createdObjects()) << run.log();
}

} // namespace
} // namespace apx::test

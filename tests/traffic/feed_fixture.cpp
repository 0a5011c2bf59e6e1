/*
 * Gives each feed test the same starting state and an open log, and shuts the feed down
 * afterwards. The readers are stopped and the server closed before the log is. log() flushes
 * before reading the file, and statusText() copies the text under its mutex.
 */
#include "tests/traffic/feed_fixture.h"

#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/time.h"
#include "platform/net/udp.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"
#include "tests/support/program_state.h"
#include "tests/support/wait_until.h"
#include "traffic/live_line_queue.h"
#include "traffic/realtraffic_link.h"
#include "traffic/traffic_reader.h"
#include "traffic/weather_reader.h"

#include <mutex>

namespace apx::test {

void FeedTest::SetUp()
{
    resetProgramState();
    gf_openLog();
    mainWindow.feedShown = false;
    mainWindow.trafficIndicator = 3;
    mainWindow.weatherIndicator = 3;
    mainWindow.qnh = 0;
    g_realTrafficOnThisPc = true;
    g_realTrafficConnected = false;
    g_professionalFeed = false;
    g_feedTrafficTime = 0.0;
    lateralRangeNm = 40.0;
    gf_setTrafficReference({52.4, 4.9});
    gf_setTrafficIntake(false);
}

void FeedTest::TearDown()
{
    gf_stopRealTrafficReaders();
    gf_closeRealTrafficServer();
    gf_closeLog();
}

std::string FeedTest::log()
{
    gf_flushLog();
    return readFile(dir / "Log.txt");
}

std::string FeedTest::statusText()
{
    std::lock_guard lock(mainWindow.statusMutex);
    return mainWindow.statusText;
}

uint16_t freeUdpPort()
{
    // Binding to port 0 lets the system choose a port, which is read back while the probe still
    // holds it.
    net::UdpReceiver probe;
    probe.open();
    probe.bind(0, true);
    return probe.localPort();
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds within)
{
    return waitUntil(condition, within);
}

} // namespace apx::test

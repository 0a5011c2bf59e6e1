#include "shell/status_line.h"

#include "airports/parking_services.h"
#include "core/log.h"
#include "shell/main_window.h"
#include "traffic/traffic_services.h"

#include <algorithm>
#include <fmt/format.h>

namespace apx {

namespace {
// A plain text is cleared once more than this many seconds have passed since it was shown.
constexpr int32_t plainTextSeconds = 24;
} // namespace

void MainWindow::showStatus(std::string_view text, bool log)
{
    std::lock_guard lock(statusMutex);
    if (!errorText.empty())
        return;
    setStatusLocked(text, log);
}

void MainWindow::showError(std::string_view text)
{
    std::lock_guard lock(statusMutex);
    statusText.clear();
    statusStamp = 0;
    errorText = text;
    gf_logLine(fmt::format("Error {}", text));
    invalidate(statusField);
}

void MainWindow::clearStatus()
{
    showStatus("", true);
}

void MainWindow::stepStatusTimer()
{
    const int32_t now = statusSeconds.fetch_add(1) + 1;
    std::lock_guard lock(statusMutex);
    // A stamp is set only while a plain text shows, never under an error text.
    if (statusStamp > 0 && now - statusStamp > plainTextSeconds)
        setStatusLocked("", true);
}

void MainWindow::emptyErrorText()
{
    std::lock_guard lock(statusMutex);
    errorText.clear();
    invalidate(statusField);
}

void MainWindow::setStatusLocked(std::string_view text, bool log)
{
    statusText = text;
    statusStamp = text.empty() ? 0 : std::max(1, statusSeconds.load());
    if (log && !text.empty())
        gf_logLine(statusText);
    invalidate(statusField);
}

namespace {

// Live aircraft in the simulator that are not parked at a stand.
int32_t lf_countLiveMoving()
{
    return static_cast<int32_t>(std::count_if(g_liveAircraft.begin(), g_liveAircraft.end(), [](const LiveAircraft& a) {
        return a.objectState == inSimulator && a.movementState != atStand;
    }));
}

} // namespace

void gf_refreshCounters()
{
    const int32_t live = gf_countParkedLive(true);
    const int32_t moving = lf_countLiveMoving();
    if (moving != mainWindow.liveMoving) {
        mainWindow.liveMoving = moving;
        mainWindow.invalidate(indicatorBand);
    }
    const int32_t statics = gf_countParkedStatics(true);
    if (statics != mainWindow.parkedStatic || live != mainWindow.parkedLive) {
        mainWindow.parkedStatic = statics;
        mainWindow.parkedLive = live;
        mainWindow.invalidate(parkingBand);
    }
}

} // namespace apx

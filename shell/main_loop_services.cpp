// The program's own services of the run phase and the main loop: each call goes to the
// subsystem that owns it.
#include "airports/parking_services.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "liveries/matching_outcomes.h"
#include "platform/net/ports.h"
#include "shell/auto_range.h"
#include "shell/error_reporting.h"
#include "shell/final_exit.h"
#include "shell/main_loop.h"
#include "shell/main_window.h"
#include "shell/option_commands.h"
#include "shell/option_edit_boxes.h"
#include "shell/run_phase.h"
#include "shell/shell_state.h"
#include "shell/status_line.h"
#include "traffic/traffic_services.h"

#include <thread>

namespace apx {

namespace {

// One class serves both the run phase and the main loop, because RunPhaseServices is itself a
// LoopServices. Apart from the constant at its end it holds no data: values to be shown go into
// mainWindow, where the window thread picks them up when it paints.
class ProgramServices final : public RunPhaseServices {
public:
    void trafficTick() override { gf_trafficTick(); }
    void processSimNotices() override { gf_processSimNotices(); }
    void checkReaderDataFlow() override { gf_checkReaderDataFlow(); }
    void setTrafficIntake(bool open) override { gf_setTrafficIntake(open); }
    void dropPendingPositionBlocks() override { gf_dropPendingPositionBlocks(); }
    void setTrafficReference(LatLon position) override { gf_setTrafficReference(position); }
    void startCallsignCollection() override { gf_startCallsignCollection(); }
    void sendUserPositionToRealTraffic() override { gf_sendUserPositionToRealTraffic(); }
    void sendSimTimeToRealTraffic(int64_t unixSeconds) override { gf_sendSimTimeToRealTraffic(unixSeconds); }
    void checkNextParkedTwin() override { gf_checkNextParkedTwin(); }
    void removeStaticParked() override { gf_removeStaticParked(); }
    void avoidCollisionUserGnd() override { gf_avoidCollisionUserGnd(); }
    bool avoidCollisionUserAir(LiveAircraft& aircraft) override { return gf_avoidCollisionUserAir(aircraft); }
    void avoidCollisionLiveParked() override { gf_avoidCollisionLiveParked(); }
    void removeParkedTwin(LiveAircraft& aircraft) override { aircraft.removeParkedTwin(); }
    // Takes the general aircraft type; the main loop passes its live aircraft here, for instance
    // to remove a blocked callsign.
    void requestRemoval(AiAircraft& aircraft) override { aircraft.requestRemoval(); }
    void freeReservedStand() override { gf_freeReservedStand(); }

    void updateParkAirport(bool showProgress) override { gf_updateParkAirport(showProgress); }
    void renewStaticParking() override { gf_renewStaticParking(); }
    bool rereadParkAirports(bool check, std::string& message) override
    {
        return gf_rereadParkAirports(check, message);
    }

    void refreshCounters() override { gf_refreshCounters(); }
    // Must be called once per counted second, since the window measures how long a plain text has
    // stood by these calls and not by a clock.
    void countStatusSecond() override { mainWindow.stepStatusTimer(); }
    // Both calls are needed: an error text blocks plain texts until it is emptied, so it goes
    // first and the plain status after it.
    void clearStatusAndError() override
    {
        mainWindow.emptyErrorText();
        mainWindow.clearStatus();
    }
    void showStatus(const std::string& text, bool log) override { mainWindow.showStatus(text, log); }
    void showError(const std::string& text) override { mainWindow.showError(text); }
    // One indicator with this value is enough. A restart sets both to 3, so a fresh run does not
    // count as lacking data before a reader has reported.
    bool readerShowsNoData() override
    {
        return mainWindow.trafficIndicator == noNewData || mainWindow.weatherIndicator == noNewData;
    }
    void showMinutesToRenewal(int32_t minutes) override
    {
        // The value is stored before the repaint is asked for; the other way round the window
        // thread could paint the old number and not be asked again.
        mainWindow.minutesToRenewal = minutes;
        mainWindow.invalidate(optionsPanel);
    }
    void disableParkingControls() override { gf_disableParkingControls(); }
    void enableRereadControls() override
    {
        rereadButton.enable();
        DESTINATION.enable();
    }
    void setAutoRange() override { gf_setAutoRange(); }

    // The exit runs on its own thread, so this returns to the loop, which ends at its next test
    // for an exit request. The result is dropped because a request made during another exit is
    // simply ignored.
    void startSystemErrorExit() override { gf_startFinalExit(ExitReason::SystemError, 0); }
    // Must be called from inside a catch block, as mainLoop does, because only the function name
    // is passed and not the exception.
    void reportException(std::string_view functionName) override { lf_reportException(functionName); }

    void logUnmatchedAircraft() override { gf_logUnmatchedAircraft(); }
    void logLiveryMatchingSummary() override { gf_logLiveryMatchingSummary(); }

    void logText(std::string_view text) override { gf_logText(text); }
    void flushLog() override { gf_flushLog(); }
    WeekTime weekTimeNow() override { return gf_weekTimeNow(); }
    std::string utcClockText() override { return gf_utcClockText(); }

    void setTopmost(bool topmost) override
    {
        // The pointer is atomic and is read once into a local, so the test and the call use the
        // same value. Before the window exists nothing happens.
        if (gui::Window* window = mainWindow.hwnd)
            window->setTopmost(topmost);
    }
    void initSimConnectQueues(int32_t majorVersion) override { gf_initSimConnectQueues(majorVersion); }
    void reserveTrafficContainers() override { gf_reserveTrafficContainers(); }
    void createFlightPlanFolder() override { gf_createFlightPlanFolder(); }
    void clearLinkLamps() override
    {
        // Both lamps lie in one band, so a single repaint after both changes is enough.
        mainWindow.feedShown = false;
        mainWindow.simConnected = false;
        mainWindow.invalidate(indicatorBand);
    }
    void setFeedShown(bool shown) override
    {
        mainWindow.feedShown = shown;
        mainWindow.invalidate(indicatorBand);
    }
    void setFeedStarted() override
    {
        // Only ever clears the flag; MainWindow::resetRunValues sets it again for the next run.
        mainWindow.feedNotStarted = false;
        mainWindow.invalidate(indicatorBand);
    }
    void readParkAirports() override { gf_readParkAirports(); }
    void enableRereadButton() override { rereadButton.enable(); }
    std::optional<Airport> findAirport(const std::string& icao) override { return gf_findAirport(icao); }
    void setDestination(const std::string& icao, LatLon position) override { gf_setDestination(icao, position); }
    void disableRangeBox() override { LATERAL_RANGE.enable(false); }
    void startSimLink() override { gf_startSimLinkThread(SimClient); }
    bool requestUserOnGround() override { return gf_requestUserOnGround(); }
    void countSimConnectError() override { gf_countSimConnectError(); }
    UserAircraft requestUserPosition() override { return gf_requestUserPosition(); }
    void requestUserTitleAndModel() override { gf_requestUserTitleAndModel(); }
    void startRealTrafficServer(const std::string& port) override { gf_startRealTrafficServer(port); }
    void connectRealTraffic() override { gf_connectRealTraffic(); }
    void closeRealTrafficServer() override { gf_closeRealTrafficServer(); }
    // The port is read on the calling thread and copied into the new one. A detached thread cannot
    // be joined, so its end has to be brought about by other means, such as the exit's
    // stopReaders.
    void startWeatherReader() override { std::thread(gf_weatherReaderThread, net::weatherPort()).detach(); }
    // Runs apart from the weather reader with its own port, and is detached in the same way.
    void startTrafficReader() override { std::thread(gf_trafficReaderThread, net::trafficPort()).detach(); }
    void logWarning(std::string_view text) override { gf_logWarning(text); }
    // Blocks the worker until an exit is requested or an exception has ended the loop; mainLoop
    // reports exceptions from its steps itself and does not pass them on.
    void runMainLoop() override { mainLoop(); }

private:
    // The value means the same for the traffic and the weather indicator.
    static constexpr int32_t noNewData = 2;
};

// Keeps the concrete type so that both functions below can return the same object under their own
// interface. It is built on the first call, and C++ guarantees that threads calling at once get
// one object.
ProgramServices& programServices()
{
    static ProgramServices services;
    return services;
}

} // namespace

// Gives the loop only the smaller interface, so the run phase's extra calls are out of its reach.
LoopServices& gf_programLoopServices()
{
    return programServices();
}

// The same object as the loop's, so what is called through either interface reaches the same
// subsystems.
RunPhaseServices& gf_programRunPhaseServices()
{
    return programServices();
}

} // namespace apx

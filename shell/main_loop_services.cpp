// The program's own services of the run phase and the main loop: each call goes to the
// subsystem that owns it.
#include "airports/parking_services.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/status_sink.h"
#include "shell/main_loop.h"
#include "shell/run_phase.h"
#include "shell/shell_state.h"
#include "traffic/traffic_services.h"

#include <fmt/format.h>

#include <exception>
#include <stdexcept>

namespace apx {

namespace {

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
    void requestRemoval(AiAircraft& aircraft) override { aircraft.requestRemoval(); }
    void freeReservedStand() override { gf_freeReservedStand(); }

    void updateParkAirport(bool showProgress) override { gf_updateParkAirport(showProgress); }
    void renewStaticParking() override { gf_renewStaticParking(); }
    bool rereadParkAirports(bool check, std::string& message) override
    {
        return gf_rereadParkAirports(check, message);
    }

    void refreshCounters() override {}
    void countStatusSecond() override {}
    void clearStatusAndError() override {}
    void showStatus(const std::string& text, bool log) override { gf_showStatusText(text, log); }
    void showError(const std::string& text) override
    {
        gf_logText(fmt::format("Error {}", text));
        gf_showStatusText(text, false);
    }
    bool readerShowsNoData() override { return false; }
    void showMinutesToRenewal(int32_t) override {}
    void disableParkingControls() override { parkingBusy = true; }
    void enableRereadControls() override
    {
        rereadButton.enable();
        DESTINATION.enable();
    }
    void setAutoRange() override {}

    void startSystemErrorExit() override { g_exiting = true; }
    void reportException(std::string_view functionName) override
    {
        try {
            throw;
        } catch (const std::exception& e) {
            showError(fmt::format("{}: {}", functionName, e.what()));
        } catch (...) {
            showError("Unknown exception");
        }
    }

    void logUnmatchedAircraft() override {}
    void logLiveryMatchingSummary() override {}

    void logText(std::string_view text) override { gf_logText(text); }
    void flushLog() override { gf_flushLog(); }
    WeekTime weekTimeNow() override { return gf_weekTimeNow(); }
    std::string utcClockText() override { return gf_utcClockText(); }

    void setTopmost(bool) override {}
    void initSimConnectQueues(int32_t majorVersion) override { gf_initSimConnectQueues(majorVersion); }
    void reserveTrafficContainers() override { gf_reserveTrafficContainers(); }
    void createFlightPlanFolder() override { gf_createFlightPlanFolder(); }
    void clearLinkLamps() override {}
    void setFeedShown(bool) override {}
    void setFeedStarted() override {}
    void readParkAirports() override { gf_readParkAirports(); }
    void enableRereadButton() override { rereadButton.enable(); }
    std::optional<Airport> findAirport(const std::string& icao) override { return gf_findAirport(icao); }
    void setDestination(const std::string&, LatLon) override {}
    void disableRangeBox() override { LATERAL_RANGE.enable(false); }
    void startSimLink() override
    {
        gf_joinSimLinkThread();
        std::lock_guard lock(g_simLinkThreadMutex);
        g_simLinkThread = std::jthread(SimClient);
    }
    bool requestUserOnGround() override { return gf_requestUserOnGround(); }
    void countSimConnectError() override { gf_countSimConnectError(); }
    UserAircraft requestUserPosition() override { return gf_requestUserPosition(); }
    void requestUserTitleAndModel() override { gf_requestUserTitleAndModel(); }
    void startRealTrafficServer(const std::string& port) override { gf_startRealTrafficServer(port); }
    void connectRealTraffic() override { gf_connectRealTraffic(); }
    void closeRealTrafficServer() override { gf_closeRealTrafficServer(); }
    void startWeatherReader() override { std::thread(gf_weatherReaderThread, weatherPort).detach(); }
    void startTrafficReader() override { std::thread(gf_trafficReaderThread, trafficPort).detach(); }
    void logWarning(std::string_view text) override { gf_logWarning(text); }
    void runMainLoop() override { mainLoop(*this, gf_steadyClock()); }

private:
    static constexpr uint16_t weatherPort = 49004;
    static constexpr uint16_t trafficPort = 49005;
};

ProgramServices& programServices()
{
    static ProgramServices services;
    return services;
}

} // namespace

LoopServices& gf_programLoopServices()
{
    return programServices();
}

RunPhaseServices& gf_programRunPhaseServices()
{
    return programServices();
}

} // namespace apx

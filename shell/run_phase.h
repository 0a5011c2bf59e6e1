// The run phase: the last stage of the worker's start. It prepares the traffic and parking
// state, starts the simulator link, waits for a running flight and the user aircraft's
// position, sets up the RealTraffic link and its two readers, makes the first park step and
// runs the main loop. Every wait ends when an exit is requested.
#pragma once
#include "airports/parking_services.h"
#include "shell/main_loop.h"
#include "traffic/traffic_services.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace apx {

// What the run phase calls beyond the main loop's services.
class RunPhaseServices : public LoopServices {
public:
    virtual void setTopmost(bool topmost) = 0;
    virtual void initSimConnectQueues(int32_t majorVersion) = 0;
    virtual void reserveTrafficContainers() = 0;
    virtual void createFlightPlanFolder() = 0;
    // The RealTraffic and simulator lamps off.
    virtual void clearLinkLamps() = 0;
    virtual void setFeedShown(bool shown) = 0;
    // The RealTraffic lamp stops showing "not started".
    virtual void setFeedStarted() = 0;
    virtual void readParkAirports() = 0;
    virtual void enableRereadButton() = 0;
    virtual std::optional<Airport> findAirport(const std::string& icao) = 0;
    virtual void setDestination(const std::string& icao, LatLon position) = 0;
    virtual void disableRangeBox() = 0;
    // A new simulator-link thread (an earlier one is stopped and joined first).
    virtual void startSimLink() = 0;
    virtual bool requestUserOnGround() = 0;
    virtual void countSimConnectError() = 0;
    virtual UserAircraft requestUserPosition() = 0;
    virtual void requestUserTitleAndModel() = 0;
    virtual void startRealTrafficServer(const std::string& port) = 0;
    virtual void connectRealTraffic() = 0;
    virtual void closeRealTrafficServer() = 0;
    virtual void startWeatherReader() = 0;
    virtual void startTrafficReader() = 0;
    virtual void logWarning(std::string_view text) = 0;
    virtual void runMainLoop() = 0;
};

RunPhaseServices& gf_programRunPhaseServices();

// The simulator-link thread from one run phase to the next, under its mutex (the exit stops
// it from its own thread).
extern std::jthread g_simLinkThread;
extern std::mutex g_simLinkThreadMutex;
// Starts the link's body on a new thread; an earlier link is stopped and joined first.
void gf_startSimLinkThread(std::function<void(std::stop_token)> body);
void gf_requestSimLinkStop();
// Asks the link to stop and waits until it has ended.
void gf_joinSimLinkThread();

// The simulator reports a position near 0/0 while no flight is loaded.
bool lf_nearZeroZero(double latitude, double longitude);

void lf_runPhase(RunPhaseServices& services, LoopClock& clock);
void lf_runPhase();
// True when the flight runs and the user position is known; false when an exit was requested.
bool lf_waitForFlight(RunPhaseServices& services, LoopClock& clock);

} // namespace apx

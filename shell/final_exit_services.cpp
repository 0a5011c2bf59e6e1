// The program's own exit services: each call goes to the subsystem that owns it.
#include "airports/parking_services.h"
#include "liveries/matching_outcomes.h"
#include "shell/final_exit.h"
#include "shell/main_window.h"
#include "shell/run_phase.h"
#include "shell/startup.h"
#include "traffic/own_objects.h"
#include "traffic/sim_client.h"
#include "traffic/traffic_services.h"

namespace apx {

namespace {

// Holds no data of its own, so the exit thread shares nothing through it, and the order of the
// calls is entirely the caller's matter.
class ProgramExitServices final : public ExitServices {
public:
    void stopReaders() override { gf_stopRealTrafficReaders(); }
    void requestRemoval(LiveAircraft& aircraft) override { aircraft.requestRemoval(); }
    bool cancelQueuedCreate(const std::string& callsignKey) override { return gf_cancelQueuedCreate(callsignKey); }
    void removeStaticParked() override { gf_removeStaticParked(); }
    void handOverRemovalQueue() override { gf_handOverRemovalQueue(); }
    // Starts the withdrawal without telling when it is done; the caller asks simObjectsWithdrawn
    // for that.
    void withdrawSimObjects() override { gf_withdrawOwnObjects(); }
    // Without a connection nothing is left to remove.
    bool simObjectsWithdrawn() override { return simLink.handle == nullptr || gf_ownObjectsWithdrawn(); }
    bool realTrafficConnected() override { return g_realTrafficConnected; }
    void closeRealTrafficServer() override { gf_closeRealTrafficServer(); }
    void requestSimLinkStop() override { gf_requestSimLinkStop(); }
    void joinSimLink() override { gf_joinSimLinkThread(); }
    void clearRemovedGhosts() override { gf_clearRemovedGhosts(); }
    // Empties the same cache that the main loop clears after 86400 counted seconds.
    void clearLiveryCache() override { liveryCache.clear(); }
    void removeFlightPlanFolder() override { gf_removeFlightPlanFolder(); }
    void resetRealTrafficFeed() override { gf_resetRealTrafficFeed(); }
    void resetSimLink() override { gf_resetSimLinkState(); }
    void resetTrafficState() override { gf_resetTrafficState(); }

    void logLiveryMatchingSummary() override { gf_logLiveryMatchingSummary(); }
    void logUnmatchedAircraft() override { gf_logUnmatchedAircraft(); }

    // A park airport counts as set exactly when its ICAO code is not empty.
    bool parkAirportSet() override { return !parkAirport.airport.icao.empty(); }
    void leaveParkAirport() override { gf_leaveParkAirport(); }

    bool workerRunning() override { return gf_workerRunning(); }
    bool workerInRunPhase() override { return gf_workerInRunPhase(); }

    // Before the window exists MainWindow::post drops the message, and the caller gets no sign of
    // it.
    void post(uint32_t message) override { mainWindow.post(message); }
};

} // namespace

// The object is built on the first call, which C++ makes thread-safe for a local static, and later
// calls return the same one. The reference therefore stays valid for an exit thread that keeps it
// until the program ends.
ExitServices& gf_programExitServices()
{
    static ProgramExitServices services;
    return services;
}

} // namespace apx

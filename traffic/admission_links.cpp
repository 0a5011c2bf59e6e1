// The admission's services as the running program provides them.
#include "airports/parking_services.h"
#include "airports/stand_table.h"
#include "liveries/livery_matching.h"
#include "traffic/admission.h"
#include "traffic/traffic_tick.h"

namespace apx {

namespace {

class ProgramAdmissionServices : public AdmissionServices {
public:
    bool removeFarthestLive(double distanceNm) override { return gf_removeFarthestLive(distanceNm); }
    bool isRemovedGhost(const std::string&) override { return false; }
    bool ghostBaseExists(const std::string&) override { return false; }
    void removeGhostOf(const std::string&) override {}
    Stand* findNearestFreeStand(LatLon, const LiveAircraft&, double, bool) override { return nullptr; }
    std::string userStand(LatLon userPosition) override { return gf_getUserStand(userPosition); }
    bool checkStandClaim(bool&, uint32_t, const std::string&, LiveAircraft&) override { return false; }
    bool checkNeighbourAtCreation(uint32_t, const LiveAircraft&, const Stand&, bool&, LiveAircraft&) override
    {
        return false;
    }
    bool addRealOption(uint32_t, const Aircraft&, bool, WeekTime, bool) override { return false; }
    void setSoftLearnSlot(uint32_t, int32_t) override {}
    void checkMaxPark(int32_t) override {}
    void matchLiveLivery(Aircraft& aircraft) override { gf_matchLiveLivery(aircraft); }
};

} // namespace

AdmissionServices& gf_admissionServices()
{
    static ProgramAdmissionServices services;
    return services;
}

void gf_admitLiveAircraft(LiveAircraft& aircraft, const MotionContext& context)
{
    aircraft.admit({.services = gf_admissionServices(),
                    .tick = context.tick,
                    .weekTime = context.weekTime,
                    .steadyClock = context.steadyClock});
}

} // namespace apx

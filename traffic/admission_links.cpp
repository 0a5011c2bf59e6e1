// The admission's services as the running program provides them.
#include "airports/stand_choice.h"
#include "airports/stand_learning.h"
#include "airports/stand_table.h"
#include "liveries/livery_matching.h"
#include "traffic/admission.h"
#include "traffic/live_stands.h"
#include "traffic/traffic_limits.h"
#include "traffic/traffic_tick.h"

namespace apx {

namespace {

// A stateless adapter: each override passes its arguments unchanged to one free function and hands
// back the result, except findNearestFreeStand, which turns an iterator into a pointer. New
// behaviour belongs in those functions, so that other callers of them see it too.
class ProgramAdmissionServices : public AdmissionServices {
public:
    bool removeFarthestLive(double distanceNm) override { return gf_removeFarthestLive(distanceNm); }
    bool isRemovedGhost(const std::string& callsignKey) override { return gf_isRemovedGhost(callsignKey); }
    bool ghostBaseExists(const std::string& callsignKey) override { return gf_ghostBaseExists(callsignKey); }
    void removeGhostOf(const std::string& callsignKey) override { gf_removeGhostOf(callsignKey); }
    Stand* findNearestFreeStand(LatLon position, const LiveAircraft& aircraft, double maxDistanceNm,
                                bool allowNamed) override
    {
        const auto stand = gf_findNearestFreeStand(position, aircraft, maxDistanceNm, allowNamed);
        // The search reports "none" with the end iterator of parkAirport.stands, which must not be
        // dereferenced, so it becomes the nullptr the interface promises. Otherwise the pointer
        // refers to the table's own element, not a copy: changes through it reach the table, and
        // it must not be kept beyond that element's life.
        return stand == parkAirport.stands.end() ? nullptr : &*stand;
    }
    std::string userStand(LatLon userPosition) override { return gf_getUserStand(userPosition); }
    // The base class has a working default here, so dropping this override would still compile,
    // but the stand checks would then walk every live aircraft.
    std::vector<LiveAircraft*> liveAircraftAtOrBeside(const Stand& stand) override
    {
        return gf_liveAircraftAtOrBeside(stand);
    }
    bool checkStandClaim(bool& claim, uint32_t standNumber, const std::string& callsignKey,
                         LiveAircraft& other) override
    {
        return lf_checkStandClaim(claim, standNumber, callsignKey, other);
    }
    bool checkNeighbourAtCreation(uint32_t neighbourNumber, const LiveAircraft& aircraft, const Stand& stand,
                                  bool& claim, LiveAircraft& other) override
    {
        return lf_checkNeighbourAtCreation(neighbourNumber, aircraft, stand, claim, other);
    }
    bool addRealOption(uint32_t standNumber, const Aircraft& aircraft, bool fillGaps, WeekTime weekTime,
                       bool leaving) override
    {
        return gf_addRealOption(standNumber, aircraft, fillGaps, weekTime, leaving);
    }
    void setSoftLearnSlot(uint32_t hexId, int32_t slot) override { gf_setSoftLearnSlot(hexId, slot); }
    void checkMaxPark(int32_t n) override { gf_checkMaxPark(n); }
    void matchLiveLivery(Aircraft& aircraft) override { gf_matchLiveLivery(aircraft); }
};

} // namespace

AdmissionServices& gf_admissionServices()
{
    // Built on the first call and kept until the program ends, so the reference held in an
    // AdmissionContext cannot outlive it.
    static ProgramAdmissionServices services;
    return services;
}

void gf_admitLiveAircraft(LiveAircraft& aircraft, const MotionContext& context)
{
    // The context is a temporary that lives only for this call, so admit must not keep its
    // address. The initialisers have to follow the order in which AdmissionContext declares its
    // fields.
    aircraft.admit({.services = gf_admissionServices(),
                    .tick = context.tick,
                    .weekTime = context.weekTime,
                    .steadyClock = context.steadyClock});
}

} // namespace apx

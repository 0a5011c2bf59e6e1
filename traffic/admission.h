// The admission of a new live aircraft: the tests, in their fixed order, that drop it, hold it
// back by one sample or place it; and its placement in the air, on the ground or at a free stand
// of the park airport, up to the identifier the traffic tick makes a create request from.
// Worker thread.
#pragma once
#include "core/geometry.h"
#include "core/time.h"
#include "traffic/live_aircraft.h"

#include <cstdint>
#include <string>
#include <vector>

namespace apx {

struct Stand;
struct MotionContext;

// What the admission asks of the live list, the ghosts, the stands, the learning and the livery
// matcher.
class AdmissionServices {
public:
    virtual ~AdmissionServices() = default;
    // Removes the farthest live aircraft beyond the distance; true when there was none.
    virtual bool removeFarthestLive(double distanceNm) = 0;
    virtual bool isRemovedGhost(const std::string& callsignKey) = 0;
    // A live aircraft not being removed has the key without its last character.
    virtual bool ghostBaseExists(const std::string& callsignKey) = 0;
    virtual void removeGhostOf(const std::string& callsignKey) = 0;
    // The nearest free stand that fits; nullptr when none.
    virtual Stand* findNearestFreeStand(LatLon position, const LiveAircraft& aircraft, double maxDistanceNm,
                                        bool allowNamed) = 0;
    // The id of the stand the user aircraft stands on; empty when none.
    virtual std::string userStand(LatLon userPosition) = 0;
    // The live aircraft that the two checks below walk for a claim of the stand, in list order.
    // The checks pass over an aircraft not parked at the stand or a neighbour of it, so a service
    // may leave those out; this one gives every live aircraft.
    virtual std::vector<LiveAircraft*> liveAircraftAtOrBeside(const Stand& stand);
    // One live aircraft against a new aircraft's claim of a stand; true stops the walk, a cleared
    // claim refuses the stand.
    virtual bool checkStandClaim(bool& claim, uint32_t standNumber, const std::string& callsignKey,
                                 LiveAircraft& other) = 0;
    virtual bool checkNeighbourAtCreation(uint32_t neighbourNumber, const LiveAircraft& aircraft, const Stand& stand,
                                          bool& claim, LiveAircraft& other) = 0;
    // A real use of a stand; true when it changed the stand data.
    virtual bool addRealOption(uint32_t standNumber, const Aircraft& aircraft, bool fillGaps, WeekTime weekTime,
                               bool leaving) = 0;
    virtual void setSoftLearnSlot(uint32_t hexId, int32_t slot) = 0;
    // n is 1 for an aircraft about to be counted as parked.
    virtual void checkMaxPark(int32_t n) = 0;
    virtual void matchLiveLivery(Aircraft& aircraft) = 0;
};

// The state of the program the admission reads besides the records and options.
struct AdmissionContext {
    AdmissionServices& services;
    int32_t tick = 0;
    WeekTime weekTime = 0;   // of the current second
    int64_t steadyClock = 0; // 100 ns units
};

// The admission of one live aircraft in object state None, with the program's own services.
void gf_admitLiveAircraft(LiveAircraft& aircraft, const MotionContext& context);
AdmissionServices& gf_admissionServices();

// Removes the statically parked aircraft on the stand, and those on neighbouring stands that are
// too close for both wingspans, to make place for the live aircraft.
void gf_makePlaceAtStand(const LiveAircraft& aircraft, const Stand& stand);
// Appends an identifier to the parked-twin check list.
void gf_addTwinCheck(uint32_t hexId);

} // namespace apx

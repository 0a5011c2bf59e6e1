// The motion code's services in the running program: each forwards to the program's own
// operation (the AI commands, the ground events, the stand choice and learning, the twin
// checks); and the motion context the traffic tick fills with the program state of each tick.
#pragma once
#include "traffic/live_aircraft.h"

namespace apx {

class TrafficMotionServices final : public MotionServices {
public:
    void setThrottle(AiAircraft& aircraft, int32_t index) override;
    void setFlaps(AiAircraft& aircraft, int32_t index) override;
    void setGear(AiAircraft& aircraft, bool down) override;
    void queueLightEvents(uint32_t objectId, const LightSet& lights) override;
    void queueCabinLightsEvent(uint32_t objectId, uint32_t on) override;
    void queueClientEvent(uint32_t objectId, uint32_t eventId, uint32_t data) override;
    void requestRemoval(AiAircraft& aircraft) override;
    void addTwinCheck(uint32_t hexId) override;
    void setFastScan() override;
    void clearStandOccupied(uint32_t standNumber) override;
    void learnSoftOption(LiveAircraft& aircraft) override;
    bool addRealOption(uint32_t standNumber, const Aircraft& aircraft, bool fillGaps, WeekTime weekTime,
                       bool leaving) override;
    void setSoftLearnSlot(uint32_t hexId, int32_t slot) override;
    void pullOut(LiveAircraft& aircraft) override;
    void pushBack(LiveAircraft& aircraft) override;
    void groundSpeedStep(LiveAircraft& aircraft) override;
    void takeOffConfiguration(LiveAircraft& aircraft) override;
    void checkStandArrival(LiveAircraft& aircraft) override;
    void chooseStandForParking(LiveAircraft& aircraft, bool landed) override;
    std::optional<double> standRadius(uint32_t standNumber) override;
    std::string standLabel(uint32_t standNumber) override;
    void setStandOccupied(uint32_t standNumber) override;
    void markCargoStand(LiveAircraft& aircraft) override;
    void setParkedState(AiAircraft& aircraft) override;
    void setSpoilersAndThrottles(uint32_t objectId, double spoilers, double throttles) override;
    void checkMaxPark(int32_t n) override;
};

// The worker's motion context with the program's services, as the last refresh filled it.
MotionContext& gf_trafficMotionContext();
// The context's values from the program state: tick counter, QNH, park airport, user position,
// injection range, aircraft options, steady clock and week time.
void gf_refreshMotionContext(MotionContext& context);

} // namespace apx

// A live aircraft: the AI aircraft with its current attitude and position, the queue of timed
// samples it follows, its movement state and the working values of the motion code; and what
// the motion code needs of the rest of the program for one step (the context and services).
#pragma once
#include "core/geometry.h"
#include "core/time.h"
#include "traffic/ai_aircraft.h"
#include "traffic/ground_curve.h"
#include "traffic/traffic_line.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace apx {

// Movement states of a live aircraft (held as int32 in the record).
struct MovementState {
    enum : int32_t {
        PushingBack = 0,
        PushedBack = 1, // engines started, waiting to taxi
        Taxiing = 2,
        TookOff = 3, // rotating and climbing out
        Airborne = 4,
        ToStand = 5, // taxiing to a stand chosen for it
        AtStand = 6,
        New = 7, // just built, not yet placed
    };
};

struct LiveAircraft;
struct AdmissionContext;

// Navigation, beacon, landing, taxi, strobe, logo, cabin: 0 off, 1 on.
using LightSet = std::array<uint32_t, 7>;

inline constexpr uint32_t spoilersSetEvent = 219;
inline constexpr uint32_t engineAutoStartEvent = 221;

// What the motion code asks of the commands, the ground events, the stands and the learning.
class MotionServices {
public:
    virtual ~MotionServices() = default;
    virtual void setThrottle(AiAircraft& aircraft, int32_t index) = 0;
    virtual void setFlaps(AiAircraft& aircraft, int32_t index) = 0;
    virtual void setGear(AiAircraft& aircraft, bool down) = 0;
    virtual void queueLightEvents(uint32_t objectId, const LightSet& lights) = 0;
    virtual void queueCabinLightsEvent(uint32_t objectId, uint32_t on) = 0;
    virtual void queueClientEvent(uint32_t objectId, uint32_t eventId, uint32_t data) = 0;
    virtual void requestRemoval(AiAircraft& aircraft) = 0;
    virtual void addTwinCheck(uint32_t hexId) = 0;
    virtual void setFastScan() = 0;
    // Clears the occupied flag of the first stand of the table with the number.
    virtual void clearStandOccupied(uint32_t standNumber) = 0;
    virtual void learnSoftOption(LiveAircraft& aircraft) = 0;
    // A real use of a stand; true when it changed the stand data.
    virtual bool addRealOption(uint32_t standNumber, const Aircraft& aircraft, bool fillGaps, WeekTime weekTime,
                               bool leaving) = 0;
    // The aircraft's entry of the soft-learning register gets the half-hour slot.
    virtual void setSoftLearnSlot(uint32_t hexId, int32_t slot) = 0;
    virtual void pullOut(LiveAircraft& aircraft) = 0;
    virtual void pushBack(LiveAircraft& aircraft) = 0;
    virtual void groundSpeedStep(LiveAircraft& aircraft) = 0;
    virtual void takeOffConfiguration(LiveAircraft& aircraft) = 0;
    // The arrival check of an aircraft taxiing to its stand whose samples have ended.
    virtual void checkStandArrival(LiveAircraft& aircraft) = 0;
    virtual void chooseStandForParking(LiveAircraft& aircraft, bool landed) = 0;
    // Radius in nautical miles of the first stand of the table with the number; none when no
    // stand has it.
    virtual std::optional<double> standRadius(uint32_t standNumber) = 0;
    // The stand's id for log lines: "sid==0?" for number 0, "unknown" when no stand has it.
    virtual std::string standLabel(uint32_t standNumber) = 0;
    // Sets the occupied flag of the first stand of the table with the number.
    virtual void setStandOccupied(uint32_t standNumber) = 0;
    virtual void markCargoStand(LiveAircraft& aircraft) = 0;
    // Throttle 0, flaps 0, engines off, parked lights.
    virtual void setParkedState(AiAircraft& aircraft) = 0;
    // Writes the spoiler handle and both throttle levers (percent) to the object at once.
    virtual void setSpoilersAndThrottles(uint32_t objectId, double spoilers, double throttles) = 0;
    // The maximum-parking check; n is 1 for an aircraft about to be counted as parked.
    virtual void checkMaxPark(int32_t n) = 0;
};

struct ParkAirportView {
    LatLon position;
    double altitude = 0.0; // feet
    bool standsLoaded = false;
    std::string iataCode;
};

// The state of the program one motion step reads, filled by the traffic tick.
struct MotionContext {
    explicit MotionContext(MotionServices& motionServices) : services(motionServices) {}

    MotionServices& services;
    int32_t tick = 0;
    double qnh = 1013.0; // hPa
    std::optional<ParkAirportView> parkAirport;
    std::optional<LatLon> userPosition; // none while it is not known yet
    double rangeNm = 0.0;               // injection range
    bool smallRange = false;            // auto range's 10 nm on the ground
    bool lightAircraft = true;
    bool highPerfAircraft = true;
    bool helicopters = true;
    int64_t steadyClock = 0; // 100 ns units
    WeekTime weekTime = 0;
};

struct LiveAircraft : AiAircraft {
    // The position block: these seven fields and objectId.
    LatLon position;
    double pitch = 0.0; // radians, negative = nose up
    double bank = 0.0;
    double heading = 0.0; // true, radians, in [0, 2pi)
    double altitude = 0.0;
    double blockVerticalSpeed = 0.0; // feet per second
    double blockAirspeed = 0.0;      // knots

    // The front is the sample last reached, the second the current target.
    std::deque<PositionSample> samples;
    double lastLineTime = 0.0;
    LatLon collisionCheckPosition;
    int64_t parkedClock = 0;        // steady clock, 100 ns units
    int32_t extrapolationSteps = 0; // 0 none started, -1 used up
    int32_t movementState = MovementState::New;
    int32_t previousMovementState = MovementState::New;
    bool sampledAtStand = false;
    bool onGround = false;
    bool flightPlanSet = false;
    bool deferredNearUser = false;
    bool recreate = false;
    double latStep = 0.0; // degrees per tick
    double lonStep = 0.0;
    double pitchRate = 0.0; // radians per tick
    double bankRate = 0.0;
    double headingRate = 0.0;
    double verticalRate = 0.0;  // feet per tick
    double verticalSpeed = 0.0; // feet per minute
    double airspeed = 0.0;      // knots; negative while pushing back
    GroundCurve curve;
    double curveT = 0.0;
    double curveStep = 0.0;
    double curveTurnAngle = 0.0; // degrees
    PositionSample pushBackOtherSide;
    LatLon standSearchPosition;
    int32_t earlyWindow = 1000; // ticks
    int32_t lateWindow = 1000;
    int32_t pushBackPhase = 0;
    int32_t rotationCountdown = 1;
    int32_t standLeaveCount = 0;
    double targetHeading = 0.0;         // radians
    double heightAboveGround = 2500.0;  // feet
    double heightAboveAirport = 0.0;    // feet
    double runwayHeading = 0.0;         // radians
    double pushBackMark = 0.0;
    double standDistance = 0.0; // nautical miles
    double lastStandDistance = 0.0;
    double headingError = 0.0; // degrees
    std::optional<double> keptHeading;
    bool pushBackAltSide = false;
    bool pushBackAltSideValid = false;
    std::optional<double> airportElevation;
    int32_t flareStage = 0;
    bool approach = false;
    bool standArg = false; // the landed mark
    bool towed = false;
    bool climbConfigured = false;
    bool takingOff = false;
    bool highLightsSet = false;
    bool lowLightsSet = false;
    bool derotating = false;
    bool landingRoll = false;
    bool leaveStand = false;
    bool steering = false;

    LiveAircraft() = default;
    LiveAircraft(const PositionSample& first, Aircraft&& aircraft, double lineTime);

    // On the ground and in the simulator: removes its first parked twin in the simulator.
    void removeParkedTwin();
    // A taxiing aircraft that stopped near stands: true when it was sent to a free stand. The
    // landed mark widens the search.
    bool chooseStandForParking(bool landed);
    // True when it removed the statically parked aircraft whose wings this one would touch.
    bool avoidCollisionLiveParkedGnd(AiAircraft& parked);

    // Admission of a new aircraft (object state None): dropped, held back or placed.
    void admit(const AdmissionContext& context);
    void place(const AdmissionContext& context);
    // An airborne aircraft whose line passes close to the airborne user aircraft.
    bool nearUserAirborne() const;
    // A cargo aircraft gives its stand the cargo attribute when the stand lacks it.
    void markCargoStand();
    // The livery title from the cache of this identifier, else from the matcher; true with one.
    bool findLivery(const std::function<void(Aircraft&)>& matchLiveLivery);

    // A newer line of this aircraft (the record made from it): its identity brought up to date;
    // true when the line's sample is to go on to the sample acceptance.
    bool takeLine(const Aircraft& other);
    void takeRouteIfNew(const Aircraft& other);
    // True when the route stayed as it was.
    bool updateRoute(const Aircraft& other);
    // Prepares the record for its removal and new creation with another livery.
    void liveryChange();

    // Reactions to what the simulator reports about the object.
    void assignFlightPlan();
    void onLanded();
    void setInitialState();

    // Every old movement state goes to previousMovementState first.
    void setMovementState(int32_t state);
    bool isRotorcraft() const { return category == Rotorcraft; }

    // Sample following.
    void stepSamples(MotionContext& context);
    void nextSample(MotionContext& context);
    bool extrapolate(MotionContext& context);
    void addExtrapolatedSample(MotionContext& context, int32_t steps);
    void timeAirborneSample(MotionContext& context);
    void clampPlayTick(const MotionContext& context, int32_t ticksNeeded);
    double estimatedSpeed() const;
    void decayWindows();
    // Windows for a move on the ground: late 5000 while taking off, else 3000; early 3000.
    void openGroundWindows();
    void endExtrapolation();
    int32_t ticksToGo(const MotionContext& context) const;

    // Airborne motion.
    void airborneStep(MotionContext& context);
    void descendToGround(MotionContext& context);
    bool skipToAirborneSample(MotionContext& context, int32_t n);
    double touchdownDescentRate(const MotionContext& context) const;
    void configureEnRoute(MotionContext& context);
    void configureApproach(MotionContext& context);
    void setBankFromTurn(double turn, int32_t ticks);
    double turnToNextSample() const;
    void moveOneTick(MotionContext& context);

    // Ground movement on curves.
    void groundStep(MotionContext& context);
    void buildCurve();
    void densify();
    void insertMidpoint();
    void timeGroundSample(MotionContext& context);

    // Acceptance of a new sample from the feed.
    void acceptSample(MotionContext& context, PositionSample sample);
    bool filterStationary(const MotionContext& context, PositionSample& sample) const;
    bool filterApproachSample(const MotionContext& context, PositionSample& sample);
    bool checkStandSample(MotionContext& context, PositionSample& sample);
    void departStand(MotionContext& context);

    // Ground events: leaving a stand, the take-off run, the landing roll, the arrival at a stand.
    void pullOut(MotionContext& context);
    void pushBack(MotionContext& context);
    void groundSpeedStep(MotionContext& context);
    void takeOffConfiguration(MotionContext& context);
    void rotate(MotionContext& context);
    void rolloutStep(MotionContext& context);
    bool fastEnoughToRotate() const;
    bool allLaterAirborne() const;
    void arriveAtStand(MotionContext& context);
    // Appends the path into a stand (heading in radians).
    void driveToStand(LatLon standPoint, double standDirection);

private:
    void flareStep(MotionContext& context);
    void climbOutStep(MotionContext& context);
    void steerToward(double target);
    void planTaxiLeg(const MotionContext& context);
    void triggerStandChoice(MotionContext& context);
    void setDescentRate(PositionSample& target, double feetPerMinute);
    void applyAirborneLights(MotionContext& context);
    void standLeaving(MotionContext& context, PositionSample& sample);
    void shortenAtStop(const PositionSample& sample);
    void watchTakeOff(MotionContext& context, const PositionSample& sample);
    void takeOffThrottle(MotionContext& context);
    void decideRotation(MotionContext& context);
    void endRollout(MotionContext& context);
    void stopSpoilersAndThrottles(MotionContext& context);
    PositionSample taxiSampleAt(LatLon target, int32_t playTick) const;
};

// An angle brought into [-half turn, half turn] by whole turns (radians unless the half turn
// says otherwise); an angle already there stays as it is, one that is not finite becomes 0.
double gf_wrapAngle(double angle, double halfTurn = pi);
// A heading brought into [0, 2pi) by one correction of 2pi either way.
double gf_keepHeading(double radians);

} // namespace apx

/*
 * Advances the live traffic by one step per call of gf_trafficTick. A traffic line updates the
 * record with its hex id or, when no record has that id, may start a new one, which stays in state
 * None until its admission. An id in g_idsToCreate becomes a create request, and the requests
 * leave at a fixed pace. Records in the simulator are moved, and their position blocks collect in
 * the fill buffer, which changes places with the send buffer under the command mutex. Motion runs
 * before the intake, so a new line first counts for movement in the next tick.
 */
#include "traffic/traffic_tick.h"

#include "airports/park_step.h"
#include "airports/stand_learning.h"
#include "airports/stand_table.h"
#include "airports/static_creation.h"
#include "airports/static_renewal.h"
#include "core/dbase_lookups.h"
#include "core/geometry.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"
#include "traffic/admission.h"
#include "traffic/live_line_queue.h"
#include "traffic/live_stands.h"
#include "traffic/motion_services.h"
#include "traffic/realtraffic_link.h"
#include "traffic/sim_client.h"
#include "traffic/sim_commands.h"
#include "traffic/sim_notices.h"
#include "traffic/traffic_reader.h"
#include "traffic/traffic_services.h"
#include "traffic/user_aircraft.h"
#include "traffic/wait_list.h"
#include "traffic/weather_reader.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

namespace apx {

bool g_fastScan = false;

namespace {

constexpr double degreesPerRadian = 57.29577951308232;
// Lines of the same flight that say nothing new are ignored while they stay this close.
constexpr double airborneRepeatNm = 0.2429805615550756; // 450 m
constexpr double groundRepeatNm = 0.010799136069114472; // 20 m
constexpr double repeatSecondsLimit = 15.0;

// The difference of two tracks in degrees, 0..180.
double lf_trackDifference(double a, double b)
{
    // The remainder lies in -180..180, so tracks 350 and 10 differ by 20, not by 340. A track that
    // is not finite counts as the opposite direction, so it cannot pass as unchanged.
    const double difference = std::fabs(std::remainder(a - b, 360.0));
    return std::isfinite(difference) ? difference : 180.0;
}

// Seconds to cover the distance at the speed; the limit at speed 0.
double lf_secondsToCover(double distanceNm, double knots)
{
    // Knots / 3600 is the distance in nm per second. The 20 m take about 3.9 s at 10 knots; at 2
    // knots they take about 19.4 s, which the caller cuts to 15.
    return knots == 0.0 ? repeatSecondsLimit : distanceNm / (knots / 3600.0);
}

// A standing aircraft's record that still waits for its admission with one sample takes the next
// line as its second sample, even a repeat: the line after it would come too late for the
// admission, which drops a lone sample, and the aircraft would never be placed while it stands.
bool lf_secondSampleWhileStanding(const LiveAircraft& aircraft, const TrafficLine& line)
{
    const PositionSample& last = aircraft.samples.back();
    return aircraft.objectState == ObjectState::None && aircraft.samples.size() == 1 && !last.airborne &&
           !line.sample.airborne && last.groundSpeed == 0.0 && line.sample.groundSpeed == 0.0;
}

// A line that repeats the last one, or whose ground speed jumps by a factor of ten.
bool lf_ignoredAsRepeat(const LiveAircraft& aircraft, const TrafficLine& line)
{
    // The record must hold a sample; lf_takeLineForAircraft tests that first. An ignored line
    // leaves the record unchanged, so the next one is again compared with the last line accepted.
    const PositionSample& last = aircraft.samples.back();
    const PositionSample& sample = line.sample;
    const double g = last.groundSpeed;
    const double e = sample.groundSpeed;
    const double dt = line.timestamp - aircraft.lastLineTime;
    // The difference is negative for a line older than the last one, so late lines are dropped
    // here too.
    if (dt <= 1.0)
        return true;
    // The factor of ten applies above 5 knots, where 6 to 60 is refused and 6 to 59 passes. From 5
    // knots or less a factor would refuse a normal start from standstill, so the bound there is a
    // fixed 80 knots. Both hold for slowing down as well.
    if ((g > 5.0 && e >= 10.0 * g) || (e > 5.0 && g >= 10.0 * e) || (g <= 5.0 && e >= 80.0) || (e <= 5.0 && g >= 80.0))
        return true;
    // These records take even a repeat, but only after the two tests above: a line within a second
    // or with a speed jump stays ignored.
    if (aircraft.extrapolationSteps > 0 || lf_secondSampleWhileStanding(aircraft, line))
        return false;
    const double turn = lf_trackDifference(sample.track, last.track);
    // In the air only a line above 120 knots can be a repeat. At 450 knots the 450 m take about
    // 1.9 s, so the same track after 1.5 s is ignored and after 2 s accepted.
    if (sample.airborne)
        return e > 120.0 && turn <= 1.0 && dt <= lf_secondsToCover(airborneRepeatNm, e);
    return e <= 30.0 && turn <= 2.0 && dt <= std::min(repeatSecondsLimit, lf_secondsToCover(groundRepeatNm, e));
}

// True means that the line belongs to this aircraft, even when nothing was taken from it; the
// intake then ends, and no second record arises for the same hex id. False leaves the line
// untouched, so the next record can be tried.
bool lf_takeLineForAircraft(TrafficLine& line, LiveAircraft& aircraft, MotionContext& context)
{
    if (line.hexId != aircraft.hexId)
        return false;
    // A record that is changing its livery or being removed swallows its lines without using them.
    if (aircraft.objectState == ObjectState::LiveryChange || aircraft.objectState == ObjectState::Removing)
        return true;
    if (!aircraft.samples.empty() && lf_ignoredAsRepeat(aircraft, line))
        return true;
    // A record still in state None takes only lines clear of the park airport's elevation; once it
    // is past that state, it takes lines at any altitude.
    if (aircraft.objectState != ObjectState::None || line.clearOfAirportElevation()) {
        // Copied first, because the line is moved from below. Time and sample reach the record
        // only when takeLine accepts the line.
        const PositionSample sample = line.sample;
        const double timestamp = line.timestamp;
        if (aircraft.takeLine(Aircraft(std::move(line)))) {
            aircraft.lastLineTime = timestamp;
            aircraft.acceptSample(context, sample);
        }
    }
    return true;
}

// Three categories are wanted regardless of the settings, three depend on a parameter, and the
// rest are refused.
bool lf_categoryWanted(int32_t category)
{
    switch (category) {
    case Buzjets:
    case Large:
    case Heavy:
        return true;
    case Light:
        return LIGHT_AIRCRAFT.value;
    case Rotorcraft:
        return HELICOPTERS.value;
    case HighPerf:
        return HIGH_PERF_AIRCRAFT.value;
    default:
        return false;
    }
}

void lf_addLiveAircraft(TrafficLine& line)
{
    const auto category = static_cast<int32_t>(gf_categoryOfType(line.type));
    if (!lf_categoryWanted(category) || !line.clearOfAirportElevation())
        return;
    // The new record carries the callsign key as its callsign and starts without a second callsign
    // or line flag.
    line.callsign = line.callsignKey;
    line.secondCallsign.clear();
    line.lineFlag = 0;
    // Sample, time and hex id are read before the line is moved into the aircraft.
    const PositionSample first = line.sample;
    const double lineTime = line.timestamp;
    const uint32_t hexId = line.hexId;
    Aircraft aircraft(std::move(line));
    aircraft.category = category;
    aircraft.hexId = hexId;
    aircraft.setCategoryRates();
    // Adding a record can move the whole vector, so no reference into it may be kept across this
    // call; the intake has finished its walks by now.
    g_liveAircraft.emplace_back(first, std::move(aircraft), lineTime);
}

void lf_addAircraftFromLine(TrafficLine& line)
{
    if (line.type.empty())
        line.type = gf_typeOfRegistration(line.registration);
    // A type that is not known is replaced by the one found for the registration, and without one
    // the line is dropped. The replacement is not tested again here, but the category test can
    // still refuse it.
    if (!gf_isKnownType(line.type)) {
        std::string type = gf_typeOfRegistration(line.registration);
        if (type.empty())
            return;
        line.type = std::move(type);
    }
    lf_addLiveAircraft(line);
}

void lf_intakeLine(TrafficLine& line, MotionContext& context)
{
    // The first record that claims the line ends the search, since the line may have been moved
    // from.
    for (LiveAircraft& aircraft : g_liveAircraft)
        if (lf_takeLineForAircraft(line, aircraft, context))
            return;
    // The same callsign key and type under another hex id count as the same flight, and the line
    // is dropped. Lines with an empty key are left out of this test, or unrelated aircraft without
    // a callsign would block each other.
    const bool sameFlightKnown =
        !line.callsignKey.empty() &&
        std::any_of(g_liveAircraft.begin(), g_liveAircraft.end(), [&](const LiveAircraft& aircraft) {
            return aircraft.callsignKey == line.callsignKey && aircraft.type == line.type;
        });
    if (!sameFlightKnown)
        lf_addAircraftFromLine(line);
}

// The angles go out as stored, in radians, while the create request converts them to degrees.
PositionBlock lf_positionBlock(const LiveAircraft& aircraft)
{
    return {{aircraft.position.lat, aircraft.position.lon, aircraft.pitch, aircraft.bank, aircraft.heading,
             aircraft.altitude, aircraft.blockVerticalSpeed, aircraft.blockAirspeed},
            aircraft.objectId};
}

void lf_moveInSimulator(LiveAircraft& aircraft, MotionContext& context, std::vector<PositionBlock>& blocks)
{
    // The next sample step is due once the front sample's play tick is reached, or when no samples
    // are left; in the ticks between, only the small movement below runs.
    if (aircraft.samples.empty() || context.tick >= aircraft.samples.front().playTick) {
        aircraft.stepSamples(context);
        aircraft.blockVerticalSpeed = aircraft.verticalSpeed / 60.0;
        const bool standing = !aircraft.samples.empty() && aircraft.samples.front().stationary;
        aircraft.blockAirspeed = standing ? 0.0 : aircraft.airspeed;
    }
    // The caller passes only records in the simulator, so this catches a state changed by
    // stepSamples; such a record gets no block.
    if (aircraft.objectState != ObjectState::InSimulator)
        return;
    // A standing aircraft is not moved, but its block is still sent every tick.
    if (!aircraft.samples.empty() && !aircraft.samples.front().stationary)
        aircraft.moveOneTick(context);
    blocks.push_back(lf_positionBlock(aircraft));
}

// The caller holds the command mutex. The buffer just filled becomes the send buffer, and whatever
// the other one still held is discarded.
void lf_swapPositionBuffers()
{
    simCommands.fillIndex = 1 - simCommands.fillIndex;
    simCommands.fillBuffer().clear();
}

// The blocks of this tick become the send buffer; while the link is busy and the simulator
// runs at 50 frames or less, they are dropped rather than make the worker wait.
void lf_handOverPositionBlocks()
{
    std::unique_lock lock(simCommands.mutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        if (simLink.frameRate <= 50.0f) {
            // The buffers do not change places in this case, so blocks left here would go out
            // together with those of the next tick.
            simCommands.fillBuffer().clear();
            return;
        }
        lock.lock();
    }
    lf_swapPositionBuffers();
}

void lf_moveAllAircraft(MotionContext& context)
{
    std::vector<PositionBlock>& blocks = simCommands.fillBuffer();
    for (LiveAircraft& aircraft : g_liveAircraft) {
        if (aircraft.objectState == ObjectState::InSimulator)
            lf_moveInSimulator(aircraft, context, blocks);
        else if (aircraft.objectState == ObjectState::None)
            gf_admitLiveAircraft(aircraft, context);
    }
    // Records are only marked during the walk and erased after it, because erasing inside the loop
    // would invalidate its iterators.
    std::erase_if(g_liveAircraft, [](const LiveAircraft& aircraft) { return aircraft.removeFromBuffer; });
    lf_handOverPositionBlocks();
}

// One removal every 10 ticks; one create every 50, live aircraft before parked ones.
void lf_paceRemovalAndCreation(int32_t tick)
{
    if (!g_removalQueue.empty()) {
        gf_queueRemoveObject(g_removalQueue.front());
        g_removalQueue.pop_front();
    }
    if (tick % 50 != 0)
        return;
    // A live create uses up the turn, so parked aircraft wait until the live queue is empty.
    if (!g_liveCreateQueue.empty()) {
        g_liveCreateQueue.front().queue();
        g_liveCreateQueue.pop_front();
        return;
    }
    if (!g_parkedCreateQueue.empty()) {
        g_parkedCreateQueue.front().queue();
        g_parkedCreateQueue.pop_front();
    }
    // This runs in the same turn as a parked create. A request it adds to the parked queue waits
    // for a later turn, since that queue has already been served.
    if (!parkAirport.parkingQueue.empty())
        gf_createNextStaticParked();
}

void lf_takeLines(MotionContext& context)
{
    for (TrafficLine& line : liveLineQueue.take(linesTakenPerTick))
        lf_intakeLine(line, context);
}

AiCreateRequest lf_createRequest(const LiveAircraft& aircraft)
{
    AiCreateRequest request;
    SimConnectInitPosition& init = request.initPosition;
    init.latitude = aircraft.position.lat;
    init.longitude = aircraft.position.lon;
    init.altitude = aircraft.altitude;
    init.pitch = aircraft.pitch * degreesPerRadian;
    init.bank = aircraft.bank * degreesPerRadian;
    init.heading = aircraft.heading * degreesPerRadian;
    // On the ground only when there is a front sample and it is not airborne; without samples the
    // aircraft is created as flying.
    init.onGround = !aircraft.samples.empty() && !aircraft.samples.front().airborne ? 1 : 0;
    init.airspeed = 0;
    request.callsign = aircraft.callsignKey;
    request.liveryTitle = aircraft.liveryTitle;
    request.hexid = static_cast<int32_t>(aircraft.hexId);
    return request;
}

void lf_makeCreateRequest()
{
    if (g_idsToCreate.empty())
        return;
    // The newest id goes first, one per tick. An id whose record has gone meanwhile is simply
    // dropped.
    const uint32_t hexId = g_idsToCreate.back();
    g_idsToCreate.pop_back();
    const auto aircraft = std::find_if(g_liveAircraft.begin(), g_liveAircraft.end(),
                                       [&](const LiveAircraft& a) { return a.hexId == hexId; });
    if (aircraft != g_liveAircraft.end())
        g_liveCreateQueue.push_back(lf_createRequest(*aircraft));
}

void lf_scanAircraftInRange(int32_t tick)
{
    const bool due = g_fastScan ? tick % 20 == 0 : tick % 100 == 0;
    if (!due || simConnectErrorFlag)
        return;
    HRESULT result = S_OK;
    {
        std::lock_guard lock(simCommands.mutex);
        // A negative range becomes 0, since the conversion to unsigned would make it a huge
        // radius. The result is kept outside the block so that the failure is logged and counted
        // after the mutex is released.
        result = SimConnect_RequestDataOnSimObjectType(simLink.handle, requestAircraftInRange, defineAircraftInRange,
                                                       static_cast<uint32_t>(std::max(lateralRangeMetres.load(), 0)),
                                                       SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT);
    }
    if (result != S_OK) {
        gf_logWarning("SimConnect request ac within range fails");
        gf_countSimConnectError();
    }
}

template <typename Container>
void lf_reserveAtLeast(Container& container, size_t capacity)
{
    if (container.capacity() < capacity)
        container.reserve(capacity);
}

void lf_resetWindowCounters()
{
    bool shown = false;
    // The exchange stands before the "or" so that every counter is zeroed; the other way round,
    // the first non-zero one would stop the rest from being reset.
    for (std::atomic<int32_t>* counter : {&mainWindow.liveMoving, &mainWindow.parkedLive, &mainWindow.parkedStatic})
        shown = counter->exchange(0) != 0 || shown;
    if (shown) {
        mainWindow.invalidate(indicatorBand);
        mainWindow.invalidate(parkingBand);
    }
}

void lf_resetParkAirport()
{
    gf_resetParkAirportState();
    if (parkingBusy.exchange(false))
        mainWindow.invalidate(optionsPanel);
}

} // namespace

bool TrafficLine::clearOfAirportElevation() const
{
    const double altitude = sample.altitude;
    if (altitude >= 10000.0 || altitude <= 0.0)
        return true;
    // Without a park airport the reference of -1000 lies more than 120 from any altitude that gets
    // here, so every line passes. With an airport at 1000, altitudes from 880 to 1120 are refused
    // and 1121 passes.
    const double reference = parkAirport.airport.icao.empty() ? -1000.0 : parkAirport.altitude.load();
    return std::fabs(altitude - reference) > 120.0;
}

void gf_trafficTick()
{
    gf_processSimNotices();
    MotionContext& context = gf_trafficMotionContext();
    gf_refreshMotionContext(context);
    // The counter rises only at the end, so every step of this tick works with the same number. A
    // create request made at tick 50 comes after that tick's pacing and leaves at tick 100 at the
    // earliest.
    const int32_t tick = g_trafficTickCounter;
    lf_moveAllAircraft(context);
    if (tick % 10 == 0)
        lf_paceRemovalAndCreation(tick);
    lf_takeLines(context);
    lf_makeCreateRequest();
    lf_scanAircraftInRange(tick);
    if (tick % 100 == 0) {
        gf_sendUserPositionToRealTraffic();
        // This returns the data the simulator delivered last, so the position used for distances
        // can be some 100 ticks old.
        g_userAircraft = gf_requestUserPosition();
    }
    ++g_trafficTickCounter;
}

bool gf_removeFarthestLive(double distanceNm)
{
    const LatLon user{g_userAircraft.latitude, g_userAircraft.longitude};
    double best = distanceNm;
    const LiveAircraft* candidate = nullptr;
    for (const LiveAircraft& aircraft : g_liveAircraft) {
        if (aircraft.objectState != ObjectState::InSimulator)
            continue;
        const double distance = gf_distanceNm(user, aircraft.position);
        // Each new candidate must beat the current one by more than 0.1 nm, so among aircraft
        // nearly equally far the earlier in the list is kept. A limit of -1 lets every aircraft in
        // the simulator qualify.
        if (distance > best + 0.1) {
            candidate = &aircraft;
            best = distance;
        }
    }
    if (candidate == nullptr)
        return true;
    const uint32_t hexId = candidate->hexId;
    // The candidate is a pointer to const, so the record is looked up again by hex id to be
    // changed. It comes from this same list, so the search finds one.
    const auto first = std::find_if(g_liveAircraft.begin(), g_liveAircraft.end(),
                                    [&](const LiveAircraft& aircraft) { return aircraft.hexId == hexId; });
    first->requestRemoval();
    return false;
}

void gf_enforceMaxLive()
{
    if (MAX_LIVE.value == MAX_LIVE.defaultValue)
        return;
    const auto simulated = std::count_if(g_liveAircraft.begin(), g_liveAircraft.end(), [](const LiveAircraft& a) {
        return a.objectState == ObjectState::InSimulator;
    });
    // With 25 in the simulator and a limit of 20, five removals are requested; a negative excess
    // requests none. The loop relies on requestRemoval ending the InSimulator state, or the same
    // aircraft would be chosen again.
    for (auto excess = simulated - MAX_LIVE.value; excess > 0; --excess)
        gf_removeFarthestLive(-1.0);
}

// Growing a container moves its elements, so this must not run while a reference into one of them
// is in use.
void gf_reserveTrafficContainers()
{
    lf_reserveAtLeast(g_liveAircraft, 512);
    lf_reserveAtLeast(g_parkedAircraft, 256);
    lf_reserveAtLeast(parkAirport.stands, 512);
    {
        std::lock_guard lock(simNoticeMutex);
        lf_reserveAtLeast(g_simNotices, 256);
        lf_reserveAtLeast(g_waitList, 128);
    }
    lf_reserveAtLeast(g_idsToCreate, 64);
    lf_reserveAtLeast(g_removedGhosts, 64);
    lf_reserveAtLeast(parkAirport.parkingQueue, 256);
    lf_reserveAtLeast(staticRemovals, 256);
}

void gf_resetTrafficState()
{
    lf_resetParkAirport();
    {
        std::lock_guard lock(simNoticeMutex);
        g_simNotices.clear();
        g_waitList.clear();
    }
    g_removedGhosts.clear();
    g_idsToCreate.clear();
    softLearnSlots.clear();
    unmatchedAircraft.clear();
    liveryCache = {};
    liveryCache.rehash(8);
    liveryCache.max_load_factor(1.0f);
    // Ids still waiting here are forgotten, so gf_handOverRemovalQueue has to run first if they
    // are to reach the link. Likewise, clearing the live list below asks for no removals.
    g_removalQueue.clear();
    g_liveCreateQueue.clear();
    g_parkedCreateQueue.clear();
    g_parkedAircraft.clear();
    g_liveAircraft.clear();
    liveLineQueue.clear();
    g_fastScan = false;
    currentQnh = standardQnh;
    lf_resetWindowCounters();
}

} // namespace apx

// The traffic tick on the recording simulator layer: the pacing of removals, creations, scans and
// user requests, the hand-over of position blocks, the intake of traffic lines and the limit of
// live aircraft.
#include "airports/stand_table.h"
#include "core/dbase.h"
#include "core/parameter_catalogue.h"
#include "tests/traffic/simlink_fixture.h"
#include "traffic/live_line_queue.h"
#include "traffic/livery_cache.h"
#include "traffic/traffic_tick.h"
#include "traffic/weather_reader.h"

#include <gmock/gmock.h>

#include <latch>
#include <thread>

namespace apx::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Feed time in seconds. The tests add offsets to it, so what counts is the difference between
// lines.
constexpr double lineTime = 1'700'000'000.0;

// Calls gf_trafficTick directly, without a timer. Each call raises g_trafficTickCounter by one,
// and 100 ticks stand for one second of traffic time, so 15 seconds are 1500 ticks. Much of the
// state is global, which is why it is reset both before and after a test.
class TrafficTickTest : public SimLinkTest {
protected:
    void SetUp() override
    {
        SimLinkTest::SetUp();
        gf_resetTrafficState();
        simLink.userObjectId = 1;
        // The reset above leaves the tick counter alone, so it has to be set here. Starting at 0
        // makes the first tick one on which the periodic steps are due.
        g_trafficTickCounter = 0;
        // A type that is known but stands in none of the category lists below, such as C172, is
        // handled as a light aircraft.
        dbase.dbKnownTypes = {"A320", "B744", "C172", "H135", "F16"};
        dbase.dbLargeTypes = {"A320"};
        dbase.dbHeavyTypes = {"B744"};
        dbase.dbRotorcraftTypes = {"H135"};
        dbase.dbHighPerformanceTypes = {"F16"};
        dbase.dbRegistrations = {{"G-EUPT", {"BAW", "A320", "", false}}};
        LIGHT_AIRCRAFT.value = false;
        HELICOPTERS.value = false;
        HIGH_PERF_AIRCRAFT.value = false;
        // The intake flag is written under the same mutex that feed() holds while it appends. The
        // lock lasts to the end of the function.
        std::lock_guard lock(liveLineMutex);
        g_trafficIntakeOpen = true;
    }

    void TearDown() override
    {
        gf_resetTrafficState();
        SimLinkTest::TearDown();
    }

    // Builds a line that is accepted with the settings of SetUp. An altitude of 0 turns it into a
    // ground line. The registration ends in the last decimal digit of the identifier, so 0x400001,
    // which is 4194305, gives G-EUP5; that is not in the registration table, and the type decides.
    static TrafficLine line(uint32_t hexId, const std::string& key, double timestamp, double altitude = 30000.0)
    {
        TrafficLine made;
        made.airline = "BAW";
        made.type = "A320";
        made.callsignKey = key;
        made.registration = "G-EUP" + std::to_string(hexId % 10);
        made.hexId = hexId;
        made.timestamp = timestamp;
        made.sample.position = {51.5, -0.4};
        made.sample.altitude = altitude;
        made.sample.airborne = altitude > 0.0;
        made.sample.groundSpeed = 300.0;
        made.sample.track = 90.0;
        return made;
    }

    static void feed(TrafficLine made)
    {
        std::lock_guard lock(liveLineMutex);
        // A failed ASSERT leaves this helper but not the calling test, which runs on with the line
        // missing from the queue.
        ASSERT_TRUE(liveLineQueue.appendLocked(std::move(made)));
    }

    // A live aircraft in the simulator that stands still at its position.
    static LiveAircraft& addParkedLive(uint32_t hexId, uint32_t objectId, LatLon position)
    {
        PositionSample sample;
        sample.position = position;
        sample.stationary = true;
        // Far beyond any tick the tests reach, so this sample does not fall due and the aircraft
        // stays where it was put.
        sample.playTick = 1'000'000;
        Aircraft aircraft;
        aircraft.callsignKey = "LIVE" + std::to_string(hexId);
        aircraft.hexId = hexId;
        LiveAircraft& live = g_liveAircraft.emplace_back(sample, std::move(aircraft), lineTime);
        // Callers pass 0 for an aircraft that has no simulator object yet, and then set its state
        // back to CreateRequested themselves.
        live.objectId = objectId;
        live.objectState = ObjectState::InSimulator;
        live.position = position;
        return live;
    }

    static AiCreateRequest createRequest(const std::string& callsign)
    {
        AiCreateRequest request;
        request.callsign = callsign;
        return request;
    }

    // The callsigns of the create requests handed to the link, which are then emptied.
    static std::vector<std::string> takeSentCreates()
    {
        std::lock_guard lock(simCommands.mutex);
        std::vector<std::string> callsigns;
        for (const AiCreateRequest& request : simCommands.createRequests)
            callsigns.push_back(request.callsign);
        // Emptying the list under the same lock means that the next call returns just what was
        // sent in between.
        simCommands.createRequests.clear();
        return callsigns;
    }

    static std::vector<uint32_t> takeSentRemovals()
    {
        std::lock_guard lock(simCommands.mutex);
        std::vector<uint32_t> removals;
        removals.swap(simCommands.removals);
        return removals;
    }

    // Stops before the tick of the given number: runTicksUntil(2900) ends after tick 2899, and the
    // next call of gf_trafficTick runs tick 2900. It does nothing when the counter is already
    // there.
    static void runTicksUntil(int32_t tick)
    {
        while (g_trafficTickCounter < tick)
            gf_trafficTick();
    }
};

TEST_F(TrafficTickTest, TickZeroRemovesCreatesScansAndAsksForTheUserAircraft)
{
    // 40 nautical miles in metres; the scan request below must carry this radius unchanged.
    lateralRangeMetres = 40 * 1852;
    g_removalQueue = {31, 32};
    g_liveCreateQueue = {createRequest("LIVE1")};
    g_parkedCreateQueue = {createRequest("PARK1*")};

    gf_trafficTick();

    EXPECT_EQ(g_trafficTickCounter, 1);
    // One item is taken per step, so 32 stays queued. In the same way the live create goes out
    // while the parked one waits for a later step.
    EXPECT_THAT(takeSentRemovals(), ElementsAre(31u));
    EXPECT_THAT(takeSentCreates(), ElementsAre("LIVE1"));
    EXPECT_EQ(g_parkedCreateQueue.size(), 1u);
    EXPECT_THAT(recorder.callsOf<RequestDataOnSimObjectTypeCall>(),
                ElementsAre(RequestDataOnSimObjectTypeCall{101, 404, 40 * 1852, SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT}));
    const auto userRequests = recorder.callsOf<RequestDataOnSimObjectCall>();
    ASSERT_EQ(userRequests.size(), 1u);
    EXPECT_EQ(userRequests[0].requestId, requestUserPosition);
}

TEST_F(TrafficTickTest, OneRemovalEveryTenTicksAndOneCreateEveryFiftyLiveBeforeParked)
{
    g_removalQueue = {31, 32, 33};
    g_liveCreateQueue = {createRequest("LIVE1"), createRequest("LIVE2")};
    g_parkedCreateQueue = {createRequest("PARK1*"), createRequest("PARK2*")};
    // Items of stand number 0 are dropped one per call while the park airport has stands.
    parkAirport.stands.emplace_back("A1", false);
    parkAirport.parkingQueue.resize(3);
    std::vector<std::pair<int32_t, uint32_t>> removals;
    std::vector<std::pair<int32_t, std::string>> creates;
    std::vector<size_t> parkingItemsLeft; // after each 50-tick step
    // The tick number is read before the call, because the call raises the counter. Both lists are
    // emptied after each tick, so an item is recorded under the tick that sent it.
    while (g_trafficTickCounter <= 250) {
        const int32_t tick = g_trafficTickCounter;
        gf_trafficTick();
        for (uint32_t id : takeSentRemovals())
            removals.emplace_back(tick, id);
        for (const std::string& callsign : takeSentCreates())
            creates.emplace_back(tick, callsign);
        if (tick % 50 == 0)
            parkingItemsLeft.push_back(parkAirport.parkingQueue.size());
    }
    EXPECT_THAT(removals, ElementsAre(std::pair{0, 31u}, std::pair{10, 32u}, std::pair{20, 33u}));
    EXPECT_THAT(creates, ElementsAre(std::pair{0, std::string("LIVE1")}, std::pair{50, std::string("LIVE2")},
                                     std::pair{100, std::string("PARK1*")}, std::pair{150, std::string("PARK2*")}));
    // The next parked aircraft is prepared at the steps without a live create, also after the
    // last queued parked create.
    EXPECT_THAT(parkingItemsLeft, ElementsAre(3u, 3u, 2u, 1u, 0u, 0u));
}

TEST_F(TrafficTickTest, TheAircraftScanRunsEveryHundredTicksFiveTimesAsOftenWhenFastAndNeverAfterTheErrors)
{
    struct Case {
        bool fast;
        bool errorFlag;
        std::vector<int32_t> scanTicks;
    };
    // Within 200 ticks the normal pace scans at 0 and 100, and the fast pace every 20 ticks, which
    // makes ten scans. With the error flag set there is none.
    for (const Case& c : {Case{false, false, {0, 100}}, Case{true, false, {0, 20, 40, 60, 80, 100, 120, 140, 160, 180}},
                          Case{false, true, {}}}) {
        g_trafficTickCounter = 0;
        g_fastScan = c.fast;
        simConnectErrorFlag = c.errorFlag;
        std::vector<int32_t> scanTicks;
        while (g_trafficTickCounter < 200) {
            const int32_t tick = g_trafficTickCounter;
            // Clears the recorder before each tick, so that a recorded scan belongs to this tick
            // and not to an earlier one.
            recorder.clearCalls();
            gf_trafficTick();
            if (!recorder.callsOf<RequestDataOnSimObjectTypeCall>().empty())
                scanTicks.push_back(tick);
        }
        EXPECT_EQ(scanTicks, c.scanTicks) << "fast " << c.fast << " error " << c.errorFlag;
    }
    // The flag is a global and would stop the scans of later tests. g_fastScan needs no such line,
    // because the traffic reset in TearDown clears it.
    simConnectErrorFlag = false;
}

TEST_F(TrafficTickTest, AFailedScanIsLoggedAndCounted)
{
    // The counter stands at 0, so the very next tick scans and meets the prepared failure.
    recorder.failNext<RequestDataOnSimObjectTypeCall>();
    gf_trafficTick();
    EXPECT_EQ(simConnectErrorCount, 1);
    EXPECT_THAT(log(), ::testing::HasSubstr("===> SimConnect request ac within range fails"));
}

TEST_F(TrafficTickTest, ALiveCreateRequestIsMadeFromTheLastIdToCreate)
{
    // Tick 1 lies between the periodic steps, so the new request stays in g_liveCreateQueue, where
    // it can be examined. On tick 0 the queue would also be served.
    g_trafficTickCounter = 1;
    addParkedLive(0x400001, 0, {51.47, -0.45});
    addParkedLive(0x400002, 0, {51.48, -0.46});
    LiveAircraft& first = g_liveAircraft[0];
    LiveAircraft& second = g_liveAircraft[1];
    // Static, so that the string outlives the record, which stays in g_liveAircraft until
    // TearDown, after the locals of the test are gone.
    static const std::string title = "Airbus A320 BA";
    second.objectState = first.objectState = ObjectState::CreateRequested;
    second.altitude = 83.0;
    second.pitch = -0.1;
    second.bank = 0.05;
    second.heading = 3.0;
    second.liveryTitle = title;
    // The identifiers are taken from the back: 0x400002 is used up by this tick and 0x400001 waits
    // for another one.
    g_idsToCreate = {0x400001, 0x400002};

    gf_trafficTick();

    ASSERT_EQ(g_liveCreateQueue.size(), 1u);
    const AiCreateRequest& request = g_liveCreateQueue.front();
    EXPECT_EQ(request.callsign, "LIVE4194306");
    EXPECT_EQ(request.liveryTitle, title);
    EXPECT_EQ(request.hexid, 0x400002);
    EXPECT_EQ(request.initPosition.latitude, 51.48);
    EXPECT_EQ(request.initPosition.longitude, -0.46);
    EXPECT_EQ(request.initPosition.altitude, 83.0);
    // The record holds radians and the request degrees: -0.1 x 180 / pi is about -5.73, and the
    // heading of 3.0 becomes about 171.89. The altitude is passed on as it is.
    EXPECT_DOUBLE_EQ(request.initPosition.pitch, -5.729577951308232);
    EXPECT_DOUBLE_EQ(request.initPosition.bank, 2.864788975654116);
    EXPECT_DOUBLE_EQ(request.initPosition.heading, 171.88733853924697);
    EXPECT_EQ(request.initPosition.onGround, 1u);
    EXPECT_EQ(request.initPosition.airspeed, 0);
    EXPECT_THAT(g_idsToCreate, ElementsAre(0x400001u));
}

TEST_F(TrafficTickTest, PositionBlocksOfAircraftInTheSimulatorBecomeTheSendBuffer)
{
    g_trafficTickCounter = 1;
    addParkedLive(0x400001, 11, {51.47, -0.45}).heading = 1.5;
    // Has no object in the simulator that could be moved, so it must not produce a block.
    addParkedLive(0x400002, 0, {51.48, -0.46}).objectState = ObjectState::CreateRequested;

    gf_trafficTick();

    std::lock_guard lock(simCommands.mutex);
    // The tick writes its blocks to the fill buffer and then swaps the two buffers, so the block
    // shows up on the send side and the new fill buffer is empty.
    ASSERT_EQ(simCommands.sendBuffer().size(), 1u);
    const PositionBlock& block = simCommands.sendBuffer().front();
    EXPECT_EQ(block.objectId, 11u);
    EXPECT_EQ(block.values.latitude, 51.47);
    EXPECT_EQ(block.values.longitude, -0.45);
    // Unlike in a create request, the heading stays in radians here.
    EXPECT_EQ(block.values.heading, 1.5);
    EXPECT_THAT(simCommands.fillBuffer(), IsEmpty());
}

TEST_F(TrafficTickTest, TheNoticesComeFirstSoAnObjectReportedRemovedIsNotMovedAnyMore)
{
    g_trafficTickCounter = 1;
    addParkedLive(0x400001, 11, {51.47, -0.45});
    addParkedLive(0x400002, 12, {51.48, -0.46});
    // The notice waits in its queue until the tick. Were the aircraft moved before the notices are
    // handled, a block for object 11 would still be sent.
    gf_pushSimNotice({.objectId = 11, .kind = noticeObjectRemoved});

    gf_trafficTick();

    ASSERT_EQ(g_liveAircraft.size(), 1u);
    std::lock_guard lock(simCommands.mutex);
    ASSERT_EQ(simCommands.sendBuffer().size(), 1u);
    EXPECT_EQ(simCommands.sendBuffer().front().objectId, 12u);
}

TEST_F(TrafficTickTest, WhileTheLinkHoldsTheCommandMutexAtLowFrameRatesTheTicksBlocksAreDropped)
{
    g_trafficTickCounter = 1;
    simLink.frameRate = 30.0f;
    addParkedLive(0x400001, 11, {51.47, -0.45});
    // The index tells which buffer is being filled; if it is the same afterwards, no swap took
    // place.
    const int32_t fillIndex = simCommands.fillIndex;
    // The first latch makes sure that the tick starts after the other thread has taken the mutex,
    // the second that the mutex stays held until the tick has returned. A tick that waited for the
    // mutex would therefore hang the test instead of failing it.
    std::latch held(1);
    std::latch ticked(1);
    std::thread link([&] {
        std::lock_guard lock(simCommands.mutex);
        held.count_down();
        ticked.wait();
    });
    held.wait();
    gf_trafficTick();
    ticked.count_down();
    link.join();

    std::lock_guard lock(simCommands.mutex);
    EXPECT_EQ(simCommands.fillIndex, fillIndex);
    // The blocks are not kept for the next tick either. By then they would be out of date, as each
    // tick makes new ones.
    EXPECT_THAT(simCommands.fillBuffer(), IsEmpty());
    EXPECT_THAT(simCommands.sendBuffer(), IsEmpty());
}

TEST_F(TrafficTickTest, RecordsMarkedForErasureGoAndTheOthersKeepTheirOrder)
{
    g_trafficTickCounter = 1;
    for (uint32_t hexId : {0x400001u, 0x400002u, 0x400003u, 0x400004u})
        addParkedLive(hexId, 0, {51.47, -0.45}).objectState = ObjectState::CreateRequested;
    // Marks the first and the third record, so that a kept one follows each erased one and both
    // order and completeness can be seen.
    g_liveAircraft[0].removeFromBuffer = g_liveAircraft[2].removeFromBuffer = true;
    gf_trafficTick();
    ASSERT_EQ(g_liveAircraft.size(), 2u);
    EXPECT_EQ(g_liveAircraft[0].hexId, 0x400002u);
    EXPECT_EQ(g_liveAircraft[1].hexId, 0x400004u);
}

TEST_F(TrafficTickTest, AnAircraftNotYetCreatedIsAdmittedOnceItsFirstSampleIsNearlyDueAndErasedWhenDropped)
{
    feed(line(0x400001, "BAW123", lineTime)); // due at 3000; a lone sample is dropped
    gf_trafficTick();
    ASSERT_EQ(g_liveAircraft.size(), 1u);
    // Runs ticks 0 to 2899, during which the record must wait. Tick 2900, 100 ticks before the
    // sample is due, tries to admit it and erases it, since a single sample is not enough.
    runTicksUntil(2900);
    EXPECT_EQ(g_liveAircraft.size(), 1u);
    gf_trafficTick();
    EXPECT_THAT(g_liveAircraft, IsEmpty());
}

TEST_F(TrafficTickTest, ALineBecomesANewAircraftAndALaterLineASampleOfIt)
{
    // A start other than 0 shows that the play tick is counted from the current tick: 7 + 3000, a
    // delay of 30 seconds.
    g_trafficTickCounter = 7;
    feed(line(0x400001, "BAW123", lineTime));
    gf_trafficTick();
    ASSERT_EQ(g_liveAircraft.size(), 1u);
    const LiveAircraft& aircraft = g_liveAircraft[0];
    EXPECT_EQ(aircraft.hexId, 0x400001u);
    EXPECT_EQ(aircraft.callsign, "BAW123");
    EXPECT_EQ(aircraft.category, Large);
    EXPECT_EQ(aircraft.taxiSpeed, 4.0);
    EXPECT_EQ(aircraft.objectState, ObjectState::None);
    EXPECT_EQ(aircraft.movementState, MovementState::New);
    ASSERT_EQ(aircraft.samples.size(), 1u);
    EXPECT_EQ(aircraft.samples[0].playTick, 7 + 3000);
    EXPECT_EQ(aircraft.lastLineTime, lineTime);

    // At 300 knots, 8 seconds are about 1235 m, enough for a line on an unchanged track to count
    // as a new sample.
    TrafficLine later = line(0x400001, "BAW123", lineTime + 8.0);
    later.sample.position = {51.5, -0.36};
    feed(later);
    gf_trafficTick();
    ASSERT_EQ(g_liveAircraft.size(), 1u);
    EXPECT_EQ(g_liveAircraft[0].samples.size(), 2u);
    EXPECT_EQ(g_liveAircraft[0].lastLineTime, lineTime + 8.0);
}

TEST_F(TrafficTickTest, AtMostTwoLinesAreTakenPerTick)
{
    // The callsigns must differ, here BAW5, BAW6 and BAW7, because a second line with the same
    // callsign and type would be dropped as a known flight.
    for (uint32_t hexId : {0x400001u, 0x400002u, 0x400003u})
        feed(line(hexId, "BAW" + std::to_string(hexId % 10), lineTime));
    gf_trafficTick();
    EXPECT_EQ(g_liveAircraft.size(), 2u);
    gf_trafficTick();
    EXPECT_EQ(g_liveAircraft.size(), 3u);
}

TEST_F(TrafficTickTest, LinesThatRepeatTheLastOneOrJumpInSpeedAreIgnored)
{
    struct Case {
        const char* name;
        double lastSpeed;
        double lastTrack;
        double speed;
        double track;
        double seconds;
        bool airborne;
        // A positive value means that the aircraft is being extrapolated, when even a line
        // straight on is welcome. With -1 the usual distance rule applies again.
        int32_t extrapolationSteps;
        bool taken;
        bool created = false; // else the record still waits for its admission with one sample
    };
    // The distances follow from speed and time: 400 knots are about 206 m/s, so 2.1 s give 432 m
    // and 2.3 s give 473 m, on either side of 450 m. At 10 knots, 3.5 s give 18 m and 4 s about 21
    // m, around the 20 m limit. Tracks are compared across north, so 359.5 to 0.3 is a change of
    // 0.8 degrees and still straight on.
    const std::vector<Case> cases{
        {"within one second", 300, 90, 300, 120, 1.0, true, 0, false},
        {"after more than a second", 300, 90, 300, 120, 1.5, true, 0, true},
        {"ten times faster", 100, 90, 1000, 120, 30, true, 0, false},
        {"just under ten times faster", 100, 90, 999, 120, 30, true, 0, true},
        {"ten times slower", 100, 90, 10, 120, 30, true, 0, false},
        {"from standing to 80 knots", 3, 90, 80, 120, 30, false, 0, false},
        {"from standing to 79 knots", 3, 90, 79, 120, 30, false, 0, true},
        {"from 80 knots to standing", 80, 90, 3, 120, 30, false, 0, false},
        {"straight on within 450 m", 400, 90, 400, 90.5, 2.1, true, 0, false},
        {"straight on beyond 450 m", 400, 90, 400, 90.5, 2.3, true, 0, true},
        {"straight on across north", 400, 359.5, 400, 0.3, 2.1, true, 0, false},
        {"turning within 450 m", 400, 90, 400, 91.5, 2.1, true, 0, true},
        {"straight on while extrapolating", 400, 90, 400, 90.5, 2.1, true, 3, true},
        {"straight on after extrapolating", 400, 90, 400, 90.5, 2.1, true, -1, false},
        {"slow at 120 knots", 120, 90, 120, 90.5, 4.0, true, 0, true},
        {"taxiing within 20 m", 10, 90, 10, 91.5, 3.5, false, 0, false},
        {"taxiing beyond 20 m", 10, 90, 10, 91.5, 4.0, false, 0, true},
        {"standing within 15 s", 0, 90, 0, 90, 14.0, false, 0, false, true},
        {"standing after 15 s", 0, 90, 0, 90, 16.0, false, 0, true, true},
        {"standing within 15 s, the second sample", 0, 90, 0, 90, 14.0, false, 0, true},
        {"standing within one second, the second sample", 0, 90, 0, 90, 1.0, false, 0, false},
        {"creeping within 15 s while waiting", 1, 90, 1, 90, 14.0, false, 0, false},
        {"stopping within 15 s while waiting", 1, 90, 0, 90, 14.0, false, 0, false},
        {"taxiing fast", 31, 90, 31, 90, 2.0, false, 0, true},
    };
    for (const Case& c : cases) {
        gf_resetTrafficState();
        TrafficLine first = line(0x400001, "BAW123", lineTime, c.airborne ? 30000.0 : 0.0);
        first.sample.groundSpeed = c.lastSpeed;
        first.sample.track = c.lastTrack;
        feed(first);
        gf_trafficTick();
        ASSERT_EQ(g_liveAircraft.size(), 1u) << c.name;
        // Set by hand between the two lines, because a record that has just been made would not be
        // in this state yet.
        g_liveAircraft[0].extrapolationSteps = c.extrapolationSteps;
        // Decides how a standing aircraft is treated. Once created, it gets no new sample within
        // 15 seconds. While it waits with one sample, a line after 14 seconds is taken, since a
        // lone sample would get it dropped at admission.
        if (c.created)
            g_liveAircraft[0].objectState = ObjectState::CreateRequested;

        TrafficLine next = line(0x400001, "BAW123", lineTime + c.seconds, c.airborne ? 30000.0 : 0.0);
        next.sample.groundSpeed = c.speed;
        next.sample.track = c.track;
        feed(next);
        gf_trafficTick();
        ASSERT_EQ(g_liveAircraft.size(), 1u) << c.name;
        // lastLineTime moves on only when a line is taken, so it tells an accepted line from an
        // ignored one. The record itself has to survive in both cases.
        EXPECT_EQ(g_liveAircraft[0].lastLineTime == lineTime + c.seconds, c.taken) << c.name;
    }
}

TEST_F(TrafficTickTest, AStandingAircraftReportedEveryFifteenSecondsIsPlacedWithinOneIntervalAfterTheFeedDelay)
{
    g_userAircraft.latitude = 40.0;
    g_userAircraft.longitude = 10.0;
    liveryCache.insert_or_assign(0x484E02u, "Boeing 737-800 KLM");
    // Reports come in at ticks 0, 1500, 3000 and 4500, each followed by one interval of ticks.
    for (int32_t report = 0; report < 4; ++report) {
        TrafficLine standing = line(0x484E02, "KLM1008", lineTime + 15.0 * report, 0.0);
        standing.sample.groundSpeed = 0.0;
        standing.sample.track = 180.0;
        feed(standing);
        runTicksUntil(1500 * (report + 1)); // a report interval of traffic time
        // By now ticks 0 to 4499 have run, so the create came at most 1500 ticks after the first
        // sample was due. The sent list was not emptied in earlier rounds, so a single entry also
        // rules out a second create up to here.
        if (report == 2) { // the first sample was due at 3000
            EXPECT_THAT(takeSentCreates(), ElementsAre("KLM1008"));
        }
    }
    ASSERT_EQ(g_liveAircraft.size(), 1u);
    EXPECT_EQ(g_liveAircraft[0].objectState, ObjectState::CreateRequested);
    // The fourth report must not lead to another create for an aircraft already requested.
    EXPECT_THAT(takeSentCreates(), IsEmpty());
}

TEST_F(TrafficTickTest, LinesOfAnAircraftBeingRemovedOrChangingItsLiveryAreSwallowed)
{
    for (int32_t state : {ObjectState::Removing, ObjectState::LiveryChange}) {
        gf_resetTrafficState();
        feed(line(0x400001, "BAW123", lineTime));
        gf_trafficTick();
        g_liveAircraft[0].objectState = state;
        // Ten seconds at 300 knots would normally be far enough for a new sample, so it is the
        // state alone that keeps the line out.
        feed(line(0x400001, "BAW123", lineTime + 10.0));
        gf_trafficTick();
        ASSERT_EQ(g_liveAircraft.size(), 1u);
        EXPECT_EQ(g_liveAircraft[0].lastLineTime, lineTime) << state;
    }
}

TEST_F(TrafficTickTest, ANewLineOfAKnownFlightUnderAnotherIdentifierIsDropped)
{
    feed(line(0x400001, "BAW123", lineTime));
    feed(line(0x400002, "BAW123", lineTime));
    TrafficLine otherType = line(0x400003, "BAW123", lineTime);
    // With another type the same callsign counts as a different flight, so this line does make an
    // aircraft.
    otherType.type = "B744";
    feed(otherType);
    // Two ticks are needed for three lines, as one tick takes at most two.
    runTicksUntil(2);
    ASSERT_EQ(g_liveAircraft.size(), 2u);
    EXPECT_EQ(g_liveAircraft[0].hexId, 0x400001u);
    EXPECT_EQ(g_liveAircraft[1].hexId, 0x400003u);
    EXPECT_EQ(g_liveAircraft[1].category, Heavy);
}

TEST_F(TrafficTickTest, OnlyTheWantedCategoriesBecomeAircraft)
{
    struct Case {
        std::string type;
        bool light;
        bool helicopters;
        bool highPerf;
        bool created;
    };
    // Airliners need no switch. For the other three types one row turns on just the switches that
    // do not belong to them and another the one that does, so a mixed-up switch would show.
    const std::vector<Case> cases{
        {"A320", false, false, false, true}, {"B744", false, false, false, true}, {"C172", false, true, true, false},
        {"C172", true, false, false, true},  {"H135", true, false, true, false},  {"H135", false, true, false, true},
        {"F16", true, true, false, false},   {"F16", false, false, true, true},
    };
    for (const Case& c : cases) {
        gf_resetTrafficState();
        LIGHT_AIRCRAFT.value = c.light;
        HELICOPTERS.value = c.helicopters;
        HIGH_PERF_AIRCRAFT.value = c.highPerf;
        TrafficLine made = line(0x400001, "N123AB", lineTime);
        made.type = c.type;
        feed(made);
        gf_trafficTick();
        EXPECT_EQ(g_liveAircraft.size(), c.created ? 1u : 0u)
            << c.type << " light " << c.light << " helicopters " << c.helicopters << " high " << c.highPerf;
    }
}

TEST_F(TrafficTickTest, AnUnknownTypeIsTakenFromTheRegistrationOrTheLineIsDropped)
{
    struct Case {
        std::string type;
        std::string registration;
        std::string madeType; // empty: no aircraft
    };
    // An empty type and an unknown one both lead to the registration table, where G-EUPT stands
    // for an A320. G-XXXX and the empty registration are not in it, so no type is found.
    for (const Case& c : {Case{"", "G-EUPT", "A320"}, Case{"ZZZZ", "G-EUPT", "A320"}, Case{"ZZZZ", "G-XXXX", ""},
                          Case{"", "", ""}}) {
        gf_resetTrafficState();
        TrafficLine made = line(0x400001, "BAW123", lineTime);
        made.type = c.type;
        made.registration = c.registration;
        feed(made);
        gf_trafficTick();
        if (c.madeType.empty()) {
            EXPECT_THAT(g_liveAircraft, IsEmpty()) << c.type << " " << c.registration;
            continue;
        }
        ASSERT_EQ(g_liveAircraft.size(), 1u) << c.type << " " << c.registration;
        EXPECT_EQ(g_liveAircraft[0].type, c.madeType);
    }
}

TEST_F(TrafficTickTest, NewLinesNearTheParkAirportsElevationAreDropped)
{
    struct Case {
        bool parkAirport;
        double altitude;
        bool created;
    };
    // With the airport at 400, lines at 281, 450 and 519 are dropped while 279 and 560 pass, so
    // the band reaches about 120 to either side. Without a park airport the same 450 is accepted.
    for (const Case& c : {Case{true, 450.0, false}, Case{true, 279.0, true}, Case{true, 281.0, false}, Case{true, 519.0, false},
                          Case{true, 560.0, true}, Case{true, 0.0, true}, Case{true, 10000.0, true},
                          Case{false, 450.0, true}, Case{false, 0.0, true}}) {
        // The reset also clears the airport's code, so a row without a park airport does not
        // inherit the one of the row before.
        gf_resetTrafficState();
        if (c.parkAirport) {
            parkAirport.airport.icao = "EGLL";
            parkAirport.altitude = 400.0;
        }
        feed(line(0x400001, "BAW123", lineTime, c.altitude));
        gf_trafficTick();
        EXPECT_EQ(g_liveAircraft.size(), c.created ? 1u : 0u) << c.parkAirport << " " << c.altitude;
    }
}

TEST_F(TrafficTickTest, ALineNearTheAirportsElevationIsNoSampleForAnAircraftNotYetCreated)
{
    parkAirport.airport.icao = "EGLL";
    parkAirport.altitude = 400.0;
    // 2000 lies well outside the band around 400, so the aircraft is made first and the line at
    // 450 then meets an existing record.
    feed(line(0x400001, "BAW123", lineTime, 2000.0));
    gf_trafficTick();
    feed(line(0x400001, "BAW123", lineTime + 10.0, 450.0));
    gf_trafficTick();
    // The line is discarded as a whole: neither the sample list nor the time of the last line
    // changes.
    ASSERT_EQ(g_liveAircraft.size(), 1u);
    EXPECT_EQ(g_liveAircraft[0].samples.size(), 1u);
    EXPECT_EQ(g_liveAircraft[0].lastLineTime, lineTime);
}

TEST_F(TrafficTickTest, MaxLiveRemovesTheFarthestAircraftInTheSimulator)
{
    g_userAircraft.latitude = 51.0;
    g_userAircraft.longitude = 0.0;
    // A shuffled order, so that the result cannot come from the storage order. The number n puts
    // an aircraft 0.1 x n degrees north of the user and gives it object 100 + n, so 112 is the
    // farthest.
    const std::vector<int> order{4, 12, 0, 7, 11, 3, 9, 1, 10, 5, 2, 8, 6};
    for (size_t i = 0; i < order.size(); ++i)
        addParkedLive(0x400000 + static_cast<uint32_t>(i), 100 + static_cast<uint32_t>(order[i]),
                      {51.0 + 0.1 * order[i], 0.0});
    // Farther away than the others but not in the simulator yet, so it is neither picked nor
    // counted: 13 - 10 leaves three to remove.
    addParkedLive(0x410000, 0, {60.0, 0.0}).objectState = ObjectState::CreateRequested;
    MAX_LIVE.value = 10;

    gf_enforceMaxLive();

    EXPECT_THAT(g_removalQueue, ElementsAre(112u, 111u, 110u));
    EXPECT_EQ(std::count_if(g_liveAircraft.begin(), g_liveAircraft.end(),
                            [](const LiveAircraft& a) { return a.objectState == ObjectState::Removing; }),
              3);
    // Puts the limit back to its default, so that the following tests do not run with ten.
    MAX_LIVE.value = MAX_LIVE.defaultValue;
}

TEST_F(TrafficTickTest, TheFarthestIsRemovedOnlyWhenItLiesMoreThanATenthBeyondTheDistance)
{
    g_userAircraft.latitude = 51.0;
    g_userAircraft.longitude = 0.0;
    addParkedLive(0x400001, 101, {51.0, 0.0});
    addParkedLive(0x400002, 102, {51.1, 0.0}); // 6 nm
    // True means that nothing was removed. The tenth is an absolute amount in nautical miles: 5.95
    // + 0.1 is more than the 6 miles of the farther aircraft, whereas 5.85 + 0.1 is less, and it
    // goes.
    EXPECT_TRUE(gf_removeFarthestLive(5.95));
    EXPECT_THAT(g_removalQueue, IsEmpty());
    EXPECT_FALSE(gf_removeFarthestLive(5.85));
    EXPECT_THAT(g_removalQueue, ElementsAre(102u));
    // A negative distance lifts the condition: even the aircraft at the user's own position, at
    // distance 0, lies beyond -0.9.
    EXPECT_FALSE(gf_removeFarthestLive(-1.0));
    EXPECT_THAT(g_removalQueue, ElementsAre(102u, 101u));
    // Both aircraft are now being removed, so no candidate is left and the result is true again.
    EXPECT_TRUE(gf_removeFarthestLive(-1.0));
}

TEST_F(TrafficTickTest, TheResetEmptiesTheRunStateButKeepsTheTickCounter)
{
    g_trafficTickCounter = 500;
    feed(line(0x400001, "BAW123", lineTime));
    gf_trafficTick();
    // Fed after the tick, so this line is still queued when the reset runs. The first one has
    // already become an aircraft, which gives the reset both to clear.
    feed(line(0x400002, "BAW124", lineTime));
    // The queues are filled after the tick, because tick 500 is one of the periodic ones and would
    // already have taken items from them.
    g_removalQueue = {3};
    g_idsToCreate = {0x400001};
    g_liveCreateQueue = {createRequest("LIVE1")};
    g_fastScan = true;
    currentQnh = 990;
    parkAirport.airport.icao = "EGLL";
    gf_resetTrafficState();
    EXPECT_EQ(g_trafficTickCounter, 501);
    EXPECT_THAT(g_liveAircraft, IsEmpty());
    EXPECT_EQ(liveLineQueue.size(), 0u);
    EXPECT_THAT(g_removalQueue, IsEmpty());
    EXPECT_THAT(g_idsToCreate, IsEmpty());
    EXPECT_THAT(g_liveCreateQueue, IsEmpty());
    EXPECT_FALSE(g_fastScan);
    // The pressure returns to the standard 1013 hPa and not to zero.
    EXPECT_EQ(currentQnh, 1013);
    EXPECT_TRUE(parkAirport.airport.icao.empty());
}

} // namespace
} // namespace apx::test

// The traffic reader's handling of a datagram: the intake, the play tick, the callsign
// collection and the park airport snapshot; the queue hands out the oldest lines first.
#include "core/time.h"
#include "tests/traffic/feed_fixture.h"
#include "traffic/live_line_queue.h"
#include "traffic/traffic_reader.h"
#include "traffic/traffic_services.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

using namespace apx;
using apx::test::FeedTest;

namespace {

// The position and the time are the same in every line. Altitude and speed can be set, so a test
// can turn the aircraft into one on the ground with "0" and "12".
std::string line(const std::string& hexId, const std::string& callsign, const std::string& altitude = "3500",
                 const std::string& speed = "180")
{
    return "TRF," + hexId + ",52.4,4.9," + altitude + ",-800,,270.5," + speed + "," + callsign +
           ",A320,G-EUPT,LHR,AMS,1766318400.25,X,,other,,,190,,,-5.5,,x,,,A3";
}

// A bare line of the aircraft, as the reader hands it over.
bool queueLine(uint32_t hexId, double timestamp = 0.0)
{
    TrafficLine queued;
    queued.hexId = hexId;
    queued.timestamp = timestamp;
    // appendLocked() leaves the locking to its caller. Its result is false when the queue refuses
    // the line.
    std::lock_guard lock(liveLineMutex);
    return liveLineQueue.appendLocked(std::move(queued));
}

std::vector<std::pair<uint32_t, double>> takeAll()
{
    std::vector<std::pair<uint32_t, double>> taken;
    // The queue never grows beyond maxQueuedLines, so one call empties it. The mutex isn't held
    // here, unlike for appendLocked().
    for (const TrafficLine& line : liveLineQueue.take(maxQueuedLines))
        taken.emplace_back(line.hexId, line.timestamp);
    return taken;
}

class LineIntake : public FeedTest {};

} // namespace

TEST_F(LineIntake, ClosedIntakeParsesButQueuesNothing)
{
    trafficReader.handleDatagram(line("4005678", "BAW431"));
    // The feed's time moves on even with the intake closed; only the queueing is held back.
    EXPECT_EQ(g_feedTrafficTime, 1766318400.25);
    EXPECT_EQ(liveLineQueue.size(), 0u);

    gf_setTrafficIntake(true);
    g_trafficTickCounter = 1200;
    trafficReader.handleDatagram(line("4005678", "BAW431"));
    trafficReader.handleDatagram(line("4005679", "BAW432"));
    trafficReader.handleDatagram(line("4005680", "BAW433"));
    // Taking two of the three lines gives the two oldest and leaves the third for the next call.
    std::vector<TrafficLine> taken = liveLineQueue.take(2);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].hexId, 4005678u);
    EXPECT_EQ(taken[1].hexId, 4005679u);
    // The play tick lies 3000 after the counter at the line's arrival: 1200 gives 4200.
    EXPECT_EQ(taken[0].sample.playTick, 4200);
    EXPECT_EQ(liveLineQueue.take(2).size(), 1u);
}

TEST_F(LineIntake, AFullQueueRefusesLinesUntilTheTickTakesSome)
{
    gf_setTrafficIntake(true);
    const auto append = [](uint32_t hexId) { return queueLine(hexId); };
    // Every line has a hex id of its own, so none can take the place of another and the queue
    // really fills up.
    for (std::size_t i = 0; i < maxQueuedLines; ++i)
        ASSERT_TRUE(append(static_cast<uint32_t>(20000 + i))) << i;
    EXPECT_FALSE(append(1));
    EXPECT_EQ(liveLineQueue.size(), maxQueuedLines);

    // This frees two places: the next two new aircraft fit and the third is refused again.
    EXPECT_EQ(liveLineQueue.take(linesTakenPerTick).front().hexId, 20000u) << "the oldest stay first";
    EXPECT_TRUE(append(2));
    EXPECT_TRUE(append(3));
    EXPECT_FALSE(append(4));
}

TEST_F(LineIntake, UnderOverloadANewerLineTakesThePlaceOfItsAircraftsQueuedLine)
{
    gf_setTrafficIntake(true);
    g_trafficTickCounter = 500;
    ASSERT_TRUE(queueLine(7, 1.0));
    ASSERT_TRUE(queueLine(7, 5.0)) << "below the overload mark every line queues";
    // The two lines of aircraft 7 and these bring the queue to exactly overloadQueuedLines, the
    // point from which newer lines replace queued ones.
    for (uint32_t i = 2; i < overloadQueuedLines; ++i)
        ASSERT_TRUE(queueLine(20000 + i, 1.0));

    g_trafficTickCounter = 900;
    // Replaces the line with timestamp 5.0, so the size stays. Aircraft 8 has no line yet and is
    // appended, then its second line replaces its first: one line more in all.
    EXPECT_TRUE(queueLine(7, 9.0));
    EXPECT_TRUE(queueLine(8, 9.0));
    EXPECT_TRUE(queueLine(8, 13.0));
    EXPECT_EQ(liveLineQueue.size(), overloadQueuedLines + 1);

    std::vector<TrafficLine> front = liveLineQueue.take(2);
    EXPECT_EQ(front[0].timestamp, 1.0);
    EXPECT_EQ(front[1].timestamp, 9.0) << "the newest line of aircraft 7 was replaced in its place";
    // The replacing line brings its own play tick, 900 + 3000, although it stands in the older
    // line's place.
    EXPECT_EQ(front[1].sample.playTick, 3900);
    EXPECT_TRUE(queueLine(7, 13.0)) << "with none of its lines queued, aircraft 7 goes to the back";
    const auto rest = takeAll();
    // Two lines were taken and one was added since the size check, so overloadQueuedLines + 1
    // comes down to overloadQueuedLines.
    ASSERT_EQ(rest.size(), overloadQueuedLines);
    EXPECT_EQ(rest[rest.size() - 2], std::make_pair(8u, 13.0));
    EXPECT_EQ(rest.back(), std::make_pair(7u, 13.0));
}

TEST_F(LineIntake, AFullQueueStillTakesTheNewerLineOfAQueuedAircraft)
{
    gf_setTrafficIntake(true);
    for (std::size_t i = 0; i < maxQueuedLines; ++i)
        ASSERT_TRUE(queueLine(static_cast<uint32_t>(20000 + i), 1.0));
    // Replacing needs no free place, so it works in a full queue, while a new aircraft is refused.
    // The line keeps its second position.
    EXPECT_TRUE(queueLine(20001, 5.0));
    EXPECT_FALSE(queueLine(1, 5.0));
    const auto taken = takeAll();
    ASSERT_EQ(taken.size(), maxQueuedLines);
    EXPECT_EQ(taken[1], std::make_pair(20001u, 5.0));
}

TEST_F(LineIntake, VehicleDatagramsAreIgnoredWhole)
{
    gf_setTrafficIntake(true);
    trafficReader.handleDatagram(line("4005678", "BAW431") + ", VEH");
    // Not even the feed's time is taken from a vehicle's datagram, in contrast to a line that
    // meets a closed intake.
    EXPECT_EQ(g_feedTrafficTime, 0.0);
    EXPECT_EQ(liveLineQueue.size(), 0u);
}

TEST_F(LineIntake, CallsignsAreCollectedWhileAsked)
{
    trafficReader.handleDatagram(line("4005678", "BAW431"));
    // Callsigns are collected although the intake is closed, but only from this call on, so BAW431
    // is missing from the result.
    gf_startCallsignCollection();
    trafficReader.handleDatagram(line("4005679", "KLM12"));
    trafficReader.handleDatagram(line("4005680", "TOW 1")); // dropped later, still seen
    trafficReader.handleDatagram(line("4005681", "KLM12"));
    // The set holds KLM12 once although it came twice. Taking it also ends the collection, which
    // is why EZY7 isn't seen afterwards.
    EXPECT_EQ(gf_takeCallsignsSeen(), (std::set<std::string>{"KLM12", "TOW 1"}));
    trafficReader.handleDatagram(line("4005682", "EZY7"));
    EXPECT_TRUE(gf_takeCallsignsSeen().empty());
}

TEST_F(LineIntake, GroundLinesNeedTheParkAirport)
{
    gf_setTrafficIntake(true);
    trafficReader.handleDatagram(line("4005678", "BAW431", "0", "12"));
    EXPECT_EQ(liveLineQueue.size(), 0u);
    // The airport lies 0.01 degrees of latitude, about 1.1 km, from the aircraft, and now the same
    // ground line is queued.
    gf_setTrafficParkAirport(LatLon{52.41, 4.9}, 0.0);
    trafficReader.handleDatagram(line("4005678", "BAW431", "0", "12"));
    ASSERT_EQ(liveLineQueue.size(), 1u);
    // Taking the line also empties the queue, so the last check can tell that the third datagram
    // was dropped.
    EXPECT_FALSE(liveLineQueue.take(1)[0].sample.airborne);
    // Without the airport, ground lines are dropped again.
    gf_setTrafficParkAirport(std::nullopt, std::nullopt);
    trafficReader.handleDatagram(line("4005678", "BAW431", "0", "12"));
    EXPECT_EQ(liveLineQueue.size(), 0u);
}

TEST_F(LineIntake, ReferencePositionMovesTheRange)
{
    gf_setTrafficIntake(true);
    // The reference is an ocean away from the aircraft at 52.4, 4.9, so its line is out of range.
    // From the second one, 0.1 degrees away, the same line is accepted.
    gf_setTrafficReference({40.0, -74.0});
    trafficReader.handleDatagram(line("4005678", "BAW431"));
    EXPECT_EQ(liveLineQueue.size(), 0u);
    gf_setTrafficReference({52.5, 4.9});
    trafficReader.handleDatagram(line("4005678", "BAW431"));
    EXPECT_EQ(liveLineQueue.size(), 1u);
}

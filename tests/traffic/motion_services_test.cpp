// The motion code's services and context in the running program: what the context takes from
// the program state, and the one service that writes to the simulator at once.
#include "airports/stand_table.h"
#include "core/parameter_catalogue.h"
#include "shell/shell_state.h"
#include "tests/traffic/simlink_fixture.h"
#include "traffic/live_line_queue.h"
#include "traffic/motion_services.h"
#include "traffic/weather_reader.h"

#include <gmock/gmock.h>

#include <cstring>

namespace apx::test {
namespace {

using ::testing::IsEmpty;

// Runs against the program's own globals and context. The recorder used here belongs to the base
// fixture and holds calls to the simulator, unlike the MotionRecorder of the other motion tests.
class MotionServicesTest : public SimLinkTest {
protected:
    void SetUp() override
    {
        SimLinkTest::SetUp();
        clearState();
    }

    void TearDown() override
    {
        clearState();
        SimLinkTest::TearDown();
    }

    // Other tests may leave a park airport behind.
    static void clearState()
    {
        // Called before and after each test because these globals outlive it. The tick counter,
        // QNH and week time are not reset here, so a test that reads them has to set them first.
        parkAirport.airport = Airport{};
        parkAirport.standsLoaded = false;
        g_userAircraft = UserAircraft{};
    }
};

TEST_F(MotionServicesTest, TheContextTakesTheProgramStateOfTheTick)
{
    // A reference to the one context the program uses; refreshing it twice shows that values
    // absent the first time are filled in the second time.
    MotionContext& context = gf_trafficMotionContext();
    g_trafficTickCounter = 4321;
    currentQnh = 1009;
    // A latitude this close to zero counts as no position, so userPosition stays empty.
    g_userAircraft.latitude = 0.0005; // not known yet
    g_userAircraft.longitude = 0.01;
    gf_refreshMotionContext(context);
    EXPECT_EQ(context.tick, 4321);
    EXPECT_EQ(context.qnh, 1009.0);
    EXPECT_FALSE(context.userPosition);
    EXPECT_FALSE(context.parkAirport);

    parkAirport.airport.icao = "EGLL";
    parkAirport.airport.iata = "LHR";
    parkAirport.airport.latitude = 51.4706;
    parkAirport.airport.longitude = -0.4619;
    parkAirport.altitude = 83.0;
    parkAirport.standsLoaded = true;
    g_userAircraft.latitude = 51.47;
    g_userAircraft.longitude = -0.45;
    g_weekTimeNow = 0x0000'0011'0000'0003; // Wednesday 08:30
    const int64_t before = context.steadyClock;
    gf_refreshMotionContext(context);
    ASSERT_TRUE(context.userPosition);
    EXPECT_EQ(context.userPosition->lat, 51.47);
    ASSERT_TRUE(context.parkAirport);
    EXPECT_EQ(context.parkAirport->position.lat, 51.4706);
    EXPECT_EQ(context.parkAirport->altitude, 83.0);
    EXPECT_TRUE(context.parkAirport->standsLoaded);
    EXPECT_EQ(context.parkAirport->iataCode, "LHR");
    EXPECT_EQ(context.weekTime, 0x0000'0011'0000'0003u);
    // A steady clock cannot go back but may read the same twice in a row, hence not a strict
    // comparison.
    EXPECT_GE(context.steadyClock, before);
}

TEST_F(MotionServicesTest, SpoilersAndThrottlesAreWrittenAtOnceUnlessTheLinkFailed)
{
    MotionServices& services = gf_trafficMotionContext().services;
    services.setSpoilersAndThrottles(44, 12.5, 40.0);
    // Read straight after the call, with nothing run in between, which shows that the write does
    // not wait in a queue.
    const auto writes = recorder.callsOf<SetDataOnSimObjectCall>();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].defineId, 401u);
    EXPECT_EQ(writes[0].objectId, 44u);
    // Three doubles of 8 bytes: the spoilers once and the throttle value for two engines.
    EXPECT_EQ(writes[0].data.size(), 24u);
    SpoilersThrottleBlock block;
    std::memcpy(&block, writes[0].data.data(), sizeof(block));
    EXPECT_EQ(block.spoilersHandle, 12.5);
    EXPECT_EQ(block.throttle1, 40.0);
    EXPECT_EQ(block.throttle2, 40.0);

    // Without this the write from the first half would still be counted below.
    recorder.clearCalls();
    simConnectErrorFlag = true;
    services.setSpoilersAndThrottles(44, 0.0, 0.0);
    // The flag is global, so it is lowered again before the check and does not reach later tests.
    simConnectErrorFlag = false;
    EXPECT_THAT(recorder.callsOf<SetDataOnSimObjectCall>(), IsEmpty());
}

} // namespace
} // namespace apx::test

// The frame send: what goes out, in which order, what is dropped, and the count of failures.
#include "tests/traffic/simlink_fixture.h"
#include "traffic/simulator_ranges.h"

#include <gmock/gmock.h>

#include <cmath>
#include <cstring>
#include <latch>
#include <limits>
#include <thread>

namespace apx::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class CommandsTest : public SimLinkTest {
protected:
    void SetUp() override
    {
        SimLinkTest::SetUp();
        // The state after a reset has user id 2. With 1 set here, the tests can use object 1 as
        // the user aircraft and higher ids as traffic.
        simLink.userObjectId = 1;
    }

    // The buffer is shared with the worker, so it is filled under the mutex. The lock ends with
    // the function; a frame send that found it still held would send nothing.
    static void queuePosition(uint32_t objectId, double latitude)
    {
        PositionBlock block;
        block.values.latitude = latitude;
        block.objectId = objectId;
        std::lock_guard lock(simCommands.mutex);
        simCommands.sendBuffer().push_back(block);
    }

    static AiCreateRequest createRequest(const std::string& callsign, int32_t hexid)
    {
        // Static, so the title outlives the request, which is often a temporary that is gone
        // before the frame is sent.
        static const std::string title = "Airbus A320 KLM";
        AiCreateRequest request;
        request.callsign = callsign;
        request.liveryTitle = title;
        request.hexid = hexid;
        request.initPosition.latitude = 52.3;
        return request;
    }

    // The kinds of the calls since the last clear, as their variant index.
    std::vector<size_t> callKinds()
    {
        // Failed calls are counted here too, unlike in callsOf, so this shows what was attempted
        // and in which order.
        std::vector<size_t> kinds;
        for (const auto& call : recorder.calls())
            kinds.push_back(call.call.index());
        return kinds;
    }
};

// The lists are filled in a mixed order, and both the position and the removal of object 1 must be
// dropped because that is the user aircraft. The send order comes from gf_sendQueuedCommands, not
// from the order of queuing.
TEST_F(CommandsTest, AFrameSendsPositionsEventsCreatesAndRemovalsInThatOrderAndEmptiesTheLists)
{
    queuePosition(1, 1.0); // the user aircraft: dropped
    queuePosition(30, 52.0);
    gf_queueClientEvent(30, eventNavLights, 1);
    gf_queueRemoveObject(31);
    gf_queueRemoveObject(1);
    createRequest("KLM123", 0x4840D6).queue();

    gf_sendQueuedCommands();

    const auto setData = recorder.callsOf<SetDataOnSimObjectCall>();
    ASSERT_EQ(setData.size(), 1u);
    EXPECT_EQ(setData[0].objectId, 30u);
    EXPECT_EQ(setData[0].defineId, 402u);
    // Eight doubles of 8 bytes each make the 64 bytes of one position block.
    EXPECT_EQ(setData[0].unitSize, 64u);
    EXPECT_EQ(setData[0].data.size(), 64u);
    EXPECT_THAT(recorder.callsOf<TransmitClientEventCall>(), ElementsAre(TransmitClientEventCall{30, 208, 1, 301, 0}));
    const auto creates = recorder.callsOf<AICreateNonATCAircraftCall>();
    ASSERT_EQ(creates.size(), 1u);
    EXPECT_EQ(creates[0].title, "Airbus A320 KLM");
    EXPECT_EQ(creates[0].tailNumber, "KLM123");
    EXPECT_EQ(creates[0].requestId, 104u);
    EXPECT_EQ(creates[0].initPosition.latitude, 52.3);
    EXPECT_THAT(recorder.callsOf<AIRemoveObjectCall>(), ElementsAre(AIRemoveObjectCall{31, 105}));
    EXPECT_THAT(log(), HasSubstr("!Simconnect call to remove AI ac with objectId 1"));

    EXPECT_THAT(callKinds(), ElementsAre(gf_callIndex<SetDataOnSimObjectCall>(), gf_callIndex<TransmitClientEventCall>(),
                                         gf_callIndex<AICreateNonATCAircraftCall>(), gf_callIndex<AIRemoveObjectCall>()));
    ASSERT_EQ(g_pendingCreates.size(), 1u);
    // Index 2 is the create, after one position and one event. Its packet id is kept because a
    // later exception from the simulator names the failed create by that id alone.
    const auto created = recorder.calls()[2];
    EXPECT_EQ(g_pendingCreates[0].packetId, created.packetId);
    EXPECT_EQ(g_pendingCreates[0].hexid, 0x4840D6u);
    EXPECT_EQ(g_pendingCreates[0].callsign, "KLM123");

    recorder.clearCalls();
    // A second send with nothing queued in between shows that the lists were emptied, so no
    // command goes out twice.
    gf_sendQueuedCommands();
    EXPECT_TRUE(recorder.calls().empty());
}

TEST_F(CommandsTest, AFrameWhileTheWorkerHoldsTheMutexSendsNothingAndTheNextSendsTheThenCurrentLists)
{
    gf_queueRemoveObject(31);
    {
        std::unique_lock held(simCommands.mutex);
        std::latch sent(1);
        // The send runs on its own thread because the test thread holds the mutex, and trying to
        // lock a std::mutex the caller already owns is undefined.
        std::thread link([&] {
            gf_sendQueuedCommands();
            sent.count_down();
        });
        sent.wait(); // the frame send never waits for the mutex
        link.join();
        EXPECT_TRUE(recorder.calls().empty());
        // The mutex is held here, so the entry goes straight into the list. Object 31 is still
        // waiting there, as the skipped frame must leave the lists untouched.
        simCommands.removals.push_back(32);
    }
    gf_sendQueuedCommands();
    EXPECT_THAT(recorder.callsOf<AIRemoveObjectCall>(), ElementsAre(AIRemoveObjectCall{31, 105}, AIRemoveObjectCall{32, 105}));
}

// Control is released before the flaps event and again after it. When the event fails, the second
// release is left out, so the expected calls shrink from three to two.
TEST_F(CommandsTest, FlapsAreWrappedInReleasesOfControl)
{
    for (const bool transmitFails : {false, true}) {
        SCOPED_TRACE(transmitFails ? "transmit fails" : "transmit succeeds");
        recorder.clearCalls();
        if (transmitFails)
            recorder.failNext<TransmitClientEventCall>();
        gf_queueClientEvent(30, eventFlaps, 3072);
        gf_sendQueuedCommands();
        std::vector<size_t> expected{gf_callIndex<AIReleaseControlCall>(), gf_callIndex<TransmitClientEventCall>()};
        if (!transmitFails)
            expected.push_back(gf_callIndex<AIReleaseControlCall>());
        EXPECT_EQ(callKinds(), expected);
    }
    // The failing pass runs last, so its message is the one left in the status. The number in it
    // is the id of the flaps event.
    EXPECT_EQ(statusText(), "SimConnect TransmitClientEvent: 218 fails");
}

TEST_F(CommandsTest, ACreateIsRememberedWithPacketIdZeroWhenTheIdCannotBeRead)
{
    recorder.failNextPacketIdQuery();
    createRequest("KLM123", 0x4840D6).queue();
    gf_sendQueuedCommands();
    ASSERT_EQ(g_pendingCreates.size(), 1u);
    // The create itself succeeded, so it must stay pending: the new object is bound by its
    // callsign, which works without a packet id.
    EXPECT_EQ(g_pendingCreates[0].packetId, 0u);
    EXPECT_THAT(log(), HasSubstr("===> GetLastSentPacketID"));
}

// Failures of different kinds share one count. The two creates bring it to 2, which is still
// tolerated, and the removal in the next frame makes it 3.
TEST_F(CommandsTest, TheThirdFailedRequestStopsTheSendingExceptRemovalsAndAsksForARestart)
{
    recorder.failNext<AICreateNonATCAircraftCall>(2);
    recorder.failNext<AIRemoveObjectCall>(1);
    createRequest("KLM1", 0x100001).queue();
    createRequest("KLM2", 0x100002).queue();
    gf_sendQueuedCommands();
    EXPECT_FALSE(simConnectErrorFlag);
    EXPECT_TRUE(exits().empty());
    // A create that failed at the call gets no pending entry, since no object will ever appear for
    // it.
    EXPECT_TRUE(g_pendingCreates.empty());
    EXPECT_THAT(log(), HasSubstr("! Simcon call to create ac in sim failed, hexid:1048577, liv: \"Airbus A320 KLM\", callsign: KLM1"));

    gf_queueRemoveObject(31);
    gf_sendQueuedCommands();
    EXPECT_TRUE(simConnectErrorFlag);
    EXPECT_THAT(exits(), ElementsAre(ExitRequest{ExitReason::Restart, 10}));
    EXPECT_EQ(statusText(), "SimConnect request error 3, see Log.txt");
    EXPECT_THAT(log(), HasSubstr("!Simconnect call to remove AI ac from sim failed, id 31?"));

    // In the error state only the removals go out.
    recorder.clearCalls();
    queuePosition(30, 52.0);
    gf_queueClientEvent(30, eventNavLights, 1);
    createRequest("KLM3", 0x100003).queue();
    gf_queueRemoveObject(33);
    gf_sendQueuedCommands();
    EXPECT_THAT(callKinds(), ElementsAre(gf_callIndex<AIRemoveObjectCall>()));
    // The lists are emptied although nothing was sent from them, so old commands neither pile up
    // nor go out after the restart.
    EXPECT_TRUE(simCommands.createRequests.empty());
    EXPECT_TRUE(simCommands.clientEvents.empty());
    EXPECT_TRUE(simCommands.sendBuffer().empty());

    // Every later failure asks again.
    EXPECT_EQ(gf_countSimConnectError(), 4);
    // One request came from the third failure and one from the fourth.
    EXPECT_EQ(exits().size(), 2u);
    EXPECT_EQ(statusText(), "SimConnect request error 4, see Log.txt");

    gf_initSimConnectQueues(5);
    EXPECT_FALSE(simConnectErrorFlag);
}

TEST_F(CommandsTest, TheExitsRemovalQueueGoesToTheRemovalsAtOnce)
{
    g_removalQueue = {40, 41};
    // Moves the ids into the list the frame send reads and clears the source, so a second call
    // would not remove the same objects again.
    gf_handOverRemovalQueue();
    EXPECT_TRUE(g_removalQueue.empty());
    gf_sendQueuedCommands();
    EXPECT_THAT(recorder.callsOf<AIRemoveObjectCall>(), ElementsAre(AIRemoveObjectCall{40, 105}, AIRemoveObjectCall{41, 105}));
}

// Puts something into each list first, so that an empty list afterwards is the work of the reset.
TEST_F(CommandsTest, ARestartEmptiesEveryListAndTheCount)
{
    queuePosition(30, 1.0);
    gf_queueClientEvent(30, eventNavLights, 1);
    createRequest("KLM1", 0x100001).queue();
    gf_queueRemoveObject(31);
    g_pendingCreates = {{1, 2, "X"}};
    simLink.addedObjects = {50};
    gf_countSimConnectError();
    gf_resetSimLinkState();
    EXPECT_EQ(simLink.userObjectId.load(), 2u);
    EXPECT_EQ(simConnectErrorCount.load(), 0);
    EXPECT_TRUE(g_pendingCreates.empty());
    EXPECT_TRUE(simLink.addedObjects.empty());
    EXPECT_EQ(simCommands.fillIndex, 0);
    // Looks at the position buffers one by one, as sendBuffer() would show just the one in use.
    for (auto& buffer : simCommands.positionBuffers)
        EXPECT_TRUE(buffer.empty());
    EXPECT_TRUE(simCommands.clientEvents.empty());
    EXPECT_TRUE(simCommands.createRequests.empty());
    EXPECT_TRUE(simCommands.removals.empty());
}

// Three rules apply: limited values are clamped, angles are wrapped by full turns, and NaN becomes
// 0. The position blocks carry radians, while the initial position of a create carries degrees.
TEST_F(CommandsTest, WhatIsSentStaysFiniteAndWithinTheRangesOfTheDefinitions)
{
    constexpr double huge = 1.79e308;
    constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    const AiPositionBlock absurd{1e300, 190.0, notANumber, -3.9e9 * degToRad, -0.5, huge, -infinity, huge};
    // Values close to or on the limits, such as a heading of exactly two pi, which must not be
    // turned into 0.
    const AiPositionBlock ordinary{52.3, -179.9, -0.05, -3.14159, twoPi, -1400.0, -10.0, -5.0};
    {
        std::lock_guard lock(simCommands.mutex);
        simCommands.sendBuffer().push_back({absurd, 30});
        simCommands.sendBuffer().push_back({ordinary, 31});
    }
    AiCreateRequest create = createRequest("KLM123", 0x4840D6);
    create.initPosition = {-huge, 530.0, notANumber, 3.9e9, -huge, 361.0, 0, 0};
    create.queue();

    gf_sendQueuedCommands();

    const auto setData = recorder.callsOf<SetDataOnSimObjectCall>();
    ASSERT_EQ(setData.size(), 2u);
    AiPositionBlock sent;
    // Checked before the copy, because memcpy would read past the end of a shorter block.
    ASSERT_EQ(setData[0].data.size(), sizeof sent);
    std::memcpy(&sent, setData[0].data.data(), sizeof sent);
    EXPECT_EQ(sent.latitude, 90.0);
    // 190 - 360 = -170.
    EXPECT_DOUBLE_EQ(sent.longitude, -170.0);
    EXPECT_EQ(sent.pitch, 0.0);
    // Just the range is checked, since reducing so large an angle loses digits. A NaN would fail
    // the comparison too.
    EXPECT_TRUE(std::fabs(sent.bank) <= pi) << sent.bank;
    EXPECT_DOUBLE_EQ(sent.heading, twoPi - 0.5);
    EXPECT_EQ(sent.altitude, highestSentAltitudeFeet);
    EXPECT_EQ(sent.verticalSpeed, -fastestSentVerticalSpeedFeetPerSecond);
    EXPECT_EQ(sent.trueAirspeed, fastestSentAirspeedKnots);
    std::memcpy(&sent, setData[1].data.data(), sizeof sent);
    // Compares the bytes, so even a rounding in the last digit by a needless wrap would show.
    EXPECT_EQ(std::memcmp(&sent, &ordinary, sizeof sent), 0) << "values within range are sent as they are";

    const auto creates = recorder.callsOf<AICreateNonATCAircraftCall>();
    ASSERT_EQ(creates.size(), 1u);
    const SimConnectInitPosition& init = creates[0].initPosition;
    EXPECT_EQ(init.latitude, -90.0);
    EXPECT_DOUBLE_EQ(init.longitude, 170.0);
    EXPECT_EQ(init.altitude, 0.0);
    // 3.9e9 degrees are 10833333 full turns and 120 degrees. In the same way the longitude 530
    // gives 170 and the heading 361 gives 1.
    EXPECT_DOUBLE_EQ(init.pitch, 120.0);
    EXPECT_TRUE(std::fabs(init.bank) <= 180.0) << init.bank;
    EXPECT_DOUBLE_EQ(init.heading, 1.0);
}

} // namespace
} // namespace apx::test

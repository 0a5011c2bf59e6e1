// The simulator-link thread on the recording back end: waiting for the simulator, the set-up,
// the dispatch until the stop, and how it ends on a lost connection or a user error.
#include "core/parameter_catalogue.h"
#include "tests/support/wait_until.h"
#include "tests/traffic/simlink_fixture.h"

#include <gmock/gmock.h>

#include <chrono>
#include <thread>

namespace apx::test {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Runs SimClient on a real thread, so the tests poll the recorder and shared state with a time
// limit instead of expecting results at once.
class ClientTest : public SimLinkTest {
protected:
    void SetUp() override
    {
        SimLinkTest::SetUp();
        // The link opens its own connection.
        SimConnect_Close(simLink.handle);
        simLink.handle = nullptr;
        recorder.clearCalls();
        SIM_INSTALL_PATH.setValue("C:\\Lockheed Martin\\Prepar3D v5");
    }

    void TearDown() override
    {
        // Assigning an empty jthread requests a stop and joins. This ends the thread even when a
        // failed ASSERT left the test early, and it must come before the base class takes down the
        // state the thread uses.
        link = {};
        SimLinkTest::TearDown();
    }

    // The priority call serves as the mark that the set-up has got through, so messages are pushed
    // after it.
    bool setUpDone()
    {
        return recorder.callsOf<SetNotificationGroupPriorityCall>().size() == 1;
    }

    std::jthread link;
};

TEST_F(ClientTest, WaitsForTheSimulatorSetsUpDispatchesAndClosesOnTheStop)
{
    recorder.failNext<OpenCall>(1);
    recorder.answerOpenWith({"Lockheed Martin Prepar3D v5", 5, 4, 9, 28038});
    link = std::jthread(SimClient);
    ASSERT_TRUE(waitUntil([&] { return setUpDone(); }, 5s, 2ms));
    EXPECT_EQ(recorder.calls().front().result, E_FAIL); // the first open failed, the second a second later
    // callsOf leaves out failed calls, so one open is listed although two were made.
    EXPECT_THAT(recorder.callsOf<OpenCall>(), ElementsAre(OpenCall{"Apronix_P3D", 0}));
    ASSERT_TRUE(waitUntil([] { return !mainWindow.simNameText.empty(); }, 5s, 2ms));
    EXPECT_EQ(mainWindow.simNameText.get(), "Lockheed Martin Prepar3D v5 (5.4.9.28038)");

    recorder.push(gf_makeEventMessage(eventSim, 1));
    ASSERT_TRUE(waitUntil([] { return g_flightRunning.load(); }, 5s, 2ms));
    gf_queueRemoveObject(30);
    simLink.userObjectId = 1;
    // The removal was merely queued above; the frame message makes the link thread send it.
    recorder.push(gf_makeFrameMessage(eventFrame, 30.0f, 1.0f));
    ASSERT_TRUE(waitUntil([&] { return recorder.callsOf<AIRemoveObjectCall>().size() == 1; }, 5s, 2ms));

    link.request_stop();
    link.join();
    EXPECT_EQ(recorder.callsOf<CloseCall>().size(), 1u);
    EXPECT_EQ(simLink.handle.load(), nullptr);
    EXPECT_EQ(g_activeThreads.load(), 0);
    EXPECT_FALSE(g_flightRunning);
    EXPECT_TRUE(exits().empty());
    const std::string text = log();
    // The first and last positions agree only if the text occurs no more than once, so repeated
    // attempts must not repeat the line.
    EXPECT_EQ(text.find("Waiting for Prepar3Dv5 ..."), text.rfind("Waiting for Prepar3Dv5 ..."));
    EXPECT_THAT(text, HasSubstr("Lockheed Martin Prepar3D v5 (5.4.9.28038) connected "));
}

TEST_F(ClientTest, ALostConnectionEndsTheProgramAsSimWasClosed)
{
    recorder.answerOpenWith({"Prepar3D v5", 5, 0, 0, 0});
    link = std::jthread(SimClient);
    ASSERT_TRUE(waitUntil([&] { return setUpDone(); }, 5s, 2ms));
    recorder.push(gf_makeEventMessage(eventSim, 1));
    recorder.push(gf_makeQuitMessage());
    recorder.loseConnection();
    // No stop is requested here: the thread has to end by itself, or this join would hang.
    link.join();
    EXPECT_FALSE(g_flightRunning);
    EXPECT_FALSE(mainWindow.simConnected);
    EXPECT_EQ(errorText(), "simulator connection lost");
    EXPECT_THAT(exits(), ElementsAre(ExitRequest{ExitReason::SimWasClosed, 0}));
    EXPECT_EQ(recorder.callsOf<UnsubscribeFromSystemEventCall>().size(), 0u); // they failed on the lost link
    EXPECT_THAT(log(), HasSubstr("Flight Simulator no longer connected, Apronix_P3D will stop ..."));
}

TEST_F(ClientTest, AUserErrorEndsTheThreadWithItsMessageAndPausesTheFlight)
{
    recorder.answerOpenWith({"KittyHawk", 1, 0, 0, 0});
    link = std::jthread(SimClient);
    // The thread ends on its own, because the simulator name is refused while the open message is
    // handled.
    link.join();
    EXPECT_EQ(errorText(), "78: KittyHawk, (MSFS) not being P3D connects ... ?");
    EXPECT_FALSE(g_flightRunning);
    EXPECT_TRUE(recorder.callsOf<CloseCall>().empty());
    EXPECT_TRUE(exits().empty());
}

TEST_F(ClientTest, AnExitBeforeTheSimulatorAnswersEndsTheWaiting)
{
    // So many failures keep the link in its retry loop for the whole test.
    recorder.failNext<OpenCall>(1000);
    link = std::jthread(SimClient);
    ASSERT_TRUE(waitUntil([&] { return !recorder.calls().empty(); }, 5s, 2ms));
    const auto start = std::chrono::steady_clock::now();
    link.request_stop();
    link.join();
    // The pause between two attempts is about a second, so less than 900 ms shows that the stop
    // interrupts the pause instead of waiting for its end.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 900ms);
    EXPECT_EQ(g_activeThreads.load(), 0);
}

} // namespace
} // namespace apx::test

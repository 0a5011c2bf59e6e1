// The messages of the simulator: binding of created objects, ground data, removals, failed
// creates, the open check, system events and the frame rate.
#include "core/parameter_catalogue.h"
#include "tests/traffic/simlink_fixture.h"

#include <gmock/gmock.h>

namespace apx::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

class DispatchTest : public SimLinkTest {
protected:
    void SetUp() override
    {
        SimLinkTest::SetUp();
        // This answer sets the user object id to 1 and a position well away from zero. The calls
        // it causes are cleared, so the tests see just their own.
        answerUserPosition(52.3, 4.76, 1);
        recorder.clearCalls();
    }

    void added(uint32_t objectId)
    {
        // Feeds the message an added object causes. The object then waits in addedObjects until a
        // by-type answer brings its callsign.
        deliver(gf_makeObjectAddRemoveMessage(eventObjectAdded, objectId));
    }
};

TEST_F(DispatchTest, NewObjectsAreBoundToTheFirstPendingCreateWithTheirCallsign)
{
    // Two entries share a callsign, so the answer of object 21 has to take the first, with hexid
    // 0x4840D6, and leave the second for a later object. The asterisk at the end of KLM456* makes
    // its notice a parked one.
    g_pendingCreates = {{11, 0x4840D6, "KLM123"}, {12, 0x4840D7, "KLM123"}, {13, 77, "KLM456*"}};
    for (uint32_t id : {20u, 21u, 22u})
        added(id);
    answerByType(21, "KLM123", 12.5);
    answerByType(22, "KLM456*", 0.0);

    EXPECT_THAT(notices(), ElementsAre(SimNotice{21, 0x4840D6, 0, noticeLiveCreated, 0.0, 12.5},
                                       SimNotice{22, 77, 0, noticeParkedCreated, 0.0, 0.0}));
    ASSERT_EQ(g_pendingCreates.size(), 1u);
    EXPECT_EQ(g_pendingCreates[0].hexid, 0x4840D7u);
    // Control released at once; the freezes wait for the next frame.
    EXPECT_THAT(recorder.callsOf<AIReleaseControlCall>(), ElementsAre(AIReleaseControlCall{21, 103},
                                                                      AIReleaseControlCall{22, 103}));
    // Three freeze events for each of the two bound objects, queued object by object, so the
    // indexes 0 to 2 belong to object 21.
    ASSERT_EQ(simCommands.clientEvents.size(), 6u);
    EXPECT_EQ(simCommands.clientEvents[0].eventId, eventFreezeLatLon);
    EXPECT_EQ(simCommands.clientEvents[2].eventId, eventFreezeAttitude);
    EXPECT_EQ(simCommands.clientEvents[2].data, 1u);
    // Object 20 has sent no answer yet and so stays in the list of new objects.
    EXPECT_THAT(simLink.addedObjects, ElementsAre(20));
}

TEST_F(DispatchTest, AnObjectNotCreatedByUsIsWarnedAboutOnceAndLeavesThePendingCreate)
{
    g_pendingCreates = {{11, 0x4840D6, "KLM123"}};
    added(20);
    answerByType(20, "", 0.0);
    // The first answer took object 20 off the list of new objects, so this one goes the way of
    // ordinary ground data.
    answerByType(20, "", 0.0);
    EXPECT_THAT(log(), HasSubstr("just created, but not by Apronix_P3D, oid: 20, callsign \"\" unknown"));
    EXPECT_EQ(g_pendingCreates.size(), 1u);
    EXPECT_TRUE(recorder.callsOf<AIReleaseControlCall>().empty());
    // The second answer is ground data of a foreign object with no name: no notice.
    EXPECT_THAT(notices(), IsEmpty());
}

// One object passes and the others each miss one condition: 31 is half a unit above the limit of
// 2500, which itself still counts, 32 has the asterisk of a parked aircraft, and 1 is the user.
TEST_F(DispatchTest, GroundDataOnlyForLowNamedLiveObjectsAboveTheUser)
{
    answerByType(30, "DLH1", 2500.0, 12.0, 1);
    answerByType(31, "DLH2", 2500.5);
    answerByType(32, "DLH3*", 0.0);
    answerByType(1, "USER", 0.0);
    EXPECT_THAT(notices(), ElementsAre(SimNotice{30, 1, 0, noticeGroundData, 12.0, 2500.0}));
}

// Object 2 matches a pending callsign, yet it must not be bound: an id has to be greater than the
// user id, and 2 is not greater than 2.
TEST_F(DispatchTest, ObjectsAtOrBelowTheUserIdAreNeverTakenAsOurs)
{
    // Before the first position answer the user id is 2.
    gf_resetSimLinkState();
    simLink.handle = nullptr;
    SimConnectHandle handle = nullptr;
    // The open call needs the address of a plain handle, while the shared one is atomic, so the
    // result goes through a local variable.
    ASSERT_EQ(SimConnect_Open(&handle, simClientName, nullptr, 0, nullptr, 0), S_OK);
    simLink.handle = handle;
    g_pendingCreates = {{11, 0x4840D6, "KLM123"}};
    added(2);
    answerByType(2, "KLM123", 0.0);
    EXPECT_THAT(simLink.addedObjects, IsEmpty());
    EXPECT_EQ(g_pendingCreates.size(), 1u);
    EXPECT_THAT(notices(), IsEmpty());
}

TEST_F(DispatchTest, RemovedAircraftAreReportedAndForgottenAsNew)
{
    added(40);
    deliver(gf_makeObjectAddRemoveMessage(eventObjectRemoved, 40));
    // This removal differs in its last argument and gives no notice; the notice for object 40 must
    // stay the only one.
    deliver(gf_makeObjectAddRemoveMessage(eventObjectRemoved, 41, 3));
    EXPECT_THAT(notices(), ElementsAre(SimNotice{40, 0, 0, noticeObjectRemoved, 0.0, 0.0}));
    // A new object that goes before its callsign arrives has to leave the list as well, or its id
    // would wait there for good.
    EXPECT_THAT(simLink.addedObjects, IsEmpty());
}

TEST_F(DispatchTest, AFailedCreateDropsItsPendingCreateAndTellsTheWorker)
{
    // Packet 11 finds KLM123 and reports its hexid, so the worker knows which aircraft failed.
    // Packet 99 matches nothing and changes nothing. Packet 0 belongs to the entry with hexid 0,
    // which is dropped without a notice.
    g_pendingCreates = {{0, 0, "NOHEX"}, {11, 0x4840D6, "KLM123"}, {12, 0x4840D7, "KLM124"}};
    deliver(gf_makeExceptionMessage(SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED, 11, 0));
    deliver(gf_makeExceptionMessage(SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED, 99, 0));
    deliver(gf_makeExceptionMessage(SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED, 0, 0));
    EXPECT_THAT(notices(), ElementsAre(SimNotice{0, 0x4840D6, 0, noticeCreateFailed, 0.0, 0.0}));
    ASSERT_EQ(g_pendingCreates.size(), 1u);
    EXPECT_EQ(g_pendingCreates[0].callsign, "KLM124");
}

TEST_F(DispatchTest, StaticCgAnswerBecomesANotice)
{
    const StaticCgBlock block{9.5, 0.02};
    deliver(gf_makeSimObjectDataMessage(requestStaticCg, 50, defineStaticCg, gf_blockBytes(block)));
    // The two values of the block are passed on in their order, with the object id as the key and
    // the hexid left at 0.
    EXPECT_THAT(notices(), ElementsAre(SimNotice{50, 0, 0, noticeStaticCg, 9.5, 0.02}));
}

TEST_F(DispatchTest, ExceptionsAreReportedByTheirNumber)
{
    deliver(gf_makeExceptionMessage(SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, 5, 0));
    deliver(gf_makeExceptionMessage(SIMCONNECT_EXCEPTION_TOO_MANY_OBJECTS, 5, 0));
    deliver(gf_makeExceptionMessage(SIMCONNECT_EXCEPTION_INVALID_DATA_SIZE, 5, 0));
    deliver(gf_makeExceptionMessage(SIMCONNECT_EXCEPTION_LOAD_FLIGHTPLAN_FAILED, 5, 0));
    deliver(gf_makeExceptionMessage(SIMCONNECT_EXCEPTION_OPERATION_INVALID_FOR_OBJECT_TYPE, 5, 0));
    // A number without a name in the enumeration must still reach the log as a number.
    deliver(gf_makeExceptionMessage(42, 5, 0));
    const std::string text = log();
    for (const char* line : {"===> SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID", "SIMCON EXCEP 19",
                             "===> Simconnect Exception: load flight plan failed", "SIMCON EXCEP 24",
                             "===> SIMCON EXCEP 42", "SimConnect: too many objects (max 1000)"})
        EXPECT_THAT(text, HasSubstr(line));
    // Three more exceptions followed the one about too many objects. They were only logged, so its
    // text is still in the status.
    EXPECT_EQ(statusText(), "SimConnect: too many objects (max 1000)");
    // Caught by hand, because the message is checked as well as the type. The exception passes out
    // of the dispatch, which is how a user error ends the link thread.
    try {
        deliver(gf_makeExceptionMessage(SIMCONNECT_EXCEPTION_VERSION_MISMATCH, 5, 3));
        FAIL() << "no user error";
    } catch (const UserErrorException& e) {
        EXPECT_THAT(e.what(), HasSubstr("Simconnect Version Mismatch, dwindex: 3 "));
    }
}

// Uses the base fixture, because DispatchTest would first answer with a real position, and there
// the same exception is logged.
TEST_F(SimLinkTest, UnrecognizedIdIsSilentWhileTheUserPositionIsNearZero)
{
    answerUserPosition(0.0005, 0.01);
    deliver(gf_makeExceptionMessage(SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, 5, 0));
    EXPECT_THAT(log(), Not(HasSubstr("UNRECOGNIZED")));
}

struct OpenCase {
    const char* name;
    uint32_t major;
    const char* installPath;
    int32_t simulatorVersion;
    const char* error; // empty: accepted
};

TEST_F(SimLinkTest, OpenAcceptsOnlyTheInstalledPrepar3DVersion)
{
    // The second and third rows are accepted for different reasons: one has v6 in the install path
    // with version 5 set, the other has a path without a version and version 6 set. The fourth is
    // refused because both say 5.
    const OpenCase cases[] = {
        {"Lockheed Martin® Prepar3D® v5", 5, "C:\\P3D v5", 5, ""},
        {"Prepar3D v6", 6, "C:\\Sims\\P3DV6", 5, ""},
        {"Prepar3D v6", 6, "C:\\Sims\\P3D", 6, ""},
        {"Prepar3D v6", 6, "C:\\Sims\\P3D v5", 5, "wrong P3D version \"Prepar3D v6 (6.1.2.3)\" connects ... ?"},
        {"Kitty-Hawk", 1, "C:\\P3D v5", 5, "KittyHawk, (MSFS) not being P3D connects ... ?"},
        {"SunRise", 1, "C:\\P3D v5", 5, "SunRise, (MSFS) not being P3D connects ... ?"},
    };
    for (const OpenCase& open : cases) {
        SCOPED_TRACE(open.name);
        SIM_INSTALL_PATH.setValue(open.installPath);
        simulatorMajorVersion = open.simulatorVersion;
        // Cleared before each case, so the check at the end of the loop proves that this open
        // message set it, even where the version was then refused.
        mainWindow.simConnected = false;
        std::string error;
        try {
            deliver(gf_makeOpenMessage(open.name, open.major, 1, 2, 3));
        } catch (const UserErrorException& e) {
            error = e.what();
        }
        EXPECT_THAT(error, HasSubstr(open.error));
        // An empty expected text is found in any message, so this line makes sure that an accepted
        // case threw nothing and a refused one did.
        EXPECT_EQ(error.empty(), *open.error == '\0');
        EXPECT_TRUE(mainWindow.simConnected);
    }
    // The last two simulators were refused without replacing the name shown. The log line of the
    // first case also shows that the ® signs are taken out of the name.
    EXPECT_EQ(mainWindow.simNameText.get(), "Prepar3D v6 (6.1.2.3)");
    EXPECT_THAT(log(), HasSubstr("Lockheed Martin Prepar3D v5 (5.1.2.3) connected "));
}

TEST_F(SimLinkTest, AnEmptySimulatorNameIsOnlyLogged)
{
    deliver(gf_makeOpenMessage("", 5, 0, 0, 0));
    EXPECT_FALSE(mainWindow.simConnected);
    EXPECT_THAT(log(), HasSubstr("! Simulator name empty?"));
}

// A stopped simulation and a quit both end the running flight without asking for an exit. The
// three restart requests come from the changed position and from the two forms in which a loaded
// flight is reported.
TEST_F(SimLinkTest, SystemEventsSetTheFlightAndAskForRestarts)
{
    deliver(gf_makeEventMessage(eventSim, 1));
    EXPECT_TRUE(g_flightRunning);
    EXPECT_TRUE(mainWindow.flightLoaded);
    deliver(gf_makeEventMessage(eventSim, 0));
    EXPECT_FALSE(g_flightRunning);
    deliver(gf_makeEventMessage(eventSim, 1));
    deliver(gf_makeQuitMessage());
    EXPECT_FALSE(g_flightRunning);
    deliver(gf_makeEventMessage(eventPositionChanged, 0));
    deliver(gf_makeEventMessage(eventFlightLoaded, 0));
    deliver(gf_makeFilenameMessage(eventFlightLoaded, "flight.fxml"));
    EXPECT_THAT(exits(), ElementsAre(ExitRequest{ExitReason::Restart, 30}, ExitRequest{ExitReason::Restart, 30},
                                     ExitRequest{ExitReason::Restart, 30}));
    const std::string text = log();
    for (const char* line : {"===> User ac position changed", "===> Flight loaded", "===> New file loaded"})
        EXPECT_THAT(text, HasSubstr(line));
}

// The value stored is that of the thirtieth frame itself, not a mean: frames 1 to 30 carry the
// rates 1 to 30, whose mean would be 15.5.
TEST_F(SimLinkTest, FrameRateIsStoredEveryThirtiethFrame)
{
    for (int frame = 1; frame < 30; ++frame)
        deliver(gf_makeFrameMessage(eventFrame, static_cast<float>(frame), 1.0f));
    EXPECT_EQ(simLink.frameRate.load(), 0.0f);
    deliver(gf_makeFrameMessage(eventFrame, 30.0f, 1.0f));
    EXPECT_EQ(simLink.frameRate.load(), 30.0f);
    for (int frame = 31; frame < 60; ++frame)
        deliver(gf_makeFrameMessage(eventFrame, static_cast<float>(frame), 1.0f));
    EXPECT_EQ(simLink.frameRate.load(), 30.0f);
    deliver(gf_makeFrameMessage(eventFrame, 60.0f, 1.0f));
    EXPECT_EQ(simLink.frameRate.load(), 60.0f);
}

TEST_F(SimLinkTest, UnknownMessagesAreLoggedAndAssignedIdsIgnored)
{
    deliver(gf_makeAssignedObjectIdMessage(104, 30));
    // Just the header with an id the dispatch has no case for. The assigned object id before it
    // has number 12 and must leave no line in the log.
    SimConnectMessage odd(sizeof(SimConnectRecv), static_cast<SimConnectRecvId>(13));
    lf_dispatch(odd.recv(), odd.size(), nullptr);
    EXPECT_THAT(log(), HasSubstr("! Unknown Dispatch dwID 13"));
    EXPECT_THAT(log(), Not(HasSubstr("dwID 12")));
}

TEST_F(SimLinkTest, ShortRecordsAreNotRead)
{
    // A by-type answer whose block is shorter than definition 404.
    const std::array<unsigned char, 8> block{};
    // Object 30 counts as new, so an answer that was read would take it off this list. Its staying
    // there shows that the short block was left alone.
    simLink.addedObjects = {30};
    deliver(gf_makeSimObjectDataByTypeMessage(requestAircraftInRange, 30, defineAircraftInRange, 1, 1, block));
    SimConnectMessage open = gf_makeOpenMessage("Prepar3D v5", 5, 0, 0, 0);
    // The message is complete, but the size passed is 20 bytes, less than an open record needs.
    // The dispatch has to go by the size it is given.
    lf_dispatch(open.recv(), 20, nullptr);
    EXPECT_THAT(simLink.addedObjects, ElementsAre(30));
    EXPECT_FALSE(mainWindow.simConnected);
}

} // namespace
} // namespace apx::test

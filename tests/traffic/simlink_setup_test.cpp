// The set-up of a new connection and its tear-down when the link ends on an error.
#include "tests/traffic/simlink_fixture.h"

#include <gmock/gmock.h>

#include <map>

namespace apx::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;

// Runs the link's set-up and tear-down against the recorder and compares the recorded ids with
// fixed lists, order included. gf_defineSimConnectData is checked for its sequence of
// subscriptions, definitions, mappings and groups, and for definitions that match the C++ blocks
// in size. gf_closeSimConnect is checked for what it clears, for its single close and for the exit
// it requests. The size check counts 32 bytes for a STRING32 and 8 for other types, so it suits
// blocks built from those two sizes.
size_t lf_fieldSize(SimConnectDataType type)
{
    return type == SIMCONNECT_DATATYPE_STRING32 ? 32 : 8;
}

TEST_F(SimLinkTest, SetUpSubscribesDefinesMapsAndGroupsInItsOrder)
{
    gf_defineSimConnectData(simLink.handle);

    std::vector<uint32_t> subscribed;
    for (const auto& call : recorder.callsOf<SubscribeToSystemEventCall>())
        subscribed.push_back(call.eventId);
    // The order is not numeric: 204 comes last, and the next check shows that this sixth
    // subscription is the "Frame" event.
    EXPECT_THAT(subscribed, ElementsAre(201, 202, 203, 205, 206, 204));
    EXPECT_EQ(recorder.callsOf<SubscribeToSystemEventCall>()[5].name, "Frame");

    std::vector<uint32_t> defined;
    for (const auto& call : recorder.callsOf<AddToDataDefinitionCall>()) {
        // Joins neighbouring calls with the same id into one entry. A definition that was
        // interrupted and resumed, such as 402, 403, 402, would be listed twice and fail the
        // comparison.
        if (defined.empty() || defined.back() != call.defineId)
            defined.push_back(call.defineId);
        EXPECT_EQ(call.epsilon, 0.0f);
        EXPECT_EQ(call.datumId, SIMCONNECT_UNUSED);
    }
    EXPECT_THAT(defined, ElementsAre(407, 408, 409, 402, 403, 405, 404, 401));

    std::vector<uint32_t> mapped;
    for (const auto& call : recorder.callsOf<MapClientEventToSimEventCall>())
        mapped.push_back(call.eventId);
    EXPECT_THAT(mapped, ElementsAre(220, 221, 222, 223, 218, 219, 208, 207, 211, 209, 210, 213, 212, 214, 215, 216, 217));

    std::vector<uint32_t> grouped;
    for (const auto& call : recorder.callsOf<AddClientEventToNotificationGroupCall>()) {
        EXPECT_EQ(call.groupId, 301u);
        EXPECT_TRUE(call.maskable);
        grouped.push_back(call.eventId);
    }
    // These are the mapped events in a different order and without 221, which is mapped but not
    // put in the group.
    EXPECT_THAT(grouped, ElementsAre(208, 207, 211, 209, 210, 213, 212, 214, 218, 219, 220, 222, 223, 215, 216, 217));
    EXPECT_THAT(recorder.callsOf<SetNotificationGroupPriorityCall>(),
                ElementsAre(SetNotificationGroupPriorityCall{301, 1}));

    // The definitions end where the records of the calls say: mapping, then 401, then the group.
    const auto calls = recorder.calls();
    // Zero also stands for not found. If the 401 definition or the group calls were missing, their
    // index would stay 0 and the comparisons below would fail.
    size_t lastMap = 0, firstThrottle = 0, firstGroup = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
        // Overwritten at each hit and so ends on the last mapping, while the two searches below
        // keep their first hit.
        if (std::holds_alternative<MapClientEventToSimEventCall>(calls[i].call))
            lastMap = i;
        if (auto* add = std::get_if<AddToDataDefinitionCall>(&calls[i].call); add && add->defineId == 401 && !firstThrottle)
            firstThrottle = i;
        if (std::holds_alternative<AddClientEventToNotificationGroupCall>(calls[i].call) && !firstGroup)
            firstGroup = i;
    }
    EXPECT_LT(lastMap, firstThrottle);
    EXPECT_LT(firstThrottle, firstGroup);
}

TEST_F(SimLinkTest, BlocksAreAsLongAsTheirDefinitions)
{
    gf_defineSimConnectData(simLink.handle);
    // Adds up the field sizes of each definition; one STRING32 and two 8-byte fields would give
    // 48. STRINGV fields are left out because their length varies.
    std::map<uint32_t, size_t> sizes;
    for (const auto& call : recorder.callsOf<AddToDataDefinitionCall>())
        if (call.datumType != SIMCONNECT_DATATYPE_STRINGV)
            sizes[call.defineId] += lf_fieldSize(call.datumType);
    // The blocks are exchanged as raw bytes, so a field added on one side alone would shift or cut
    // the data. A definition that was never made gives 0 here and fails too.
    EXPECT_EQ(sizes[401], sizeof(SpoilersThrottleBlock));
    EXPECT_EQ(sizes[402], sizeof(AiPositionBlock));
    EXPECT_EQ(sizes[403], sizeof(UserAircraft));
    EXPECT_EQ(sizes[404], sizeof(AircraftInRangeBlock));
    EXPECT_EQ(sizes[405], sizeof(StaticCgBlock));

    // Kept in a variable because the iterators of the search must belong to one container that
    // outlives them.
    const auto variables = recorder.callsOf<AddToDataDefinitionCall>();
    const auto atcId = std::find_if(variables.begin(), variables.end(),
                                    [](const auto& call) { return call.datumName == "ATC ID"; });
    // Fatal on failure, since the lines below dereference the iterator.
    ASSERT_NE(atcId, variables.end());
    EXPECT_EQ(atcId->defineId, 404u);
    EXPECT_EQ(atcId->unitsName, "");
    EXPECT_EQ(atcId->datumType, SIMCONNECT_DATATYPE_STRING32);
}

TEST_F(SimLinkTest, CloseTearsDownInItsOrderAndEndsTheProgramUnlessExiting)
{
    for (const bool exiting : {false, true}) {
        SCOPED_TRACE(exiting ? "exiting" : "running");
        // Each round opens its own connection, because gf_closeSimConnect leaves simLink.handle
        // null.
        SimConnectHandle handle = nullptr;
        ASSERT_EQ(SimConnect_Open(&handle, simClientName, nullptr, 0, nullptr, 0), S_OK);
        simLink.handle = handle;
        // Cleared after the open, so that the lists below hold the calls of the closing alone.
        recorder.clearCalls();
        g_exiting = exiting;
        mainWindow.simConnected = true;
        exitRequests.clear();

        gf_closeSimConnect();

        EXPECT_FALSE(mainWindow.simConnected);
        EXPECT_EQ(simLink.handle.load(), nullptr);
        std::vector<uint32_t> cleared, unsubscribed;
        for (const auto& call : recorder.callsOf<ClearDataDefinitionCall>())
            cleared.push_back(call.defineId);
        for (const auto& call : recorder.callsOf<UnsubscribeFromSystemEventCall>())
            unsubscribed.push_back(call.eventId);
        // The clearing order differs from the order in which the definitions were made: 401 comes
        // before 404 and 405 here, but last in the set-up.
        EXPECT_THAT(cleared, ElementsAre(407, 408, 409, 402, 403, 401, 404, 405));
        EXPECT_THAT(unsubscribed, ElementsAre(201, 202, 203, 204, 205, 206));
        EXPECT_EQ(recorder.callsOf<CloseCall>().size(), 1u);
        // A close while the program is already exiting must not ask for another exit; otherwise
        // one request with a delay of 0 seconds is expected.
        if (exiting)
            EXPECT_TRUE(exits().empty());
        else
            EXPECT_THAT(exits(), ElementsAre(ExitRequest{ExitReason::SimWasClosed, 0}));
    }
    g_exiting = false;
    EXPECT_THAT(log(), HasSubstr("Flight Simulator no longer connected, Apronix_P3D will stop ..."));
    EXPECT_THAT(log(), Not(HasSubstr("SimConnect close failed!")));
}

TEST_F(SimLinkTest, AFailedCloseIsLogged)
{
    // Closes the connection behind the link's back. simLink.handle still holds the old handle, so
    // the link's own close fails and takes the logging path.
    SimConnect_Close(simLink.handle);
    gf_closeSimConnect();
    EXPECT_THAT(log(), HasSubstr("===> SimConnect close failed!"));
}

} // namespace
} // namespace apx::test

/*
 * Exercises the recorder, which answers the SimConnect functions inside the test process: it notes
 * the calls made and delivers messages that a test has pushed. The fixture opens a connection
 * first, so the open call is the first one recorded, with packet id 1, and its answer is the first
 * message dispatched. Tests then send calls, push messages, dispatch them into a log and compare.
 * Failures, a lost connection and throwing callbacks are scripted through the same recorder.
 */
#include "platform/simconnect/simconnect_recorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace apx {
namespace {

// The size is the length handed to the callback, not the one written in the record's header.
struct Seen {
    uint32_t id;
    uint32_t size;
};

// Holds full copies because a message passed to a dispatch callback is valid only during that
// callback.
struct DispatchLog {
    std::vector<Seen> seen;
    std::vector<SimConnectMessage> copies;
};

// Expects a DispatchLog as context. The new message is created with the right size and then
// overwritten whole, header included, so the copy is byte for byte what was delivered.
void lf_collect(SimConnectRecv* message, uint32_t size, void* context)
{
    auto* log = static_cast<DispatchLog*>(context);
    log->seen.push_back({message->id, size});
    SimConnectMessage copy(size, static_cast<SimConnectRecvId>(message->id));
    std::memcpy(copy.buffer().data(), message, size);
    log->copies.push_back(std::move(copy));
}

struct UserBlock {
    double latitude, longitude, pitch, bank, heading, altitude, agl, groundSpeed;
    int64_t zuluTime, zuluDay, zuluYear, lights;
};
// Twelve members of eight bytes and no padding, since the block is sent and read back as raw
// bytes.
static_assert(sizeof(UserBlock) == 96);

class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the open, whose answer it describes.
        recorder.answerOpenWith({"Prepar3D v5", 5, 4, 14, 0});
        ASSERT_EQ(SimConnect_Open(&handle, "Apronix_P3D", nullptr, 0, nullptr, 0), S_OK);
        ASSERT_NE(handle, nullptr);
    }

    SimConnectRecorder recorder;
    SimConnectHandle handle = nullptr;
};

// The way the link will use it: open, set up, answers pushed by the test, commands recorded.
TEST_F(RecorderTest, ScriptedSessionRecordsCallsAndDeliversPushedMessages)
{
    EXPECT_EQ(SimConnect_SubscribeToSystemEvent(handle, 204, "Frame"), S_OK);
    EXPECT_EQ(SimConnect_AddToDataDefinition(handle, 404, "ATC ID", nullptr, SIMCONNECT_DATATYPE_STRING32), S_OK);
    SimConnectInitPosition init{52.3, 4.76, 10.0, 0.0, 0.0, 181.0, 1, 0};
    // The view covers the first 14 characters, "Boeing 737-800", and the text behind them must not
    // reach the recorder.
    EXPECT_EQ(SimConnect_AICreateNonATCAircraft(handle, std::string_view("Boeing 737-800 KLMxx", 14), "KLM1234",
                                                init, 104),
              S_OK);
    uint32_t packetId = 0;
    EXPECT_EQ(SimConnect_GetLastSentPacketID(handle, &packetId), S_OK);

    auto calls = recorder.calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(std::get<OpenCall>(calls[0].call), (OpenCall{"Apronix_P3D", 0}));
    EXPECT_EQ(calls[0].packetId, 1u);
    EXPECT_EQ(std::get<SubscribeToSystemEventCall>(calls[1].call), (SubscribeToSystemEventCall{204, "Frame"}));
    // A null unit is recorded as an empty string, and the arguments left out appear with their
    // defaults.
    EXPECT_EQ(std::get<AddToDataDefinitionCall>(calls[2].call),
              (AddToDataDefinitionCall{404, "ATC ID", "", SIMCONNECT_DATATYPE_STRING32, 0.0f, SIMCONNECT_UNUSED}));
    auto create = std::get<AICreateNonATCAircraftCall>(calls[3].call);
    EXPECT_EQ(create.title, "Boeing 737-800"); // the view's length counts, not a terminator
    EXPECT_EQ(create.tailNumber, "KLM1234");
    EXPECT_EQ(create.initPosition, init);
    EXPECT_EQ(packetId, calls[3].packetId);
    // Open, subscribe, add and create took ids 1 to 4. Asking for the last id is not itself a
    // recorded call.
    EXPECT_EQ(packetId, 4u);

    UserBlock user{52.3086, 4.7639, 0, 0, 3.14, 0, 0, 0, 43200, 60, 2024, 0};
    recorder.push(gf_makeSimObjectDataMessage(109, 1, 403, gf_blockBytes(user)));
    recorder.push(gf_makeExceptionMessage(SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED, packetId, 1));

    DispatchLog log;
    EXPECT_EQ(SimConnect_CallDispatch(handle, lf_collect, &log), S_OK);
    // The open answer comes first, followed by the pushed messages in the order they were pushed.
    ASSERT_EQ(log.seen.size(), 3u);
    EXPECT_EQ(log.seen[0].id, uint32_t(SIMCONNECT_RECV_ID_OPEN));
    EXPECT_STREQ(log.copies[0].as<SimConnectRecvOpen>().applicationName, "Prepar3D v5");
    EXPECT_EQ(log.copies[0].as<SimConnectRecvOpen>().applicationVersionMajor, 5u);
    EXPECT_EQ(log.seen[1].id, uint32_t(SIMCONNECT_RECV_ID_SIMOBJECT_DATA));
    EXPECT_EQ(log.seen[1].size, simObjectDataOffset + sizeof(UserBlock));
    const auto& data = log.copies[1].as<SimConnectRecvSimObjectData>();
    EXPECT_EQ(data.requestId, 109u);
    auto block = gf_simObjectDataBlock(data);
    ASSERT_EQ(block.size(), sizeof(UserBlock));
    UserBlock back;
    // Copied out instead of cast, as the bytes inside the message need not be aligned for a
    // double.
    std::memcpy(&back, block.data(), sizeof back);
    EXPECT_EQ(back.zuluYear, 2024);
    EXPECT_DOUBLE_EQ(back.heading, 3.14);
    EXPECT_EQ(log.copies[2].as<SimConnectRecvException>().packetId, packetId);

    // This frees the copies that data and block refer to, so neither may be used from here on. The
    // second dispatch finds an empty queue, which is a success without callbacks.
    log = {};
    EXPECT_EQ(SimConnect_CallDispatch(handle, lf_collect, &log), S_OK);
    EXPECT_TRUE(log.seen.empty());
}

TEST_F(RecorderTest, ScriptedFailuresAreRecordedWithoutPacketId)
{
    recorder.failNext<AIRemoveObjectCall>(2);
    recorder.failNextPacketIdQuery();
    EXPECT_EQ(SimConnect_AIRemoveObject(handle, 5, 105), E_FAIL);
    EXPECT_EQ(SimConnect_AIRemoveObject(handle, 6, 105), E_FAIL);
    EXPECT_EQ(SimConnect_AIRemoveObject(handle, 7, 105), S_OK);
    uint32_t packetId = 99;
    EXPECT_NE(SimConnect_GetLastSentPacketID(handle, &packetId), S_OK);
    EXPECT_EQ(SimConnect_GetLastSentPacketID(handle, &packetId), S_OK);
    // The open took 1 and the two failed removals took no number, so the third removal is 2. The
    // failed query before this one used up its own scripted failure.
    EXPECT_EQ(packetId, 2u);

    auto calls = recorder.calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[1].result, E_FAIL);
    EXPECT_EQ(calls[1].packetId, 0u);
    // Failed calls are in calls() with packet id 0, but callsOf leaves them out.
    EXPECT_EQ(recorder.callsOf<AIRemoveObjectCall>(), (std::vector<AIRemoveObjectCall>{{7, 105}}));
}

void lf_sendFromCallback(SimConnectRecv* message, uint32_t, void* context)
{
    // The open answer comes through this callback too, so anything but a frame event is passed
    // over.
    if (message->id != SIMCONNECT_RECV_ID_EVENT_FRAME)
        return;
    auto h = *static_cast<SimConnectHandle*>(context);
    double block[8] = {52.0, 4.0, 0, 0, 0, 100, 0, 0};
    ASSERT_EQ(SimConnect_SetDataOnSimObject(h, 402, 3, 0, 0, sizeof block, block), S_OK);
}

TEST_F(RecorderTest, CallbackMayCallBackIntoTheLayer)
{
    recorder.push(gf_makeFrameMessage(204, 30.0f, 1.0f));
    // The callback sends a call while the dispatch is still running, so the layer must not hold a
    // lock over the callback that sending needs as well.
    EXPECT_EQ(SimConnect_CallDispatch(handle, lf_sendFromCallback, &handle), S_OK);
    auto blocks = recorder.callsOf<SetDataOnSimObjectCall>();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].unitSize, 64u);
    EXPECT_EQ(blocks[0].data.size(), 64u);
}

// Throws out of the dispatch call on a quit message and logs the others like lf_collect.
void lf_throwOnQuit(SimConnectRecv* message, uint32_t size, void* context)
{
    if (message->id == SIMCONNECT_RECV_ID_QUIT)
        throw std::runtime_error("handler failed");
    lf_collect(message, size, context);
}

TEST_F(RecorderTest, ThrowingCallbackKeepsTheUndeliveredMessages)
{
    recorder.push(gf_makeQuitMessage());
    recorder.push(gf_makeEventMessage(201, 1));
    DispatchLog log;
    EXPECT_THROW(SimConnect_CallDispatch(handle, lf_throwOnQuit, &log), std::runtime_error);
    EXPECT_EQ(log.seen.size(), 1u); // the open answer
    EXPECT_EQ(SimConnect_CallDispatch(handle, lf_collect, &log), S_OK);
    // The quit message counts as delivered although its handler threw. The second dispatch goes on
    // with the event behind it.
    ASSERT_EQ(log.seen.size(), 2u);
    EXPECT_EQ(log.seen[1].id, uint32_t(SIMCONNECT_RECV_ID_EVENT));
}

TEST_F(RecorderTest, LostConnectionFailsAfterTheLastMessageAndReopens)
{
    recorder.push(gf_makeQuitMessage());
    recorder.loseConnection();
    EXPECT_FALSE(recorder.isOpen());
    // Sending fails at once, even though messages received before the loss are still waiting for
    // dispatch.
    EXPECT_EQ(SimConnect_TransmitClientEvent(handle, 3, 208, 1, 301, 0), E_SIMCONNECT_CONNECTION_LOST);

    DispatchLog log;
    EXPECT_EQ(SimConnect_CallDispatch(handle, lf_collect, &log), S_OK);
    ASSERT_EQ(log.seen.size(), 2u);
    EXPECT_EQ(log.seen[1].id, uint32_t(SIMCONNECT_RECV_ID_QUIT));
    // With the queue empty, the loss is reported on every further dispatch until the handle is
    // closed.
    EXPECT_EQ(SimConnect_CallDispatch(handle, lf_collect, &log), E_SIMCONNECT_CONNECTION_LOST);
    EXPECT_EQ(SimConnect_CallDispatch(handle, lf_collect, &log), E_SIMCONNECT_CONNECTION_LOST);
    EXPECT_EQ(SimConnect_Close(handle), S_OK);
    EXPECT_EQ(SimConnect_CallDispatch(handle, lf_collect, &log), E_FAIL); // closed handle

    recorder.failNext<OpenCall>(1);
    SimConnectHandle again = nullptr;
    EXPECT_EQ(SimConnect_Open(&again, "Apronix_P3D", nullptr, 0, nullptr, 0), E_FAIL);
    EXPECT_EQ(again, nullptr);
    ASSERT_EQ(SimConnect_Open(&again, "Apronix_P3D", nullptr, 0, nullptr, 0), S_OK);
    EXPECT_NE(again, handle);
    EXPECT_TRUE(recorder.isOpen());
    // The scripted failure of the open did not count as a connection, so this is the second.
    EXPECT_EQ(recorder.connectionCount(), 2u);
    EXPECT_EQ(SimConnect_AIReleaseControl(again, 3, 103), S_OK);
    EXPECT_EQ(recorder.calls().back().packetId, 2u); // numbered afresh on the new connection
    EXPECT_EQ(recorder.calls().back().connection, 2u);
    log = {};
    EXPECT_EQ(SimConnect_CallDispatch(again, lf_collect, &log), S_OK);
    EXPECT_EQ(log.seen.size(), 1u); // its own open answer
    // The fixture does not close handles, so the one opened here is closed by hand.
    SimConnect_Close(again);
}

TEST_F(RecorderTest, OversizeArgumentsAreRefused)
{
    std::string longTitle(maxTitleLength + 1, 'x');
    EXPECT_EQ(SimConnect_AICreateNonATCAircraft(handle, longTitle, "KLM1", {}, 104), E_INVALIDARG);
    double block[8]{};
    EXPECT_EQ(SimConnect_SetDataOnSimObject(handle, 402, 3, 0, 0, 0, block), E_INVALIDARG);
    EXPECT_EQ(SimConnect_SetDataOnSimObject(handle, 402, 3, 0, 0, 64, nullptr), E_INVALIDARG);
    // Just the open is on record: refused arguments leave no entry, unlike the scripted failures,
    // which do.
    EXPECT_EQ(recorder.calls().size(), 1u);
}

} // namespace
} // namespace apx

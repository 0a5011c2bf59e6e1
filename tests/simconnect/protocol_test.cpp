/*
 * Checks how SimConnect calls and received records are turned into bytes and back. Calls go
 * through gf_appendCallFrame into a stream, FrameReader cuts the stream into frames again, and
 * gf_decodeCall rebuilds the call. Records are built by the gf_make functions and checked by
 * gf_readSimConnectMessage. Malformed input has to give an empty result, and an oversize frame
 * puts the reader into a failed state.
 */
#include "platform/simconnect/simconnect_protocol.h"

#include <gtest/gtest.h>

#include <cstring>

namespace apx::simproto {
namespace {

// One sample for each alternative of the call variant, with non-ASCII text, negative and
// fractional numbers and a raw byte block among them, so that a field lost or swapped on the way
// shows up in the comparison.
std::vector<SimConnectCall> lf_oneOfEach()
{
    return {
        OpenCall{"Apronix_P3D", 0},
        CloseCall{},
        AddToDataDefinitionCall{403, "ZULU TIME", "Seconds", SIMCONNECT_DATATYPE_INT64, 0.5f, SIMCONNECT_UNUSED},
        ClearDataDefinitionCall{407},
        RequestDataOnSimObjectCall{108, 409, SIMCONNECT_OBJECT_ID_USER, SIMCONNECT_PERIOD_SECOND, 1, 2, 3, 4},
        RequestDataOnSimObjectTypeCall{101, 404, 185200, SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT},
        SetDataOnSimObjectCall{402, 7, 0, 0, 3, {1, 2, 3}},
        SubscribeToSystemEventCall{201, "Sim"},
        UnsubscribeFromSystemEventCall{206},
        MapClientEventToSimEventCall{218, "FLAPS_SET"},
        AddClientEventToNotificationGroupCall{301, 223, true},
        SetNotificationGroupPriorityCall{301, SIMCONNECT_GROUP_PRIORITY_HIGHEST},
        TransmitClientEventCall{7, 223, 16383, 301, 0},
        AICreateNonATCAircraftCall{"Title \xC3\xA9", "KLM1*", {52.3, 4.7, 12.5, -1, 2, 359.9, 1, 140}, 104},
        AIReleaseControlCall{7, 103},
        AIRemoveObjectCall{7, 105},
        AISetAircraftFlightPlanCall{7, "/tmp/orig_dest/7.pln", 110},
    };
}

TEST(SimConnectProtocol, EveryCallSurvivesTheWireInOrder)
{
    auto calls = lf_oneOfEach();
    // Fails when an alternative is added to the variant without a sample for it above.
    ASSERT_EQ(calls.size(), std::variant_size_v<SimConnectCall>);
    std::vector<unsigned char> stream;
    for (size_t i = 0; i < calls.size(); ++i)
        gf_appendCallFrame(stream, calls[i], static_cast<uint32_t>(i + 1));

    // Delivered a few bytes at a time, as TCP may cut it.
    FrameReader reader;
    std::vector<SimConnectCall> back;
    std::vector<uint32_t> packets;
    for (size_t at = 0; at < stream.size(); at += 5) {
        // The last piece may be shorter than five bytes, and most pieces end inside a frame, so
        // the reader has to keep the remainder until the next append.
        reader.append({stream.data() + at, std::min<size_t>(5, stream.size() - at)});
        while (auto frame = reader.next()) {
            auto call = gf_decodeCall(*frame);
            ASSERT_TRUE(call) << "kind " << frame->kind;
            back.push_back(*call);
            packets.push_back(frame->packetId);
        }
    }
    EXPECT_FALSE(reader.failed());
    EXPECT_EQ(back, calls);
    EXPECT_EQ(packets.front(), 1u);
    EXPECT_EQ(packets.back(), calls.size());
}

TEST(SimConnectProtocol, MalformedCallPayloadsAreRefused)
{
    std::vector<unsigned char> frame;
    gf_appendCallFrame(frame, AISetAircraftFlightPlanCall{7, "/a.pln", 110}, 3);
    // A view into frame past its header, so frame must stay unchanged while the cases use it.
    std::span<const unsigned char> payload(frame.data() + frameHeaderSize, frame.size() - frameHeaderSize);
    uint16_t kind = gf_callKind(AISetAircraftFlightPlanCall{});

    std::vector<unsigned char> longer(payload.begin(), payload.end());
    longer.push_back(0);
    std::vector<unsigned char> badLength(payload.begin(), payload.end());
    uint32_t huge = 1u << 30;
    // The payload starts with the four-byte object id, so the text length sits at offset 4. It now
    // claims 2^30 bytes in a payload of a few dozen at most.
    std::memcpy(badLength.data() + 4, &huge, 4);

    struct Case {
        const char* what;
        uint16_t kind;
        std::span<const unsigned char> payload;
    } cases[] = {
        {"cut short", kind, payload.first(payload.size() - 1)},
        {"bytes left over", kind, longer},
        {"text length beyond the payload", kind, badLength},
        {"unknown kind", 200, payload},
        {"kind 0", 0, payload},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(gf_decodeCall({c.kind, 0, 3, c.payload})) << c.what;

    // The flag is the last field of this call, so the last byte of the frame is the flag itself.
    std::vector<unsigned char> group;
    gf_appendCallFrame(group, AddClientEventToNotificationGroupCall{301, 208, true}, 1);
    group.back() = 2; // a bool that is neither 0 nor 1
    EXPECT_FALSE(gf_decodeCall({gf_callKind(AddClientEventToNotificationGroupCall{}), 0, 1,
                                {group.data() + frameHeaderSize, group.size() - frameHeaderSize}}));
}

TEST(SimConnectProtocol, FrameLongerThanTheLimitBreaksTheStream)
{
    // Just the header is delivered, with a length one above the limit. The reader has to give up
    // on the length alone, without waiting for the payload, and failed() tells this apart from a
    // frame that is merely incomplete.
    unsigned char header[frameHeaderSize]{};
    uint32_t length = maxPayloadLength + 1;
    std::memcpy(header, &length, 4);
    FrameReader reader;
    reader.append(header);
    EXPECT_FALSE(reader.next());
    EXPECT_TRUE(reader.failed());
}

TEST(SimConnectProtocol, ReceivedRecordsAreCheckedBeforeUse)
{
    // A name of 300 characters is cut to 255, which leaves room for the terminator.
    auto open = gf_makeOpenMessage(std::string(300, 'P'), 5, 4, 14, 0);
    auto read = gf_readSimConnectMessage(open.bytes());
    ASSERT_TRUE(read);
    EXPECT_EQ(std::strlen(read->as<SimConnectRecvOpen>().applicationName), 255u);

    double block[2] = {10.0, 0.01};
    auto data = gf_makeSimObjectDataMessage(102, 9, 405, gf_blockBytes(block));
    EXPECT_EQ(data.size(), simObjectDataOffset + 16);
    ASSERT_TRUE(gf_readSimConnectMessage(data.bytes()));
    // A record without a data block is still valid and reads back as an empty block.
    auto empty = gf_makeSimObjectDataMessage(102, 9, 405, {});
    auto readEmpty = gf_readSimConnectMessage(empty.bytes());
    ASSERT_TRUE(readEmpty);
    EXPECT_TRUE(gf_simObjectDataBlock(readEmpty->as<SimConnectRecvSimObjectData>()).empty());

    // A filename record whose text has no terminator comes out terminated.
    auto file = gf_makeFilenameMessage(206, "flight.fxml");
    std::vector<unsigned char> unterminated(file.bytes().begin(), file.bytes().end());
    // Fills the whole file name field that follows the event part. Reading has to put a terminator
    // in its last byte, hence 259 characters out of 260.
    std::memset(unterminated.data() + sizeof(SimConnectRecvEvent), 'x', 260);
    auto readFile = gf_readSimConnectMessage(unterminated);
    ASSERT_TRUE(readFile);
    EXPECT_EQ(std::strlen(readFile->as<SimConnectRecvEventFilename>().fileName), 259u);

    auto quit = gf_makeQuitMessage();
    std::vector<unsigned char> wrongSize(quit.bytes().begin(), quit.bytes().end());
    wrongSize.push_back(0);
    std::vector<unsigned char> unknownKind(quit.bytes().begin(), quit.bytes().end());
    // Byte 8 is the low byte of the record id, after the four-byte size and version.
    unknownKind[8] = 99;
    auto exception = gf_makeExceptionMessage(22, 5, 1);
    std::vector<unsigned char> shortException(exception.bytes().begin(), exception.bytes().end() - 4);
    uint32_t shortSize = static_cast<uint32_t>(shortException.size());
    // The size field is corrected to match the shortened record, so a check of size against length
    // passes and the record has to be refused for being too short for its kind.
    std::memcpy(shortException.data(), &shortSize, 4);
    for (const auto& bad : {wrongSize, unknownKind, shortException, std::vector<unsigned char>(5)})
        EXPECT_FALSE(gf_readSimConnectMessage(bad));
}

} // namespace
} // namespace apx::simproto

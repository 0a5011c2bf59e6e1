#include "platform/simconnect/simconnect_messages.h"

#include <algorithm>
#include <cstring>

namespace apx {

namespace {

template <size_t N>
void lf_copyText(char (&field)[N], std::string_view text)
{
    size_t n = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

template <typename Record>
SimConnectMessage lf_make(SimConnectRecvId id)
{
    return SimConnectMessage(sizeof(Record), id);
}

SimConnectMessage lf_makeObjectData(SimConnectRecvId id, uint32_t requestId, uint32_t objectId, uint32_t defineId,
                                    uint32_t entryNumber, uint32_t outOf, std::span<const unsigned char> block)
{
    size_t size = std::max(simObjectDataOffset + block.size(), sizeof(SimConnectRecvSimObjectData));
    SimConnectMessage message(static_cast<uint32_t>(size), id);
    message.recv()->size = static_cast<uint32_t>(simObjectDataOffset + block.size());
    auto& record = message.as<SimConnectRecvSimObjectData>();
    record.requestId = requestId;
    record.objectId = objectId;
    record.defineId = defineId;
    record.entryNumber = entryNumber;
    record.outOf = outOf;
    record.defineCount = 1;
    if (!block.empty())
        std::memcpy(message.buffer().data() + simObjectDataOffset, block.data(), block.size());
    return message;
}

// Smallest size of each kind, and whether records of the kind are always exactly that long.
struct KindSize {
    size_t minimum;
    bool exact;
};

std::optional<KindSize> lf_kindSize(uint32_t id)
{
    switch (id) {
    case SIMCONNECT_RECV_ID_EXCEPTION: return KindSize{sizeof(SimConnectRecvException), true};
    case SIMCONNECT_RECV_ID_OPEN: return KindSize{sizeof(SimConnectRecvOpen), true};
    case SIMCONNECT_RECV_ID_QUIT: return KindSize{sizeof(SimConnectRecvQuit), true};
    case SIMCONNECT_RECV_ID_EVENT: return KindSize{sizeof(SimConnectRecvEvent), true};
    case SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE: return KindSize{sizeof(SimConnectRecvEventObjectAddRemove), true};
    case SIMCONNECT_RECV_ID_EVENT_FILENAME: return KindSize{sizeof(SimConnectRecvEventFilename), true};
    case SIMCONNECT_RECV_ID_EVENT_FRAME: return KindSize{sizeof(SimConnectRecvEventFrame), true};
    case SIMCONNECT_RECV_ID_SIMOBJECT_DATA:
    case SIMCONNECT_RECV_ID_SIMOBJECT_DATA_BYTYPE: return KindSize{simObjectDataOffset, false};
    case SIMCONNECT_RECV_ID_ASSIGNED_OBJECT_ID: return KindSize{sizeof(SimConnectRecvAssignedObjectId), true};
    default: return std::nullopt;
    }
}

} // namespace

std::span<const unsigned char> gf_simObjectDataBlock(const SimConnectRecvSimObjectData& message)
{
    const auto* base = reinterpret_cast<const unsigned char*>(&message);
    size_t length = message.size > simObjectDataOffset ? message.size - simObjectDataOffset : 0;
    return {base + simObjectDataOffset, length};
}

SimConnectMessage::SimConnectMessage(uint32_t size, SimConnectRecvId id)
    : storage_((std::max<size_t>(size, sizeof(SimConnectRecv)) + 7) / 8, 0)
{
    recv()->size = std::max<uint32_t>(size, sizeof(SimConnectRecv));
    recv()->version = simConnectProtocolVersion;
    recv()->id = id;
}

std::span<const unsigned char> SimConnectMessage::bytes() const
{
    return {reinterpret_cast<const unsigned char*>(storage_.data()), size()};
}

std::span<unsigned char> SimConnectMessage::buffer()
{
    return {reinterpret_cast<unsigned char*>(storage_.data()), storage_.size() * 8};
}

SimConnectMessage gf_makeOpenMessage(std::string_view applicationName, uint32_t versionMajor, uint32_t versionMinor,
                                     uint32_t buildMajor, uint32_t buildMinor)
{
    auto message = lf_make<SimConnectRecvOpen>(SIMCONNECT_RECV_ID_OPEN);
    auto& record = message.as<SimConnectRecvOpen>();
    lf_copyText(record.applicationName, applicationName);
    record.applicationVersionMajor = versionMajor;
    record.applicationVersionMinor = versionMinor;
    record.applicationBuildMajor = buildMajor;
    record.applicationBuildMinor = buildMinor;
    return message;
}

SimConnectMessage gf_makeQuitMessage()
{
    return lf_make<SimConnectRecvQuit>(SIMCONNECT_RECV_ID_QUIT);
}

SimConnectMessage gf_makeExceptionMessage(uint32_t exception, uint32_t packetId, uint32_t index)
{
    auto message = lf_make<SimConnectRecvException>(SIMCONNECT_RECV_ID_EXCEPTION);
    auto& record = message.as<SimConnectRecvException>();
    record.exception = exception;
    record.packetId = packetId;
    record.index = index;
    return message;
}

SimConnectMessage gf_makeEventMessage(uint32_t eventId, uint32_t data, uint32_t groupId)
{
    auto message = lf_make<SimConnectRecvEvent>(SIMCONNECT_RECV_ID_EVENT);
    auto& record = message.as<SimConnectRecvEvent>();
    record.groupId = groupId;
    record.eventId = eventId;
    record.data = data;
    return message;
}

SimConnectMessage gf_makeObjectAddRemoveMessage(uint32_t eventId, uint32_t objectId, uint32_t objectType)
{
    auto message = lf_make<SimConnectRecvEventObjectAddRemove>(SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE);
    auto& record = message.as<SimConnectRecvEventObjectAddRemove>();
    record.groupId = SIMCONNECT_UNUSED;
    record.eventId = eventId;
    record.data = objectId;
    record.objectType = objectType;
    return message;
}

SimConnectMessage gf_makeFilenameMessage(uint32_t eventId, std::string_view fileName)
{
    auto message = lf_make<SimConnectRecvEventFilename>(SIMCONNECT_RECV_ID_EVENT_FILENAME);
    auto& record = message.as<SimConnectRecvEventFilename>();
    record.groupId = SIMCONNECT_UNUSED;
    record.eventId = eventId;
    lf_copyText(record.fileName, fileName);
    return message;
}

SimConnectMessage gf_makeFrameMessage(uint32_t eventId, float frameRate, float simSpeed)
{
    auto message = lf_make<SimConnectRecvEventFrame>(SIMCONNECT_RECV_ID_EVENT_FRAME);
    auto& record = message.as<SimConnectRecvEventFrame>();
    record.groupId = SIMCONNECT_UNUSED;
    record.eventId = eventId;
    record.frameRate = frameRate;
    record.simSpeed = simSpeed;
    return message;
}

SimConnectMessage gf_makeSimObjectDataMessage(uint32_t requestId, uint32_t objectId, uint32_t defineId,
                                              std::span<const unsigned char> block)
{
    return lf_makeObjectData(SIMCONNECT_RECV_ID_SIMOBJECT_DATA, requestId, objectId, defineId, 0, 0, block);
}

SimConnectMessage gf_makeSimObjectDataByTypeMessage(uint32_t requestId, uint32_t objectId, uint32_t defineId,
                                                    uint32_t entryNumber, uint32_t outOf,
                                                    std::span<const unsigned char> block)
{
    return lf_makeObjectData(SIMCONNECT_RECV_ID_SIMOBJECT_DATA_BYTYPE, requestId, objectId, defineId, entryNumber,
                             outOf, block);
}

SimConnectMessage gf_makeAssignedObjectIdMessage(uint32_t requestId, uint32_t objectId)
{
    auto message = lf_make<SimConnectRecvAssignedObjectId>(SIMCONNECT_RECV_ID_ASSIGNED_OBJECT_ID);
    auto& record = message.as<SimConnectRecvAssignedObjectId>();
    record.requestId = requestId;
    record.objectId = objectId;
    return message;
}

std::optional<SimConnectMessage> gf_readSimConnectMessage(std::span<const unsigned char> bytes)
{
    if (bytes.size() < sizeof(SimConnectRecv))
        return std::nullopt;
    SimConnectRecv header;
    std::memcpy(&header, bytes.data(), sizeof header);
    auto kind = lf_kindSize(header.id);
    if (!kind || header.size != bytes.size() || bytes.size() < kind->minimum ||
        (kind->exact && bytes.size() != kind->minimum))
        return std::nullopt;
    // Object data may be shorter than the record type with its 8 placeholder bytes.
    SimConnectMessage message(static_cast<uint32_t>(std::max(bytes.size(), sizeof(SimConnectRecvSimObjectData))),
                              static_cast<SimConnectRecvId>(header.id));
    std::memcpy(message.buffer().data(), bytes.data(), bytes.size());
    if (header.id == SIMCONNECT_RECV_ID_OPEN) {
        auto& open = message.as<SimConnectRecvOpen>();
        open.applicationName[sizeof open.applicationName - 1] = '\0';
    } else if (header.id == SIMCONNECT_RECV_ID_EVENT_FILENAME) {
        auto& file = message.as<SimConnectRecvEventFilename>();
        file.fileName[sizeof file.fileName - 1] = '\0';
    }
    return message;
}

} // namespace apx

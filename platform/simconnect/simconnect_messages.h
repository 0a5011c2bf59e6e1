// Received records in aligned storage, the builders that make them (used by the stand-in and
// by tests that push messages into the recorder) and the check that a record read from the
// wire is whole and consistent before anyone looks at its fields.
#pragma once
#include "platform/simconnect/simconnect.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace apx {

inline constexpr uint32_t simConnectProtocolVersion = 1;

class SimConnectMessage {
public:
    SimConnectMessage() = default;
    // A zeroed record of the given size and kind; size at least sizeof(SimConnectRecv).
    SimConnectMessage(uint32_t size, SimConnectRecvId id);

    SimConnectRecv* recv() { return reinterpret_cast<SimConnectRecv*>(storage_.data()); }
    const SimConnectRecv* recv() const { return reinterpret_cast<const SimConnectRecv*>(storage_.data()); }
    template <typename Record>
    Record& as() { return *static_cast<Record*>(recv()); }
    template <typename Record>
    const Record& as() const { return *static_cast<const Record*>(recv()); }

    uint32_t size() const { return recv()->size; }
    uint32_t id() const { return recv()->id; }
    std::span<const unsigned char> bytes() const;
    // The whole storage, for filling in a record.
    std::span<unsigned char> buffer();

private:
    std::vector<uint64_t> storage_;
};

SimConnectMessage gf_makeOpenMessage(std::string_view applicationName, uint32_t versionMajor, uint32_t versionMinor,
                                     uint32_t buildMajor, uint32_t buildMinor);
SimConnectMessage gf_makeQuitMessage();
SimConnectMessage gf_makeExceptionMessage(uint32_t exception, uint32_t packetId, uint32_t index);
SimConnectMessage gf_makeEventMessage(uint32_t eventId, uint32_t data, uint32_t groupId = SIMCONNECT_UNUSED);
SimConnectMessage gf_makeObjectAddRemoveMessage(uint32_t eventId, uint32_t objectId,
                                                uint32_t objectType = SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT);
SimConnectMessage gf_makeFilenameMessage(uint32_t eventId, std::string_view fileName);
SimConnectMessage gf_makeFrameMessage(uint32_t eventId, float frameRate, float simSpeed);
SimConnectMessage gf_makeSimObjectDataMessage(uint32_t requestId, uint32_t objectId, uint32_t defineId,
                                              std::span<const unsigned char> block);
// entryNumber 1..outOf.
SimConnectMessage gf_makeSimObjectDataByTypeMessage(uint32_t requestId, uint32_t objectId, uint32_t defineId,
                                                    uint32_t entryNumber, uint32_t outOf,
                                                    std::span<const unsigned char> block);
SimConnectMessage gf_makeAssignedObjectIdMessage(uint32_t requestId, uint32_t objectId);

template <typename Block>
std::span<const unsigned char> gf_blockBytes(const Block& block)
{
    return {reinterpret_cast<const unsigned char*>(&block), sizeof(Block)};
}

// The record in the bytes when they are one whole record of a known kind whose size field
// matches; fixed texts are cut to their field. Empty for anything else.
std::optional<SimConnectMessage> gf_readSimConnectMessage(std::span<const unsigned char> bytes);

} // namespace apx

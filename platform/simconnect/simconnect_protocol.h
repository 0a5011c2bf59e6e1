// Our wire protocol between the client layer and the simulator stand-in, over one TCP
// connection. Each frame: u32 payload length | u16 kind | u16 flags | u32 packet id | payload,
// little endian. Client to simulator: one kind per call (SimConnectCall index + 1), numbered
// from 1 per connection. Simulator to client: a message frame carries one received record as
// it is laid out in simconnect.h; a refusal frame turns a client away (one client at a time).
#pragma once
#include "platform/simconnect/simconnect_calls.h"
#include "platform/simconnect/simconnect_messages.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace apx::simproto {

inline constexpr size_t frameHeaderSize = 12;
inline constexpr uint32_t maxPayloadLength = 1u << 20;

// Kinds of the frames the simulator sends.
inline constexpr uint16_t messageFrame = 1;
inline constexpr uint16_t refusalFrame = 2;

struct Frame {
    uint16_t kind = 0;
    uint16_t flags = 0;
    uint32_t packetId = 0;
    std::span<const unsigned char> payload;
};

uint16_t gf_callKind(const SimConnectCall& call);

// Appends one frame to the buffer.
void gf_appendCallFrame(std::vector<unsigned char>& out, const SimConnectCall& call, uint32_t packetId);
void gf_appendMessageFrame(std::vector<unsigned char>& out, const SimConnectMessage& message);
void gf_appendRefusalFrame(std::vector<unsigned char>& out);

// The call a client frame carries; empty when the kind is unknown or the payload is malformed.
std::optional<SimConnectCall> gf_decodeCall(const Frame& frame);

// Cuts a byte stream into frames. A length beyond the limit is a broken stream: failed()
// turns true and no further frame comes out.
class FrameReader {
public:
    void append(std::span<const unsigned char> bytes);
    // The next whole frame; its payload stays valid until the next append.
    std::optional<Frame> next();
    bool failed() const { return failed_; }

private:
    std::vector<unsigned char> buffer_;
    size_t start_ = 0;
    bool failed_ = false;
};

} // namespace apx::simproto

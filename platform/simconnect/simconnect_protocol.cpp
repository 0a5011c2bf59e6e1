#include "platform/simconnect/simconnect_protocol.h"

#include <bit>
#include <cstring>
#include <string>
#include <type_traits>

static_assert(std::endian::native == std::endian::little, "the wire format is the host's little-endian layout");

namespace apx::simproto {

namespace {

class Writer {
public:
    explicit Writer(std::vector<unsigned char>& out) : out_(out) {}

    template <typename T>
    void operator()(const T& value)
    {
        static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>);
        raw(&value, sizeof value);
    }
    void operator()(const bool& value) { (*this)(static_cast<uint8_t>(value ? 1 : 0)); }
    void operator()(const std::string& text, size_t) { lengthAndBytes(text.data(), text.size()); }
    void operator()(const std::vector<unsigned char>& bytes, size_t) { lengthAndBytes(bytes.data(), bytes.size()); }
    void operator()(const SimConnectInitPosition& p)
    {
        for (double v : {p.latitude, p.longitude, p.altitude, p.pitch, p.bank, p.heading})
            (*this)(v);
        (*this)(p.onGround);
        (*this)(p.airspeed);
    }

private:
    void raw(const void* data, size_t n)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        out_.insert(out_.end(), bytes, bytes + n);
    }
    void lengthAndBytes(const void* data, size_t n)
    {
        (*this)(static_cast<uint32_t>(n));
        raw(data, n);
    }
    std::vector<unsigned char>& out_;
};

class Reader {
public:
    explicit Reader(std::span<const unsigned char> in) : in_(in) {}

    template <typename T>
    void operator()(T& value)
    {
        static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>);
        raw(&value, sizeof value);
    }
    void operator()(bool& value)
    {
        uint8_t b = 0;
        (*this)(b);
        ok_ = ok_ && b <= 1;
        value = b == 1;
    }
    void operator()(std::string& text, size_t limit) { lengthAndBytes(text, limit); }
    void operator()(std::vector<unsigned char>& bytes, size_t limit) { lengthAndBytes(bytes, limit); }
    void operator()(SimConnectInitPosition& p)
    {
        for (double* v : {&p.latitude, &p.longitude, &p.altitude, &p.pitch, &p.bank, &p.heading})
            (*this)(*v);
        (*this)(p.onGround);
        (*this)(p.airspeed);
    }

    // True when every field was read and nothing is left over.
    bool whole() const { return ok_ && pos_ == in_.size(); }

private:
    void raw(void* data, size_t n)
    {
        if (!ok_ || in_.size() - pos_ < n) {
            ok_ = false;
            std::memset(data, 0, n);
            return;
        }
        std::memcpy(data, in_.data() + pos_, n);
        pos_ += n;
    }
    template <typename Bytes>
    void lengthAndBytes(Bytes& bytes, size_t limit)
    {
        uint32_t n = 0;
        (*this)(n);
        if (!ok_ || n > limit || in_.size() - pos_ < n) {
            ok_ = false;
            return;
        }
        bytes.assign(in_.begin() + pos_, in_.begin() + pos_ + n);
        pos_ += n;
    }
    std::span<const unsigned char> in_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// Looks only at the lengths of texts and blocks.
class LimitChecker {
public:
    template <typename T>
    void operator()(const T&) {}
    void operator()(const std::string& text, size_t limit) { ok_ = ok_ && text.size() <= limit; }
    void operator()(const std::vector<unsigned char>& bytes, size_t limit) { ok_ = ok_ && bytes.size() <= limit; }
    bool ok() const { return ok_; }

private:
    bool ok_ = true;
};

// The fields of each call in wire order; Archive is a Writer (with const calls) or a Reader.
template <typename Archive, typename Call>
void lf_fields(Archive& ar, Call& c)
{
    using C = std::remove_const_t<Call>;
    if constexpr (std::is_same_v<C, OpenCall>) {
        ar(c.name, maxNameLength);
        ar(c.configIndex);
    } else if constexpr (std::is_same_v<C, CloseCall>) {
    } else if constexpr (std::is_same_v<C, AddToDataDefinitionCall>) {
        ar(c.defineId);
        ar(c.datumName, maxNameLength);
        ar(c.unitsName, maxNameLength);
        ar(c.datumType);
        ar(c.epsilon);
        ar(c.datumId);
    } else if constexpr (std::is_same_v<C, ClearDataDefinitionCall>) {
        ar(c.defineId);
    } else if constexpr (std::is_same_v<C, RequestDataOnSimObjectCall>) {
        ar(c.requestId);
        ar(c.defineId);
        ar(c.objectId);
        ar(c.period);
        ar(c.flags);
        ar(c.origin);
        ar(c.interval);
        ar(c.limit);
    } else if constexpr (std::is_same_v<C, RequestDataOnSimObjectTypeCall>) {
        ar(c.requestId);
        ar(c.defineId);
        ar(c.radiusMeters);
        ar(c.type);
    } else if constexpr (std::is_same_v<C, SetDataOnSimObjectCall>) {
        ar(c.defineId);
        ar(c.objectId);
        ar(c.flags);
        ar(c.arrayCount);
        ar(c.unitSize);
        ar(c.data, maxDataBlockLength);
    } else if constexpr (std::is_same_v<C, SubscribeToSystemEventCall> ||
                         std::is_same_v<C, MapClientEventToSimEventCall>) {
        ar(c.eventId);
        ar(c.name, maxNameLength);
    } else if constexpr (std::is_same_v<C, UnsubscribeFromSystemEventCall>) {
        ar(c.eventId);
    } else if constexpr (std::is_same_v<C, AddClientEventToNotificationGroupCall>) {
        ar(c.groupId);
        ar(c.eventId);
        ar(c.maskable);
    } else if constexpr (std::is_same_v<C, SetNotificationGroupPriorityCall>) {
        ar(c.groupId);
        ar(c.priority);
    } else if constexpr (std::is_same_v<C, TransmitClientEventCall>) {
        ar(c.objectId);
        ar(c.eventId);
        ar(c.data);
        ar(c.groupId);
        ar(c.flags);
    } else if constexpr (std::is_same_v<C, AICreateNonATCAircraftCall>) {
        ar(c.title, maxTitleLength);
        ar(c.tailNumber, maxNameLength);
        ar(c.initPosition);
        ar(c.requestId);
    } else if constexpr (std::is_same_v<C, AIReleaseControlCall> || std::is_same_v<C, AIRemoveObjectCall>) {
        ar(c.objectId);
        ar(c.requestId);
    } else if constexpr (std::is_same_v<C, AISetAircraftFlightPlanCall>) {
        ar(c.objectId);
        ar(c.path, maxPathLength);
        ar(c.requestId);
    } else {
        static_assert(sizeof(C) == 0, "a call without its wire fields");
    }
}

void lf_appendHeader(std::vector<unsigned char>& out, uint16_t kind, uint32_t packetId)
{
    Writer w(out);
    w(uint32_t{0});
    w(kind);
    w(uint16_t{0});
    w(packetId);
}

void lf_patchLength(std::vector<unsigned char>& out, size_t frameStart)
{
    auto length = static_cast<uint32_t>(out.size() - frameStart - frameHeaderSize);
    std::memcpy(out.data() + frameStart, &length, sizeof length);
}

template <size_t I = 0>
std::optional<SimConnectCall> lf_decodeAlternative(size_t index, std::span<const unsigned char> payload)
{
    if constexpr (I < std::variant_size_v<SimConnectCall>) {
        if (index != I)
            return lf_decodeAlternative<I + 1>(index, payload);
        std::variant_alternative_t<I, SimConnectCall> call;
        Reader r(payload);
        lf_fields(r, call);
        if (!r.whole())
            return std::nullopt;
        return SimConnectCall(std::move(call));
    } else {
        return std::nullopt;
    }
}

} // namespace

} // namespace apx::simproto

namespace apx {

bool gf_callWithinLimits(const SimConnectCall& call)
{
    simproto::LimitChecker checker;
    std::visit([&](const auto& c) { simproto::lf_fields(checker, c); }, call);
    return checker.ok();
}

} // namespace apx

namespace apx::simproto {

uint16_t gf_callKind(const SimConnectCall& call)
{
    return static_cast<uint16_t>(call.index() + 1);
}

void gf_appendCallFrame(std::vector<unsigned char>& out, const SimConnectCall& call, uint32_t packetId)
{
    size_t start = out.size();
    lf_appendHeader(out, gf_callKind(call), packetId);
    Writer w(out);
    std::visit([&](const auto& c) { lf_fields(w, c); }, call);
    lf_patchLength(out, start);
}

void gf_appendMessageFrame(std::vector<unsigned char>& out, const SimConnectMessage& message)
{
    size_t start = out.size();
    lf_appendHeader(out, messageFrame, 0);
    auto bytes = message.bytes();
    out.insert(out.end(), bytes.begin(), bytes.end());
    lf_patchLength(out, start);
}

void gf_appendRefusalFrame(std::vector<unsigned char>& out)
{
    size_t start = out.size();
    lf_appendHeader(out, refusalFrame, 0);
    lf_patchLength(out, start);
}

std::optional<SimConnectCall> gf_decodeCall(const Frame& frame)
{
    if (frame.kind == 0)
        return std::nullopt;
    return lf_decodeAlternative(frame.kind - 1u, frame.payload);
}

void FrameReader::append(std::span<const unsigned char> bytes)
{
    if (start_ > 0 && start_ * 2 >= buffer_.size()) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

std::optional<Frame> FrameReader::next()
{
    if (failed_ || buffer_.size() - start_ < frameHeaderSize)
        return std::nullopt;
    const unsigned char* p = buffer_.data() + start_;
    uint32_t length = 0;
    Frame frame;
    std::memcpy(&length, p, 4);
    std::memcpy(&frame.kind, p + 4, 2);
    std::memcpy(&frame.flags, p + 6, 2);
    std::memcpy(&frame.packetId, p + 8, 4);
    if (length > maxPayloadLength) {
        failed_ = true;
        return std::nullopt;
    }
    if (buffer_.size() - start_ - frameHeaderSize < length)
        return std::nullopt;
    frame.payload = {p + frameHeaderSize, length};
    start_ += frameHeaderSize + length;
    return frame;
}

} // namespace apx::simproto

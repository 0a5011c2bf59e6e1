// The simulator link's byte stream as the fuzz input: the first byte sets the size of the
// pieces recv would hand over, the rest is the stream, cut into frames as they complete.
#pragma once
#include "platform/simconnect/simconnect_protocol.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace apx::fuzz {

template <typename OnFrame>
void forEachFrame(const uint8_t* data, size_t size, OnFrame onFrame)
{
    if (size == 0)
        return;
    const size_t piece = 1 + data[0];
    std::span<const unsigned char> stream(data + 1, size - 1);
    simproto::FrameReader frames;
    while (!stream.empty() && !frames.failed()) {
        const size_t n = std::min(piece, stream.size());
        frames.append(stream.first(n));
        stream = stream.subspan(n);
        while (auto frame = frames.next())
            onFrame(*frame);
    }
}

} // namespace apx::fuzz

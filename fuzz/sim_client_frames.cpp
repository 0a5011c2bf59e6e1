// The program's side of the simulator link: the stream from the simulator cut into frames and
// each message frame's record read.
#include "fuzz/support/frame_stream.h"
#include "platform/simconnect/simconnect_messages.h"

using namespace apx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::forEachFrame(data, size, [](const simproto::Frame& frame) {
        if (frame.kind == simproto::messageFrame)
            static_cast<void>(gf_readSimConnectMessage(frame.payload));
    });
    return 0;
}

// The simulator stand-in's side of the link: the stream from the client cut into frames and each
// frame decoded as a call.
#include "fuzz/support/frame_stream.h"

using namespace apx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::forEachFrame(data, size, [](const simproto::Frame& frame) { static_cast<void>(simproto::gf_decodeCall(frame)); });
    return 0;
}

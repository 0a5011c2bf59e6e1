// A weather datagram through the weather reader, up to the QNH it publishes.
#include "fuzz/support/fuzz_files.h"
#include "traffic/weather_reader.h"

using namespace apx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    weatherReader.handleDatagram(fuzz::asText(data, size));
    return 0;
}

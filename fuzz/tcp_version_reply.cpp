// RealTraffic's version reply on the TCP link, read for the edition and its text.
#include "fuzz/support/fuzz_files.h"
#include "traffic/realtraffic_link.h"

#include <exception>
#include <string>

using namespace apx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        lf_readVersionReply(std::string(fuzz::asText(data, size)));
    } catch (const std::exception&) {
        // a reply that is no JSON object ends the link's start, which catches it
    }
    return 0;
}

// A traffic datagram through the reader's split and parse, as the traffic reader does it.
#include "traffic/traffic_line.h"

#include <exception>
#include <string_view>
#include <vector>

using namespace apx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view datagram(reinterpret_cast<const char*>(data), size);
    LineFilter filter;
    filter.referencePosition = {51.47, -0.45};
    filter.rangeNm = 40.0;
    filter.groundReference = 83.0;
    filter.parkAirport = LatLon{51.47, -0.45};
    filter.collectCallsigns = true;
    std::vector<std::string_view> fields;
    gf_splitTrafficFields(datagram, fields);
    try {
        gf_parseTrafficLine(fields, datagram, filter);
    } catch (const std::exception&) {
        // the reader logs these and goes on
    }
    return 0;
}

/*
 * Answers a scan request with success at once, leaving the folder list untouched.
 */
#include "liveries/livery_scan_services.h"

namespace apx {

bool gf_scanLiveries(bool, bool, bool, std::vector<std::string>&)
{
    return true;
}

} // namespace apx

// The active-entry test of the simulator's registration files (add-ons.cfg, simobjects.cfg,
// scenery.cfg), shared by the livery scan and the add-on airport scan.
#pragma once
#include <string_view>

namespace apx {

// Sets flag when the line holds "Active", "ACTIVE" or "active" and also "True", "TRUE" or
// "true"; never clears it.
void gf_testActiveTrue(bool& flag, std::string_view line);

} // namespace apx

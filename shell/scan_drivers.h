// The start-up's two scans: the livery scan (or the reload of its cache) every start, the
// add-on airport scan when SCAN_AIRPORTS is on. Each writes its banners, builds the folder list
// of a manual scan, runs the scan and switches its option off once it has run, unless an exit
// cut it short.
#pragma once
#include "core/parameter.h"

#include <array>
#include <string>
#include <vector>

namespace apx {

// scan: the value of SCAN_LIVERIES. UserErrorException 48 for a manual scan without lfolders.
void lf_runLiveryScan(bool scan);
// UserErrorException 49 for a manual scan without afolders, 42 for an afolder in the stock
// scenery.
void lf_runAirportScan();
// Appends the non-empty values in order; a value that contains the stock scenery path raises
// UserErrorException 42 naming its parameter.
void lf_collectAddonFolders(const std::array<StringParameter*, 10>& parameters, std::vector<std::string>& folders);

} // namespace apx

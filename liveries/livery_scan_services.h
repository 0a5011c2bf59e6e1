// What the livery catalogue offers the shell's start-up: the scan of the installed liveries (or
// the reload of the scanned-liveries cache) with the index build. The body here is the smallest
// that keeps the program consistent until the catalogue fills it.
#pragma once
#include <string>
#include <vector>

namespace apx {

// Scans the installed liveries (scan on) or reloads output/LiveriesScanned.xml, then builds the
// livery index; true whenever it raises nothing. folders: the user's extra folders of a manual
// scan.
bool gf_scanLiveries(bool scan, bool automatic, bool prioritize, std::vector<std::string>& folders);

} // namespace apx

// The titles a scan must skip: filled before the scan tasks start, only read while they run.
#pragma once
#include <string>
#include <vector>

namespace apx {

extern std::vector<std::string> dontUseTitles;

// Byte-for-byte equality with one of the don't-use titles.
bool gf_isDontUseTitle(const std::string& title);

} // namespace apx

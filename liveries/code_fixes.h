// The user's corrections of installed liveries, read once from input/fixes.xml: model
// codes to be read as other model codes, and airline codes that stand for private or
// government aircraft. Filled at start-up, only read afterwards.
#pragma once
#include <set>
#include <string>
#include <unordered_map>

namespace apx {

extern std::unordered_map<std::string, std::string> modelFixes; // wrong model code -> correct model code
extern std::set<std::string> pvtFixCodes;
extern std::set<std::string> govFixCodes;

// Reads input/fixes.xml. Needs the reference database; raises UserErrorException 3 when the file cannot be loaded.
void gf_readFixes();

} // namespace apx

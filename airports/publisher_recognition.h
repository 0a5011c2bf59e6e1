// Which scenery publisher made a BGL file, named from the file's path, and the look-up of an
// airport in a publisher's airport list of the reference database.
#pragma once
#include <cstdint>
#include <string>

namespace apx {

// "ORBX", the own name of the first publisher with a name in the path, or "unknown".
std::string gf_publisherFromFileName(const std::string& path);
// The text contains a match of the name read as a pattern, ignoring case; false for a name that
// is no valid pattern.
bool gf_containsPatternNoCase(const std::string& text, const std::string& name);
// The entry begins with the code; count gets the number from the entry's fifth character on
// (unchanged, with a warning, when there is none).
bool lf_matchThirdPartyEntry(const std::string& publisher, const std::string& code, int32_t& count,
                             const std::string& entry);

} // namespace apx

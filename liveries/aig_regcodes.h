// The AIG registration-code data (input/temp.xml, unpacked from AIG-regcodes.zip): liveries by
// title with their scrambled registration codes, the special ones, and the don't-use titles.
#pragma once
#include <filesystem>
#include <pugixml.hpp>

namespace apx {

// The livery elements of the document's first AIG-regcodes element, in document order; none
// when there is no such element.
pugi::xml_object_range<pugi::xml_named_node_iterator> gf_aigLiveries(const pugi::xml_document& document);

// The codes of installed titles into regcodeTitles and specialTitles, after the in-line codes;
// a summary (or what failed) goes to offlineRegcodeLines.
void gf_readAigRegcodes(const std::filesystem::path& path);

} // namespace apx

// TEMPORARY: stands in for the XML helpers until they land on main; removed then.
#pragma once
#include "core/errors.h"
#include "core/text_helpers.h"

#include <fmt/format.h>
#include <pugixml.hpp>
#include <set>
#include <string>

namespace apx {
namespace {
// A null node or a missing attribute gives "", not an error.
inline std::string gf_attributeAsString(pugi::xml_node node, const std::string& name)
{
    return node.attribute(name.c_str()).value();
}
// A missing attribute gives 0, which a caller cannot tell from a stored 0.
inline double gf_attributeAsDouble(pugi::xml_node node, const std::string& name)
{
    return node.attribute(name.c_str()).as_double();
}
// Reads only the first section of that name. Items are added to what the set already holds; the
// error is raised when the set is still empty at the end. That covers a missing section too, since
// pugixml's null nodes just end the loop.
inline void gf_readXmlSection(const pugi::xml_document& document, const std::string& section,
                              std::set<std::string>& set, const std::string& element, const std::string& attribute)
{
    for (pugi::xml_node node = document.child(section.c_str()).child(element.c_str()); node;
         node = node.next_sibling(element.c_str()))
        for (auto& item : gf_commaListToVector(node.attribute(attribute.c_str()).value()))
            set.insert(item);
    if (set.empty())
        throw UserErrorException(61, fmt::format("In an xml file section {} {} {} is empty ", section, element,
                                                 attribute));
}
} // namespace
} // namespace apx

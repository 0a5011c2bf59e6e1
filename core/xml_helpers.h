// Small helpers around pugixml shared by the program's XML files: attribute readers, the one
// guarded load, saving (atomic, with a log line) and reading one list-valued attribute of a
// data-file section.
#pragma once
#include <filesystem>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <string_view>

namespace apx {

// Empty when the node is empty or has no such attribute.
std::string gf_attributeAsString(const pugi::xml_node& node, const std::string& name);
// The leading decimal number of the value ("." as the point); 0 when missing or empty.
double gf_attributeAsDouble(const pugi::xml_node& node, const std::string& name);
// True when the value begins with 1, t, T, y or Y.
bool gf_attributeAsBool(const pugi::xml_node& node, const std::string& name);

// True for a regular file or nothing at all (the loader's "not found"): only these may be handed
// to pugixml, which asks a folder or device for an absurd buffer.
bool gf_mayLoadXmlFrom(const std::filesystem::path& path);
// pugixml's load of the file, or status_io_error without a load when the path names anything
// but a regular file or nothing.
pugi::xml_parse_result gf_loadXmlFile(pugi::xml_document& document, const std::filesystem::path& path);

// Replaces the file with pugixml's default output of the document (gf_replaceFile), so that a
// failed save leaves the old file as it was.
bool gf_writeXmlFile(const pugi::xml_document& document, const std::filesystem::path& path);
// The same, with the log line "\"path\" saved" or "could not save to \"path\"".
bool gf_saveXml(const pugi::xml_document& document, const std::filesystem::path& path);
// pugixml's default output of the document.
std::string gf_xmlText(const pugi::xml_document& document);
// Appends name="value" as the save of a document writes an attribute: the value up to its
// first NUL, with &, <, " and the control characters escaped.
void gf_appendXmlAttribute(std::string& text, std::string_view name, const std::string& value);
// gf_saveXml of a document's text made beforehand.
bool gf_saveXmlText(const std::string& text, const std::filesystem::path& path);

// Adds the comma-separated items of attribute of every element below the first top-level
// section; raises UserErrorException 61 when the set is empty afterwards.
void gf_readXmlSection(const pugi::xml_document& document, const std::string& section, std::set<std::string>& set,
                       const std::string& element, const std::string& attribute);

} // namespace apx

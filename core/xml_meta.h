// The meta block of the program's own XML data files: one top-level element "meta" with the
// entries author, version, date and copyright, written on save and checked on reading.
#pragma once
#include "core/parameter.h"

#include <pugixml.hpp>
#include <string>

namespace apx {

// The entries as the last read found them (empty at start); copyright holds the rights line.
extern StringParameter metaAuthor;
extern StringParameter metaDate;
extern StringParameter metaVersion;
extern StringParameter metaCopyright;

// Appends the block to a document or an element; true when all of it was added.
bool gf_writeMeta(pugi::xml_node node);
// True when author, date and version are present (their values are not compared); else the
// warning "meta data incorrect?".
bool gf_readMeta(const pugi::xml_document& document);

bool lf_appendMetaInfo(pugi::xml_node meta, const std::string& entry, const std::string& value);
bool lf_readMetaInfo(const pugi::xml_document& document, StringParameter& entry);
std::string lf_metaInfoXPath(const std::string& entry);

} // namespace apx

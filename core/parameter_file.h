// parameters.xml, the stored form of the settings: read once per start-up (a missing file is
// written with every default), brought up to date after a version change, and changed one
// setting at a time by the saves of core/parameter.h. One mutex serialises every
// load-modify-save of the file.
#pragma once
#include "core/parameter_registry.h"

#include <cstdint>
#include <pugixml.hpp>
#include <string>

namespace apx {

// /parameters/parameter[@name='KEY']
std::string gf_parameterXPath(const std::string& key);
// lfolder0..9 and afolder0..9: never stored empty.
bool gf_isFolderParameter(const std::string& key);

// Appends <parameter name="key" value="..."/> to the parent; true when element and both
// attributes were added.
bool gf_appendBoolParameter(pugi::xml_node parent, const std::string& key, bool value);
bool gf_appendIntParameter(pugi::xml_node parent, const std::string& key, int32_t value);
bool gf_appendStringParameter(pugi::xml_node parent, const std::string& key, const std::string& value);

// Reads the file (or writes one of defaults), runs the version update, sets the working range.
void gf_readParameters();
void gf_readParametersFile(const ParameterRegistry& registry);
void gf_updateParametersVersion();
// LATERAL_RANGE becomes the range limited to its bounds; the working range the range itself.
void gf_setLateralRange(int32_t rangeNm);

} // namespace apx

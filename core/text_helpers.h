// Small text functions: trimming, list splitting, case-blind comparison, number texts.
#pragma once
#include "core/geometry.h"

#include <cstdint>
#include <filesystem>
#include <list>
#include <string>
#include <string_view>
#include <vector>

namespace apx {

// Blank, tab, line feed and carriage return; nothing else counts as blank.
inline constexpr std::string_view blankSet = " \t\n\r";

std::string gf_trim(std::string_view text);
std::vector<std::string> gf_commaListToVector(const std::string& text);
std::vector<std::string> gf_semicolonListToVector(const std::string& text);
std::list<std::string> gf_commaListToList(const std::string& text);
// The text before the first colon; after gets the text behind it unless a second colon follows.
std::string gf_splitAtColon(std::string_view text, std::string& after);
void gf_removeBlanksAroundCommas(std::string& text);
// The text with its letters a..z made upper case; other bytes stay as they are.
std::string gf_upperAscii(std::string text);
// Compares the text, its letters a..z made upper case, with the word.
bool gf_equalsUpperCase(const std::string& word, std::string text);
std::string gf_pathTagText(std::string_view line);
std::string gf_floatToText(float value);
std::string gf_latLonToText(LatLon position);
uint32_t gf_countFilesInFolder(const std::filesystem::path& folder);

} // namespace apx

// Recognisers for the lines of aircraft configuration files: key lines such as
// "title = AI Boeing 737", [fltsim.N] headers, and the IVAO folder and title forms.
// Hand-written and linear, so that a line of any length is safe.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace apx {

// The keys of [fltsim.N] sections and of the [General] section.
inline constexpr std::string_view keyTitle = "title";
inline constexpr std::string_view keyAtcParkingCodes = "atc_parking_codes";
inline constexpr std::string_view keyAtcParkingTypes = "atc_parking_types";
inline constexpr std::string_view keyAtcId = "atc_id";
inline constexpr std::string_view keyModel = "model";
inline constexpr std::string_view keySim = "sim";
inline constexpr std::string_view keyTexture = "texture";
inline constexpr std::string_view keyAtcModel = "atc_model";

// A whole line "<blanks>key<blanks>=<blanks>value<blanks>", the key in any case. The value
// runs from its first to its last non-blank character and holds no line break; text after
// the value, such as a comment, belongs to it. On success the value is written.
bool lf_matchKey(std::string_view key, std::string_view line, std::string& value);

// A whole line "<blanks>[fltsim.<digits>]<blanks>" in any case; the digits, or empty.
std::string_view lf_matchFltsimHeader(std::string_view line);

// The <code> of a path text ending in \IVAO_MTL\IVAO_<code>\aircraft.cfg (any case,
// with backslashes or slashes; something must stand before it); empty when it does not.
std::string lf_matchIvaoModelPath(std::string_view path);

// The three word characters that follow the model code (in any case) and optional blanks
// at the start of an IVAO livery title, as written; empty when the title has no such start.
std::string lf_matchIvaoTitleAirline(std::string_view modelCode, std::string_view title);

} // namespace apx

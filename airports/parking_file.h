// The airport parking file <ICAO>.xml (archived, generated, learned and hand-made alike): a meta
// block, a parameters element and a parkpositions element, side by side without a root. The
// writer, the stand reader and the parameter readers.
#pragma once
#include "airports/stand_table.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <utility>
#include <vector>

namespace apx {

struct AirportParkingFile {
    std::string icao;
    std::string airportName;
    std::string bglPath;
    std::string publisher;
    int32_t trafficWeek = 0;
    int32_t qualityReal = -1;
    int32_t qualitySoft = -1;
    int32_t altitude = 0; // feet
    std::vector<Stand> stands;

    // withSettings: a learned file (the per-airport settings, changed stands with their options);
    // else a generated file (every stand in full, no options). True when the file was saved.
    bool save(const std::filesystem::path& path, bool withSettings) const;
};

// Appends the stands of the document's parkpositions element to the stand table; a repeated id
// raises UserErrorException 94 and leaves the stands before it in the table.
void lf_readParkPositions(const pugi::xml_document& document);
// One opt element as an option without sequence, learned false; none for a towing callsign
// ("TOW ...") when skipTowing is set.
std::optional<StandOption> lf_readOption(const pugi::xml_node& opt, bool skipTowing);
// The attributes airl and type, empty when absent.
std::pair<std::string, std::string> lf_readOptAirlineType(const pugi::xml_node& opt);

// A parameter element of the top-level parameters element; none when there is no such name.
std::optional<bool> lf_readBoolParameter(const pugi::xml_document& document, const std::string& name);
std::optional<int32_t> lf_readIntParameter(const pugi::xml_document& document, const std::string& name);
std::optional<std::string> lf_readStringParameter(const pugi::xml_document& document, const std::string& name);

} // namespace apx

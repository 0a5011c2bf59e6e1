// The rules of one [fltsim.N] section of an aircraft.cfg or sim.cfg file: one livery
// record for each valid airline code of its atc_parking_codes key.
#pragma once
#include "liveries/livery_data.h"

#include <cstdint>
#include <filesystem>
#include <list>
#include <string>
#include <vector>

namespace apx {

// lines: the header first, then the section's lines as written; trailing lines may be dropped.
// folder: the folder of the configuration file, which the section's names are relative to.
std::list<LiveryData> lf_procesFltSimSection(int32_t folderNumber, std::vector<std::string>& lines,
                                             const std::string& modelCode, const std::filesystem::path& cfgPath,
                                             const std::filesystem::path& folder);

void lf_addInvalidAirlineCode(const std::string& code, const std::filesystem::path& cfgPath, const std::string& header);

} // namespace apx

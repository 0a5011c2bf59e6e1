// The configuration files of IVAO model sets: the type comes from the folder
// IVAO_MTL\IVAO_<type>, the airline from the start of each livery's title.
#pragma once
#include "liveries/livery_data.h"

#include <cstdint>
#include <filesystem>
#include <list>
#include <string>
#include <vector>

namespace apx {

// The scan task of one IVAO configuration file; it gives the task's slot back on every way out.
std::list<LiveryData> lf_searchIvaoLiveriesinFile(int32_t folderNumber, const std::filesystem::path& path);
// The accepted model code of the file's folder name, or empty (and reported).
std::string lf_ivaoModelCode(const std::filesystem::path& path);
// One section's record; an empty airline when the section gives none.
LiveryData lf_procesIvaoSection(int32_t folderNumber, std::vector<std::string>& lines, const std::string& modelCode,
                                const std::filesystem::path& cfgPath, const std::filesystem::path& folder);

} // namespace apx

// Loading the park airport from its parking file and its learned file: the stands, the file's
// parameters, the per-airport settings of the learned file, its manual stands and learned uses
// (or, from a hand-made file, all stands), the quality factors, and the parking panel.
#pragma once
#include "airports/quality_factor.h"
#include "airports/stand_table.h"

#include <filesystem>
#include <pugixml.hpp>
#include <string>

namespace apx {

// Loads the park airport's file (local, or remote and fetched first) into the emptied stand
// table; "" on success, else the reason. Raises UserErrorException 65 for a file without
// altitude and lets 94 (a repeated stand id) and a download exception pass.
std::string gf_readApf(const std::string& path, ParkFileInfo& info, QualityFactors& factors);
// Applies the learned file; never throws.
void lf_readLearned(const std::string& learnedPath, ParkFileInfo& info);
// Merges a learned parkpos into the stand when the ids are equal; true when they were.
bool lf_mergeLearnedStand(const pugi::xml_node& parkpos, Stand& stand);
// Same day, soft flag, registration, airline and type, and a common half hour.
bool lf_sameOption(const StandOption& a, const StandOption& b);
// MAX_FIT limited to 0..47 and MAX_FIT_FL in hours.
void lf_setMaxFit(int32_t halfHours);
// EDDF.xml -> EDDF.0.xml
std::filesystem::path lf_learnedBackupPath(const std::filesystem::path& learnedPath);
// Copies the learned file to its .0 copy, overwriting an earlier copy; false when that failed.
bool lf_backupLearnedFile(const std::filesystem::path& learnedPath);

} // namespace apx

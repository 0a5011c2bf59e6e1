// Where the add-on airport scan looks in automatic mode: the active, non-stock areas of the
// simulator's scenery.cfg and the Path entries of its scenery_add-ons.xml; and the two tests that
// keep the scan out of the simulator's own scenery.
#pragma once
#include "airports/active_line.h"

#include <filesystem>
#include <string>
#include <vector>

namespace apx {

// The simulator's configuration file of this name in its ProgramData folder.
std::filesystem::path gf_simulatorConfigFile(const std::string& name);

// Appends the Local path of every active, non-stock area of scenery.cfg.
void lf_readSceneryCfg(std::vector<std::string>& folders);
// Appends the text of every one-line Path element of scenery_add-ons.xml.
void lf_readSceneryAddonsXml(std::vector<std::string>& folders);

// The text names one of the simulator's stock scenery folders.
bool lf_isStockSceneryLine(const std::string& text);
// The path, already mapped from its Windows text, lies in the stock scenery folder (a text
// test; both separators count alike).
bool lf_isInStockSceneryFolder(const std::string& path);

} // namespace apx

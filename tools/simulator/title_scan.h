// The aircraft titles a simulator tree offers: the title= lines of the [fltsim.N] sections
// of every aircraft.cfg and sim.cfg below it.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace apx::standin {

std::vector<std::string> gf_scanTitles(const std::filesystem::path& tree);

// The title= value of one line of a [fltsim.N] section, or empty.
std::string gf_titleOfLine(const std::string& line);

} // namespace apx::standin

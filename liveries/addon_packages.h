// Where the simulator's AI aircraft are installed, from its own registrations: the active
// packages of the user's add-ons.cfg with the SimObjects components of their add-on.xml, and
// the active entries of the machine's simobjects.cfg. Each appends folder texts to the scan's
// folder list, in file order.
#pragma once
#include <string>
#include <vector>

namespace apx {

void lf_readAddOnsCfg(std::vector<std::string>& folders);
void lf_readSimObjectsCfg(std::vector<std::string>& folders);
// The SimObjects components of the package's add-on.xml; a relative path is taken from the
// package's folder.
void lf_readAddOnXml(const std::string& packageFolder, std::vector<std::string>& folders);

// The trimmed text after the first "=" of a Path line.
void lf_pathValueOfLine(const std::string& line, std::vector<std::string>& paths);
// The folder of a simobjects.cfg Path line: as written, or below SIM_INSTALL_PATH for a
// SimObjects folder; nothing for the simulator's stock categories.
void lf_simObjectsPathOfLine(const std::string& line, std::vector<std::string>& folders);

} // namespace apx

// Flight plans of live AI aircraft: small AceXML .pln files in the folder orig_dest beside
// parameters.xml, named after the aircraft's object id. The folder lives for one run.
#pragma once
#include <cstdint>
#include <filesystem>

namespace apx {

struct LiveAircraft;

// Empty until the first run sets it.
extern std::filesystem::path flightPlanFolder;

// "<object id>.pln", relative.
std::filesystem::path gf_flightPlanFileName(uint32_t objectId);
// Writes the plan of the aircraft to a file directly in the flight-plan folder; false when it
// could not be written (or the path lies elsewhere).
bool gf_writeFlightPlan(const std::filesystem::path& path, const LiveAircraft& aircraft);

// gf_createFlightPlanFolder and gf_removeFlightPlanFolder are declared with the shell's services.

} // namespace apx

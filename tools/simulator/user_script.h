// How the stand-in moves the user aircraft: parked at its start, taxiing to and fro on a
// straight line, or flying a circle around its start.
#pragma once
#include "tools/simulator/sim_aircraft.h"

#include <string>

namespace apx::standin {

struct UserScript {
    enum class Kind { parked, taxi, fly } kind = Kind::parked;
    double latitude = 52.3086;
    double longitude = 4.7639;
    double headingDegrees = 180.0;
};

// "parked", "taxi" or "fly"; false for another text.
bool gf_parseScriptKind(const std::string& text, UserScript::Kind& kind);

// Places the user at the script's point at time t (seconds since the script began).
void gf_placeUser(const UserScript& script, double t, double groundElevation, SimAircraft& user);

} // namespace apx::standin

// The park airport EGLL loaded from a parking file as the park step loads it, and the stand
// table emptied again for the next input.
#pragma once
#include <string>

namespace apx::fuzz {

// path: a local parking file ("airports/...") or a path on the download server.
void loadParkAirport(const std::string& path);

} // namespace apx::fuzz

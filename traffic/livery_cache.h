// The livery chosen for each live aircraft, kept by its identifier for the rest of the run so
// that an aircraft that comes back keeps its looks, unless the simulator has since refused to
// create that livery. Worker thread; the exit and the daily clearing empty it.
#pragma once
#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace apx {

// Identifier of a live aircraft to its livery title (a view of the livery catalogue's text).
extern std::unordered_map<uint32_t, std::string_view> liveryCache;

} // namespace apx

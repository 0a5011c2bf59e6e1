/*
 * Gives a live aircraft its livery title from the first source that has one: the title it already
 * carries, the cached title for its hexId unless that was rejected, or the matcher, whose result
 * is then cached.
 */
#include "traffic/livery_cache.h"

#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "liveries/matching_outcomes.h"
#include "traffic/live_aircraft.h"

#include <fmt/format.h>

namespace apx {

std::unordered_map<uint32_t, std::string_view> liveryCache(8);

bool LiveAircraft::findLivery(const std::function<void(Aircraft&)>& matchLiveLivery)
{
    if (!liveryTitle.empty())
        return true;
    if (const auto cached = liveryCache.find(hexId); cached != liveryCache.end()) {
        if (!gf_isRejectedTitle(cached->second)) {
            liveryTitle = cached->second;
            // The matcher sets this flag with a title; a cached title must carry it too.
            fsltl = liveryTitle.find("FSLTL_") != std::string_view::npos;
            if (LOG.value && !keptHeading)
                gf_logLine(fmt::format("          {} =c= {}", nameRegRouteTypeText(), liveryTitle));
            return true;
        }
        // Erased before matching, so that no rejected title remains if the matcher finds nothing.
        liveryCache.erase(cached);
    }
    matchLiveLivery(*this);
    // A miss is not cached, so the next call asks the matcher again.
    if (liveryTitle.empty())
        return false;
    liveryCache.insert_or_assign(hexId, liveryTitle);
    return true;
}

} // namespace apx

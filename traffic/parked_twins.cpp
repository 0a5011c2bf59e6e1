/*
 * Requests the removal of aircraft that duplicate a live one or occupy a stand that is needed.
 * gf_checkNextParkedTwin takes identifiers from g_parkedTwinChecks and tests the parked aircraft
 * with lf_isParkedTwinOfLive, while removeParkedTwin makes a narrower test by key and
 * registration. Another function clears the reserved stand, and another withdraws the parked
 * aircraft, including those whose create is still queued. Records are erased here only for
 * cancelled creates; the rest goes through requestRemoval or a flag.
 */
#include "traffic/parked_twins.h"

#include "airports/stand_choice.h"
#include "airports/stand_search.h"
#include "airports/stand_table.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/time.h"
#include "shell/shell_state.h"
#include "traffic/queued_creates.h"
#include "traffic/stand_label.h"
#include "traffic/traffic_services.h"

#include <algorithm>
#include <fmt/format.h>

namespace apx {

namespace {

const char* lf_groundText(bool onGround)
{
    return onGround ? "on ground" : "airborne";
}

bool lf_isEitherCallsign(const std::string& text, const AiAircraft& parked)
{
    return text == parked.callsign || text == parked.secondCallsign;
}

void lf_logWhenOn(const std::string& text)
{
    if (LOG.value)
        gf_logLine(text);
}

} // namespace

// The tests go from identifier to registration to callsign, and the first that holds decides which
// log line is written.
bool lf_isParkedTwinOfLive(const LiveAircraft& live, const std::string& keyBase, bool onGround,
                           const AiAircraft& parked)
{
    if (parked.objectState != ObjectState::InSimulator)
        return false;
    const std::string stand = gf_standLabel(parked.standNumber);
    if (parked.representsLive && static_cast<uint32_t>(parked.representedHexId) == live.hexId) {
        lf_logWhenOn(fmt::format("{:8}: {:8} removed, new {} {} has same hexid", stand, parked.callsignKey,
                                 lf_groundText(onGround), live.callsignKey));
        return true;
    }
    // Without the check for empty, two aircraft with no known registration would pass for twins.
    if (!live.registration.empty() && live.registration == parked.registration) {
        lf_logWhenOn(fmt::format("{:8}: {:8} {} removed, new {} {} has same regcode {}", stand, parked.callsignKey,
                                 parked.registration, lf_groundText(onGround), live.callsignKey, live.registration));
        return true;
    }
    // A key ending in '_' is a ghost's, so its base is compared too: KLM12_ gives the keyBase
    // KLM12, which matches a parked aircraft with that callsign or second callsign. The live
    // second callsign must not be empty, since an empty one would match a parked aircraft that has
    // none either.
    const bool ghost = !live.callsignKey.empty() && live.callsignKey.back() == '_';
    const bool callsignTwin = lf_isEitherCallsign(live.callsignKey, parked) ||
                              (!live.secondCallsign.empty() && lf_isEitherCallsign(live.secondCallsign, parked)) ||
                              (ghost && lf_isEitherCallsign(keyBase, parked));
    if (!callsignTwin)
        return false;
    // The log says "same" only if the live key equals the parked aircraft's first callsign; a
    // match through a second callsign or a ghost's base reads "coupled".
    lf_logWhenOn(fmt::format("{:8}: {:8} \"{} {}\" removed, new {} {} \"{} {}\" has {} callsign {}", stand,
                             parked.callsignKey, parked.callsign, parked.secondCallsign, lf_groundText(onGround),
                             live.callsignKey, live.callsign, live.secondCallsign,
                             live.callsignKey == parked.callsign ? "same" : "coupled", gf_trafficTimeText()));
    return true;
}

// Handles one identifier per call, and drops it from the queue even if its aircraft is no longer
// in the list.
void gf_checkNextParkedTwin()
{
    if (g_parkedTwinChecks.empty())
        return;
    const uint32_t identifier = g_parkedTwinChecks.front();
    g_parkedTwinChecks.pop_front();
    const auto live = std::find_if(g_liveAircraft.begin(), g_liveAircraft.end(),
                                   [&](const LiveAircraft& a) { return a.hexId == identifier; });
    if (live == g_liveAircraft.end())
        return;
    // The search runs once per aircraft, guarded by lineFlag, and comes before the comparison that
    // reads secondCallsign.
    if (live->lineFlag == 0) {
        lf_searchForCoupledCsAroundThisTime(g_weekTimeNow, *live);
        live->lineFlag = 1;
    }
    // An empty key has no last character to cut, and as an empty text it could match an empty
    // second callsign of a parked aircraft.
    if (live->callsignKey.empty())
        return;
    const std::string keyBase = live->callsignKey.substr(0, live->callsignKey.size() - 1);
    const auto twin = std::find_if(g_parkedAircraft.begin(), g_parkedAircraft.end(), [&](const AiAircraft& parked) {
        return lf_isParkedTwinOfLive(*live, keyBase, live->onGround, parked);
    });
    if (twin != g_parkedAircraft.end())
        twin->requestRemoval();
}

void LiveAircraft::removeParkedTwin()
{
    if (!onGround || objectState != ObjectState::InSimulator)
        return;
    // The parked record's key has a trailing '*': live KLM12 looks for KLM12*.
    const std::string parkedKey = callsignKey + "*";
    const auto twin = std::find_if(g_parkedAircraft.begin(), g_parkedAircraft.end(), [&](const AiAircraft& parked) {
        const bool same =
            parked.callsignKey == parkedKey || (!registration.empty() && parked.registration == registration);
        return same && parked.objectState == ObjectState::InSimulator;
    });
    if (twin != g_parkedAircraft.end())
        twin->requestRemoval();
}

void gf_freeReservedStand()
{
    const auto stand = gf_findStand(parkAirport.reservedStand);
    // An id that names no stand frees nothing: number 0 belongs to every aircraft without a stand.
    if (stand == parkAirport.stands.end())
        return;
    const uint32_t number = stand->number;
    // A parked aircraft on the stand is taken first, and the live ones are searched only if there
    // is none, so a call requests at most one removal. A live aircraft counts only once it is at
    // the stand, not while it is still on its way there.
    const auto parked = std::find_if(g_parkedAircraft.begin(), g_parkedAircraft.end(), [&](const AiAircraft& a) {
        return a.standNumber == number && a.objectState == ObjectState::InSimulator;
    });
    if (parked != g_parkedAircraft.end()) {
        parked->requestRemoval();
        return;
    }
    const auto live = std::find_if(g_liveAircraft.begin(), g_liveAircraft.end(), [&](const LiveAircraft& a) {
        return a.movementState == MovementState::AtStand && a.objectState == ObjectState::InSimulator &&
               a.standNumber == number;
    });
    if (live != g_liveAircraft.end())
        live->requestRemoval();
}

void gf_removeStaticParked()
{
    for (AiAircraft& parked : g_parkedAircraft) {
        // A create that is no longer in the queue cannot be cancelled, so its record is flagged
        // instead of being erased.
        if (parked.objectState == ObjectState::InSimulator)
            parked.requestRemoval();
        else if (parked.objectState == ObjectState::CreateRequested && !gf_cancelQueuedStaticCreate(parked.callsignKey))
            parked.removeWhenCreated = true;
    }
    // This has to wait until the loop is over, because erasing moves records within the vector
    // being walked.
    gf_eraseCancelledParked();
}

} // namespace apx

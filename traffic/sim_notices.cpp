/*
 * Notices are queued under simNoticeMutex and later applied in arrival order by
 * gf_processSimNotices, which changes the live and parked aircraft lists to match what the
 * simulator reported. Created objects go on to g_waitList, which is passed at the end of the same
 * call. A notice whose aircraft is no longer in the lists is mostly dropped without effect.
 */
#include "traffic/sim_notices.h"

#include "core/log.h"
#include "liveries/matching_outcomes.h"
#include "traffic/ai_reactions.h"
#include "traffic/aircraft_lookup.h"
#include "traffic/flight_plan.h"
#include "traffic/traffic_services.h"
#include "traffic/wait_list.h"

#include <filesystem>
#include <fmt/format.h>

namespace apx {

std::mutex simNoticeMutex;
std::vector<SimNotice> g_simNotices;

void gf_pushSimNotice(SimNotice notice)
{
    std::lock_guard lock(simNoticeMutex);
    g_simNotices.push_back(notice);
}

namespace {

constexpr double minStaticPitch = -0.017453292519943295; // -1 degree
constexpr double maxStaticPitch = 0.04363323129985824;   // 2.5 degrees
constexpr double fallbackStaticPitch = 0.012217304763960306; // 0.7 degrees

void lf_onLiveCreated(const SimNotice& notice)
{
    LiveAircraft* aircraft = gf_findByHexId(g_liveAircraft, notice.identifier);
    // The record may have gone since the create was sent; the notice then does not reach the wait
    // list either.
    if (aircraft == nullptr)
        return;
    // Bound or not, the aircraft waits; the end of the wait drops a record that no object took.
    liveAIAdded(*aircraft, notice);
    g_waitList.push_back(notice);
}

void lf_onObjectRemoved(const SimNotice& notice)
{
    if (LiveAircraft* aircraft = gf_findByObjectId(g_liveAircraft, notice.objectId)) {
        // The removal was expected here, so the record stays and is only prepared for a new
        // object. Its objectId becomes 0 because the old object no longer exists.
        if (aircraft->objectState == ObjectState::LiveryChange) {
            // Created again with the new flight's livery.
            aircraft->objectState = ObjectState::None;
            aircraft->recreate = true;
            aircraft->throttleIndex = 5;
            aircraft->flapsIndex = 4;
            aircraft->objectId = 0;
            return;
        }
        // The file name is built from the objectId, so the file has to go before the record is
        // erased. A file that is already missing is not an error for remove.
        if (aircraft->flightPlanSet)
            std::filesystem::remove(flightPlanFolder / gf_flightPlanFileName(aircraft->objectId));
        gf_eraseUnordered(g_liveAircraft, aircraft);
    } else if (AiAircraft* parked = gf_findByObjectId(g_parkedAircraft, notice.objectId)) {
        gf_eraseUnordered(g_parkedAircraft, parked);
    }
}

void lf_onGroundData(const SimNotice& notice)
{
    LiveAircraft* aircraft = gf_findByObjectId(g_liveAircraft, notice.objectId);
    if (aircraft == nullptr)
        return;
    // A ground report counts as a landing only if the aircraft was airborne and its
    // rotationCountdown is 1 or less; above 1 it is still treated as being on the ground.
    if (notice.identifier == 1 && !aircraft->onGround && aircraft->rotationCountdown <= 1)
        aircraft->onLanded();
    aircraft->heightAboveGround = notice.value2;
    // Tested after onLanded, so a change it makes to onGround counts at once. With a
    // staticCgHeight of 10.5 and a value1 of 400, the altitude becomes 410.5.
    if (aircraft->onGround || aircraft->rotationCountdown > 1)
        aircraft->altitude = aircraft->staticCgHeight + notice.value1;
}

void lf_onStaticCg(const SimNotice& notice)
{
    LiveAircraft* aircraft = gf_findByObjectId(g_liveAircraft, notice.objectId);
    if (aircraft == nullptr)
        return;
    // Both limits are accepted. A height of 0.4 or 40 is logged and the previous staticCgHeight
    // stays in use.
    if (notice.value1 >= 1.0 && notice.value1 <= 35.0)
        aircraft->staticCgHeight = notice.value1;
    else
        gf_logWarning(fmt::format("{}: static CG {:.1F}ft wrong?", aircraft->nameRegRouteTypeText(), notice.value1));
    // Written so that a pitch that is not a number is replaced too.
    const bool plausible = notice.value2 > minStaticPitch && notice.value2 <= maxStaticPitch;
    // A pitch of 3 degrees, about 0.052, exceeds the upper limit and is replaced by 0.7 degrees.
    aircraft->staticPitch = plausible ? notice.value2 : fallbackStaticPitch;
}

template <typename Record>
void lf_dropUncreatable(std::vector<Record>& list, uint32_t identifier)
{
    Record* record = gf_findByHexId(list, identifier);
    if (record == nullptr)
        return;
    // Has to come before the erase, which ends the life of the record it reads.
    gf_addUncreatableLivery(*record);
    gf_eraseUnordered(list, record);
}

void lf_onCreateFailed(const SimNotice& notice)
{
    // The hexid tells which list holds the record: 10000 is looked up among the parked aircraft,
    // 10001 among the live ones.
    if (notice.identifier > 10000)
        lf_dropUncreatable(g_liveAircraft, notice.identifier);
    else
        lf_dropUncreatable(g_parkedAircraft, notice.identifier);
}

void lf_applyNotice(const SimNotice& notice)
{
    switch (notice.kind) {
    case noticeLiveCreated:
        lf_onLiveCreated(notice);
        break;
    case noticeParkedCreated:
        g_waitList.push_back(notice);
        break;
    case noticeObjectRemoved:
        lf_onObjectRemoved(notice);
        break;
    case noticeGroundData:
        lf_onGroundData(notice);
        break;
    case noticeStaticCg:
        lf_onStaticCg(notice);
        break;
    case noticeCreateFailed:
        lf_onCreateFailed(notice);
        break;
    default:
        break;
    }
}

} // namespace

void gf_processSimNotices()
{
    // The lock is held through the whole pass, including gf_passWaitList, so nothing called from
    // here may use gf_pushSimNotice: the mutex is not recursive.
    std::lock_guard lock(simNoticeMutex);
    for (const SimNotice& notice : g_simNotices)
        lf_applyNotice(notice);
    g_simNotices.clear();
    gf_passWaitList();
}

} // namespace apx

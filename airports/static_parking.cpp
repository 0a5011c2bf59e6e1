/*
 * Fills the parking queue of the park airport. gf_computeStaticParking clears the lists and stand
 * flags of the last run, marks the reserved stands, works out the wanted count and lets
 * lf_placeParkedAircraft look for candidates. That runs lf_fitStands over growing offsets, first
 * as the real pass and, when still short and allowed, as the soft one. Progress is measured by the
 * taken flags of the stands, so these must be reset before a pass. The offsets reached stay in
 * staticFit, which the renewal reads to judge parked aircraft.
 */
#include "airports/static_parking.h"

#include "airports/parking_services.h"
#include "airports/static_renewal.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/random.h"
#include "core/text_helpers.h"
#include "shell/main_window.h"
#include "shell/option_commands.h"
#include "shell/shell_state.h"
#include "traffic/traffic_reader.h"
#include "traffic/traffic_services.h"
#include "traffic/user_aircraft.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace apx {

StaticFit staticFit;

namespace {

// No stands give 0 instead of a division by zero; 7 of 30 stands give 23.33, so 23.
int32_t lf_roundedPercent(int32_t part, size_t whole)
{
    return whole == 0 ? 0 : static_cast<int32_t>(std::lround(part * 100.0 / static_cast<double>(whole)));
}

int32_t lf_countTakenStands()
{
    return static_cast<int32_t>(std::count_if(parkAirport.stands.begin(), parkAirport.stands.end(),
                                              [](const Stand& stand) { return stand.taken; }));
}

// Offsets are half-hour steps counted from 0, so a limit of 3 covers four of them: 3 * 0.5 + 0.5 =
// 2 hours.
std::string lf_maxFitHoursText()
{
    return gf_floatToText(static_cast<float>(MAX_FIT.value * 0.5 + 0.5));
}

// Gives the hours up to the end of the slot: 0.5 for slot 0, 24 for slot 47.
std::string lf_slotHoursText(int32_t slot)
{
    return gf_floatToText(static_cast<float>(slot * 0.5 + 0.5));
}

void lf_showSoftMark(bool on)
{
    staticFit.softMark = on;
    mainWindow.staticRenewalShown = on;
    mainWindow.invalidate(parkingBand);
}

void lf_logPassResult(WeekTime weekTime, bool soft, int32_t found, int32_t offset)
{
    const std::string dayText = WEEK.value ? ", week" : fmt::format(", day {}", weekDay(weekTime));
    const int32_t slot = static_cast<int32_t>(weekSlot(weekTime));
    const std::string hourText =
        fmt::format(", hh:{} or {} hrs fit: {} hour", slot, lf_slotHoursText(slot), lf_slotHoursText(offset));
    gf_logLine(fmt::format("{} {} position{} found, Max fit={} hours{}{}", found, soft ? "soft" : "real",
                           found > 1 ? "s" : "", lf_maxFitHoursText(), dayText, hourText));
}

// After a successful pass: the surplus of its last offset is cut, the rest joins the total, and
// the total is cut back to what is still wanted.
void lf_keepWanted(int32_t wanted, int32_t placed, std::vector<StandCandidate>& offsetList,
                   std::vector<StandCandidate>& total)
{
    const auto surplus = [&] { return static_cast<int32_t>(total.size()) + placed - wanted; };
    if (surplus() > 0 && !offsetList.empty())
        lf_shuffleAndDrop(surplus(), offsetList);
    total.insert(total.end(), offsetList.begin(), offsetList.end());
    offsetList.clear();
    // The surplus is taken once and counted down. With wanted 10, placed 2 and 11 candidates, 3
    // are popped; candidates were appended offset by offset, so those of the last pass's widest
    // offset go first.
    for (int32_t e = surplus(); e > 0 && !total.empty(); --e)
        total.pop_back();
}

} // namespace

void gf_sortParkingQueue(bool ascending)
{
    // Ascending puts the poorest fit at the back, where pop_back cuts it; descending puts the best
    // fit there, where the creation takes its next item.
    std::stable_sort(parkAirport.parkingQueue.begin(), parkAirport.parkingQueue.end(),
                     [ascending](const ParkingItem& a, const ParkingItem& b) {
                         return ascending ? a.offset < b.offset : a.offset > b.offset;
                     });
}

int32_t gf_wantedParkedCount()
{
    const int32_t percent = CUSTOM_PARKING_PERCENTAGE.value >= 0 ? CUSTOM_PARKING_PERCENTAGE.value : parking_percentage.value;
    const size_t stands = parkAirport.stands.size();
    int32_t count = 0;
    // Rounding could leave a tiny airport empty: 2 stands at 20 % would give 0.4, so 0, but get 1
    // here. A single stand is filled whatever the percentage.
    if (stands == 1 || (stands <= 3 && percent < 50))
        count = 1;
    else
        count = static_cast<int32_t>(std::lround(static_cast<double>(stands) * percent / 100.0));
    int32_t shownPercent = percent;
    // -1 means no cap. A cap can only lower the count, and the shown percentage is then worked
    // back from it: 40 stands at 50 % give 20, and a cap of 10 makes that 10 and 25 %.
    if (CUSTOM_MAX_PARK.value != -1) {
        count = std::min(CUSTOM_MAX_PARK.value.load(), count);
        shownPercent = lf_roundedPercent(count, stands);
    }
    mainWindow.maxPark = count;
    mainWindow.maxParkPercent = shownPercent;
    mainWindow.invalidate(parkingBand);
    return count;
}

WeekTime lf_logWeekTime()
{
    // Read once, so that the logged time is the one the caller goes on to compute with.
    const WeekTime now = g_weekTimeNow;
    const auto day = static_cast<int32_t>(weekDay(now));
    gf_logLine("");
    gf_logLine(fmt::format("{} (utc) It is day {} ({}), {} hours", gf_trafficTimeText(), day, gf_dayName(day),
                           lf_slotHoursText(static_cast<int32_t>(weekSlot(now)))));
    return now;
}

void lf_markReservedStands()
{
    const std::string& reserved = parkAirport.reservedStand;
    if (!reserved.empty())
        if (const auto stand = gf_findStand(reserved); stand != parkAirport.stands.end())
            stand->reserved = true;
    const std::string user = gf_getUserStand({g_userAircraft.latitude, g_userAircraft.longitude});
    if (!user.empty() && user != reserved)
        if (const auto stand = gf_findStand(user); stand != parkAirport.stands.end())
            stand->reserved = true;
}

// Widens the offset step by step, so that stands with the closest fit are taken before those
// further off. MAX_FIT itself is still tried: a value of 3 allows four searches, at 0, 1, 2 and 3.
bool lf_fitStands(WeekTime weekTime, bool soft, int32_t wanted, std::vector<StandCandidate>& offsetList,
                  std::vector<StandCandidate>& total)
{
    const int32_t before = lf_countTakenStands();
    bool success = false;
    int32_t offset = 0;
    for (;; ++offset) {
        lf_searchStands(weekTime, soft, offset, offsetList, total);
        // Stands marked taken before this pass count too: with wanted 10 and 4 stands already
        // taken, 6 more end the pass. The results of this offset then stay in offsetList for the
        // caller to merge.
        if (lf_countTakenStands() >= wanted) {
            success = true;
            break;
        }
        total.insert(total.end(), offsetList.begin(), offsetList.end());
        offsetList.clear();
        if (offset >= MAX_FIT.value)
            break;
    }
    const int32_t found = lf_countTakenStands() - before;
    if (soft) {
        staticFit.soft = offset;
    } else {
        // The real pass wipes the soft offset, so it has to run before the soft one, or the soft
        // result would be lost to the renewal.
        staticFit.real = offset;
        staticFit.soft = -1;
    }
    if (found > 0)
        lf_logPassResult(weekTime, soft, found, offset);
    lf_showSoftMark(soft && found > 0);
    return success;
}

void lf_shuffleAndDrop(int32_t count, std::vector<StandCandidate>& offsetList)
{
    if (RANDOM.value)
        std::shuffle(offsetList.begin(), offsetList.end(), gf_randomEngine());
    for (; count > 0 && !offsetList.empty(); --count)
        offsetList.pop_back();
}

void lf_placeParkedAircraft(WeekTime weekTime, int32_t wanted, int32_t placed)
{
    std::vector<StandCandidate> offsetList;
    std::vector<StandCandidate> total;
    // A pass that falls short has already moved its finds into total, so they are queued all the
    // same; only a successful pass needs lf_keepWanted.
    if (lf_fitStands(weekTime, false, wanted, offsetList, total))
        lf_keepWanted(wanted, placed, offsetList, total);
    const bool softAllowed = PARK_SOFT.value || PARK_FAKE.value;
    if (static_cast<int32_t>(total.size()) + placed < wanted && softAllowed &&
        lf_fitStands(weekTime, true, wanted, offsetList, total))
        lf_keepWanted(wanted, placed, offsetList, total);
    for (StandCandidate& candidate : total)
        parkAirport.parkingQueue.push_back({0, candidate.offset, std::move(candidate.airline), std::move(candidate.type),
                                            candidate.standNumber, std::move(candidate.callsign),
                                            std::move(candidate.secondCallsign), std::move(candidate.registration), false,
                                            candidate.nextSlotToo});
}

void gf_resetStandSearchMaps()
{
    standSearchLiveCallsigns.clear();
    standSearchLiveCallsigns = gf_takeCallsignsSeen();
}

void gf_computeStaticParking()
{
    const WeekTime weekTime = lf_logWeekTime();
    mainWindow.showStatus("Making changes to airport parking parameters is disabled while static parking takes place ...",
                          false);
    std::vector<ParkingItem>& queue = parkAirport.parkingQueue;
    queue.clear();
    g_parkedLiveList.clear();
    g_parkedLiveList.reserve(64);
    staticStayers.clear();
    staticStayers.reserve(256);
    mainWindow.staticAverageFit = -1.0f;
    mainWindow.liveAverageFit = -1.0f;
    lf_showSoftMark(false);
    gf_resetStandSearchMaps();
    // Flags left over from the last run would count towards the wanted number in lf_fitStands. The
    // reserved marks are set after this loop, since it clears them as well.
    for (Stand& stand : parkAirport.stands)
        stand.taken = stand.reserved = stand.blocked = false;
    lf_markReservedStands();
    const int32_t wanted = gf_wantedParkedCount();
    const auto placed = static_cast<int32_t>(queue.size());
    if (wanted - placed > 0)
        lf_placeParkedAircraft(weekTime, wanted, placed);
    gf_sortParkingQueue(true);
    while (static_cast<int32_t>(queue.size()) > wanted)
        queue.pop_back();
    const auto found = static_cast<int32_t>(queue.size());
    // With nothing to create the controls are opened again at once; otherwise they are disabled
    // below, when the queue is ready.
    if (found == 0) {
        gf_logLine("no parking positions found");
        gf_enableParkingControls();
        return;
    }
    gf_logLine(fmt::format("{} positions ({}% vs wanted {}%, with Max fit={} hours)", found,
                           lf_roundedPercent(found, parkAirport.stands.size()), parking_percentage.value,
                           lf_maxFitHoursText()));
    gf_logLine("");
    gf_sortParkingQueue(false);
    gf_disableParkingControls();
}

} // namespace apx

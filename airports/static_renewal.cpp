/*
 * Brings the parked aircraft in line with the current week time without replacing them all.
 * gf_renewStaticParking resets the stands, has new items queued, then holds the parked aircraft
 * against that queue: one that stays becomes a stayer and takes a rival item out of the queue, one
 * that goes is listed as a removal. Stayers due for their next flight then become a removal plus a
 * new item. The cut to the wanted count follows, and the removals are requested last. Queue,
 * stayers and removals are emptied at the start and carry the decisions from step to step.
 */
#include "airports/static_renewal.h"

#include "airports/stand_search.h"
#include "airports/stand_use.h"
#include "airports/static_parking.h"
#include "core/dbase_lookups.h"
#include "core/geometry.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "shell/main_window.h"
#include "shell/option_commands.h"
#include "traffic/traffic_limits.h"
#include "traffic/traffic_services.h"

#include <algorithm>
#include <fmt/format.h>

namespace apx {

std::vector<ParkedStayer> staticStayers;
std::vector<std::pair<std::string, uint32_t>> staticRemovals;

namespace {

// A day has 48 half-hour slots, 0 to 47.
constexpr int32_t lastSlot = 47;

void lf_addStayer(const AiAircraft& parked)
{
    staticStayers.push_back({parked.callsignKey, parked.callsign, parked.secondCallsign, parked.registration,
                             parked.airline, parked.type, parked.parkedSince, parked.standNumber, false});
}

void lf_addRemoval(const std::string& callsignKey, uint32_t standNumber)
{
    staticRemovals.emplace_back(callsignKey, standNumber);
}

void lf_addRemoval(const AiAircraft& parked)
{
    lf_addRemoval(parked.callsignKey, parked.standNumber);
}

// Parked aircraft may have no second callsign, so an empty one is never looked up.
bool lf_isLive(const std::string& callsign)
{
    return !callsign.empty() && standSearchLiveCallsigns.contains(callsign);
}

std::vector<ParkingItem>::iterator lf_firstQueuedAt(uint32_t standNumber)
{
    std::vector<ParkingItem>& queue = parkAirport.parkingQueue;
    return std::find_if(queue.begin(), queue.end(),
                        [&](const ParkingItem& item) { return item.standNumber == standNumber; });
}

// The parked aircraft stays, giving up the queued item, unless it was parked before the item's
// use began; then it goes and the item stays.
void lf_stayOrMakeRoom(const AiAircraft& parked, std::vector<ParkingItem>::iterator item, WeekTime weekTime)
{
    // At slot 20 an item with offset 3 began its use at slot 17: an aircraft parked since slot 15
    // goes, one parked since slot 17 or later stays.
    if (lf_weekTimeBefore(parked.parkedSince, gf_weekTimeMinus(weekTime, item->offset))) {
        lf_addRemoval(parked);
        return;
    }
    lf_addStayer(parked);
    // This makes the caller's iterators into the queue invalid, so callers must not use them after
    // the call.
    parkAirport.parkingQueue.erase(item);
}

bool lf_resolveNeighbourConflict(const AiAircraft& parked, uint32_t number, double halfSpan, WeekTime weekTime)
{
    const Stand* neighbour = gf_standByNumber(number);
    if (neighbour == nullptr)
        return false;
    std::vector<ParkingItem>& queue = parkAirport.parkingQueue;
    const double distance = gf_distanceNm(parked.standPosition, neighbour->position);
    const auto item = std::find_if(queue.begin(), queue.end(), [&](const ParkingItem& queued) {
        return queued.standNumber == number && distance < halfSpan + gf_halfWingspanNm(queued.type);
    });
    if (item == queue.end())
        return false;
    lf_stayOrMakeRoom(parked, item, weekTime);
    return true;
}

// The sequence, type and day tests come first, so testRange can write to remaining only for
// options that match the aircraft. Options with sequence 0 are left out, while negative ones still
// count here, unlike in lf_checkTurnaround.
bool lf_learnedUseCovers(const Stand& stand, const AiAircraft& parked, int32_t day, int32_t start, int32_t offset,
                         int32_t& remaining)
{
    return std::any_of(stand.options.begin(), stand.options.end(), [&](const StandOption& option) {
        return option.sequence != 0 && gf_sameAirlineAndType(option, parked) && option.day == day &&
               testRange(option, start, offset, remaining);
    });
}

// The stand's learned use still holds the parked aircraft within the fit window, which may
// reach back into the day before.
bool lf_stillInUse(const Stand& stand, const AiAircraft& parked, WeekTime weekTime)
{
    // The wider of the two last passes sets the window, limited to one day. When no pass runs in
    // this renewal, the offsets of an earlier one still apply.
    const int32_t fit = std::min(std::max(staticFit.real, staticFit.soft), lastSlot);
    const auto day = static_cast<int32_t>(weekDay(weekTime));
    int32_t remaining = -1;
    if (lf_learnedUseCovers(stand, parked, day, static_cast<int32_t>(weekSlot(weekTime)), fit, remaining))
        return true;
    // A value still negative means that no matching option left a part of the window for the day
    // before.
    if (remaining < 0)
        return false;
    int32_t unused = -1;
    // The day before is searched backwards from its last slot with the rest of the window; day 1
    // follows day 7. What might remain after that is ignored, so the look back ends there.
    return lf_learnedUseCovers(stand, parked, day == 1 ? 7 : day - 1, lastSlot, remaining, unused);
}

// The tests run from strongest to weakest reason: a live flight of the same callsign, a new item
// for the same stand, a vanished stand, a clash with a neighbour, and last the learned use. Each
// outcome returns at once, so that an aircraft cannot end up on both lists.
void lf_renewParkedAircraft(const AiAircraft& parked, WeekTime weekTime)
{
    if (parked.representsLive || parked.objectState != ObjectState::InSimulator)
        return;
    if (lf_isLive(parked.callsign) || lf_isLive(parked.secondCallsign)) {
        lf_addRemoval(parked);
        return;
    }
    if (const auto item = lf_firstQueuedAt(parked.standNumber); item != parkAirport.parkingQueue.end()) {
        const bool sameAircraft = gf_sameAirlineAndType(*item, parked) &&
                                  (gf_isParkedNameOf(item->callsign, parked.callsignKey) ||
                                   gf_isParkedNameOf(item->secondCallsign, parked.callsignKey));
        // The queue asks for the aircraft that already stands there, so it keeps its place and the
        // item goes; otherwise it would be created a second time.
        if (sameAircraft) {
            lf_addStayer(parked);
            parkAirport.parkingQueue.erase(item);
        } else {
            lf_stayOrMakeRoom(parked, item, weekTime);
        }
        return;
    }
    const Stand* stand = gf_standByNumber(parked.standNumber);
    if (stand == nullptr) {
        lf_addRemoval(parked);
        return;
    }
    const double halfSpan = gf_halfWingspanNm(parked.type);
    for (const uint32_t number : stand->neighbours)
        if (lf_resolveNeighbourConflict(parked, number, halfSpan, weekTime))
            return;
    if (lf_stillInUse(*stand, parked, weekTime))
        lf_addStayer(parked);
    else
        lf_addRemoval(parked);
}

// The stayer's use ends with the current half hour while its coupled second callsign flies on.
bool lf_checkTurnaround(ParkedStayer& stayer, const Stand& stand, const StandOption& option, const std::string& key,
                        WeekTime weekTime)
{
    if (option.sequence <= 0 || option.day != static_cast<int32_t>(weekDay(weekTime)) || option.callsign != key ||
        !gf_sameAirlineAndType(option, stayer))
        return false;
    const WeekTime next = gf_nextHalfHour(weekTime);
    if (weekDay(next) == weekDay(weekTime)) {
        stayer.turnaround = !option.hours.test(weekSlot(next));
        return true;
    }
    // Past midnight the use is held by an option of the next day, so after slot 47 the stand's
    // options for that day are searched for slot 0. The callsign is not compared there, only
    // airline and type.
    stayer.turnaround = std::none_of(stand.options.begin(), stand.options.end(), [&](const StandOption& other) {
        return other.sequence > 0 && other.day == static_cast<int32_t>(weekDay(next)) &&
               gf_sameAirlineAndType(other, option) && other.hours.test(0);
    });
    return true;
}

void lf_findTurnarounds(WeekTime weekTime)
{
    for (ParkedStayer& stayer : staticStayers) {
        // Only an aircraft still named after its first callsign, with a second one to go on with,
        // can turn around.
        if (stayer.secondCallsign.empty() || stayer.callsignKey.find(stayer.callsign) == std::string::npos)
            continue;
        const Stand* stand = gf_standByNumber(stayer.standNumber);
        if (stand == nullptr)
            continue;
        // Parked names end in "*", which the learned callsigns are compared without.
        std::string key = stayer.callsignKey;
        if (!key.empty() && key.back() == '*')
            key.pop_back();
        for (const StandOption& option : stand->options)
            if (lf_checkTurnaround(stayer, *stand, option, key, weekTime))
                break;
    }
}

// Each turnaround is queued again under its next flight's callsign, counted as parked since
// the aircraft came to the stand.
void lf_queueTurnarounds(WeekTime weekTime)
{
    for (const ParkedStayer& stayer : staticStayers) {
        if (!stayer.turnaround)
            continue;
        parkAirport.parkingQueue.push_back({0, gf_slotDistance(stayer.parkedSince, weekTime), stayer.airline,
                                            stayer.type, stayer.standNumber, stayer.callsign, stayer.secondCallsign,
                                            stayer.registration, false, false});
        // The aircraft under the old callsign has to go, since the new item takes its stand.
        lf_addRemoval(stayer.callsignKey, stayer.standNumber);
    }
    // Each turnaround now counts as a queued item; kept as a stayer too, it would count twice in
    // lf_parkedTotal.
    std::erase_if(staticStayers, [](const ParkedStayer& stayer) { return stayer.turnaround; });
}

int32_t lf_parkedTotal()
{
    return static_cast<int32_t>(parkAirport.parkingQueue.size() + g_parkedLiveList.size() + staticStayers.size());
}

// Too many: first the new items with the largest offsets go, then the stayers parked longest,
// then the live aircraft at stands silent longest.
void lf_cutToWanted(int32_t wanted)
{
    int32_t excess = lf_parkedTotal() - wanted;
    for (; excess > 0 && !parkAirport.parkingQueue.empty(); --excess)
        parkAirport.parkingQueue.pop_back();
    for (; excess > 0 && !staticStayers.empty(); --excess) {
        lf_addRemoval(staticStayers.back().callsignKey, staticStayers.back().standNumber);
        staticStayers.pop_back();
    }
    // In this mode live aircraft are left alone, even if the total stays above the wanted count.
    if (INITIAL_LOAD_ONLY.value)
        return;
    for (; excess > 0 && !g_parkedLiveList.empty(); --excess) {
        const uint32_t standNumber = g_parkedLiveList.back().standNumber;
        const auto live = std::find_if(g_liveAircraft.begin(), g_liveAircraft.end(),
                                       [&](const LiveAircraft& a) { return a.standNumber == standNumber; });
        if (live != g_liveAircraft.end())
            live->requestRemoval();
        g_parkedLiveList.pop_back();
    }
}

// Each pair names its aircraft by key and stand; one already on its way out is not removed again.
void lf_workOffRemovals()
{
    while (!staticRemovals.empty()) {
        const std::string callsignKey = std::move(staticRemovals.back().first);
        const uint32_t standNumber = staticRemovals.back().second;
        staticRemovals.pop_back();
        const auto parked = std::find_if(g_parkedAircraft.begin(), g_parkedAircraft.end(), [&](const AiAircraft& a) {
            return a.standNumber == standNumber && a.callsignKey == callsignKey &&
                   (a.objectState == ObjectState::InSimulator || a.objectState == ObjectState::Removing);
        });
        if (parked != g_parkedAircraft.end() && parked->objectState == ObjectState::InSimulator)
            parked->requestRemoval();
    }
}

void lf_resetStandsForRenewal()
{
    for (Stand& stand : parkAirport.stands) {
        stand.taken = stand.reserved = stand.blocked = false;
        int32_t sequence = 0;
        // Numbering from 1 brings options with sequence 0 back into play for the search and for
        // lf_learnedUseCovers.
        for (StandOption& option : stand.options)
            option.sequence = ++sequence;
    }
}

} // namespace

bool lf_weekTimeBefore(WeekTime a, WeekTime b)
{
    const uint32_t dayA = weekDay(a);
    const uint32_t dayB = weekDay(b);
    // The week wraps here: day 7, slot 46 is before day 1, slot 2, although 7 is the larger
    // number.
    if (dayA == 7 && dayB == 1)
        return true;
    if (dayA == 1 && dayB == 7)
        return false;
    return dayA < dayB || (dayA == dayB && weekSlot(a) < weekSlot(b));
}

void gf_renewStaticParking()
{
    const WeekTime weekTime = lf_logWeekTime();
    gf_resetStandSearchMaps();
    gf_disableParkingControls();
    staticFit.softMark = false;
    mainWindow.staticRenewalShown = false;
    mainWindow.invalidate(parkingBand);
    staticRemovals.clear();
    staticStayers.clear();
    g_parkedLiveList.clear();
    parkAirport.parkingQueue.clear();
    lf_resetStandsForRenewal();
    lf_markReservedStands();
    const int32_t wanted = gf_wantedParkedCount();
    gf_removeExpiredParkedLive();
    // The live aircraft alone exceed the wanted count. After the removal the list is built anew,
    // so that the steps below count only what is left.
    if (wanted > 0 && wanted < static_cast<int32_t>(g_parkedLiveList.size())) {
        const auto more = static_cast<int32_t>(g_parkedLiveList.size()) - wanted;
        mainWindow.showStatus(fmt::format("Parking adjustments: {} more live ac than wanted", more), true);
        gf_removeLongestParkedLive(more);
        g_parkedLiveList.clear();
        gf_removeExpiredParkedLive();
    }
    // Taken stands count towards the wanted number in lf_fitStands, so live aircraft reduce how
    // many static ones are looked for.
    for (const ParkedLiveEntry& entry : g_parkedLiveList)
        if (Stand* stand = gf_standByNumber(entry.standNumber))
            gf_markStandTaken(*stand);
    // Queue and stayers are still empty here, so placed is the number of live aircraft at stands.
    if (const int32_t placed = lf_parkedTotal(); wanted - placed > 0)
        lf_placeParkedAircraft(weekTime, wanted, placed);
    // Has to follow the placing, because each parked aircraft is judged against the new items.
    for (const AiAircraft& parked : g_parkedAircraft)
        lf_renewParkedAircraft(parked, weekTime);
    // The arguments are swapped to put the latest arrivals first and the longest parked at the
    // back, where lf_cutToWanted takes them.
    std::stable_sort(staticStayers.begin(), staticStayers.end(), [](const ParkedStayer& a, const ParkedStayer& b) {
        return lf_weekTimeBefore(b.parkedSince, a.parkedSince);
    });
    lf_findTurnarounds(weekTime);
    lf_queueTurnarounds(weekTime);
    gf_sortParkingQueue(true);
    lf_cutToWanted(wanted);
    gf_sortParkingQueue(false);
    // The figures are taken before the removals are worked off, which empties their list.
    mainWindow.showStatus(fmt::format("Parking adjustments: {} to be removed, {} to be added", staticRemovals.size(),
                                      parkAirport.parkingQueue.size()),
                          true);
    gf_logLine("");
    lf_workOffRemovals();
    if (!parkAirport.parkingQueue.empty())
        gf_disableParkingControls();
}

} // namespace apx

/*
 * Records which aircraft use which stand in which half hour of the week, as real options from
 * known stands and soft options from guessed ones. Both kinds go through lf_addOption, which finds
 * or appends the aircraft's option for the day, sets its slot and may fill a short gap since the
 * last record. Those records live in the stand's realUse and softUse maps, keyed by aircraft.
 * gf_learnSoftOption decides when a live aircraft is worth a guess and uses softLearnSlots to
 * space its searches. Changes to the table are counted for the main window.
 */
#include "airports/stand_learning.h"

#include "airports/stand_choice.h"
#include "airports/stand_table.h"
#include "airports/stand_use.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"
#include "traffic/live_aircraft.h"
#include "traffic/traffic_services.h"

#include <algorithm>
#include <exception>
#include <fmt/format.h>
#include <unordered_map>

namespace apx {

// Pairs of hexId and the half hour of the last soft learning attempt. The functions here add a
// pair only after a lookup, so they keep one per aircraft; no day is stored.
std::vector<std::pair<uint32_t, int32_t>> softLearnSlots;

namespace {

using UseTable = std::unordered_map<int32_t, StandUse>;

// A gap of more than this many half hours between two records stays open.
constexpr int32_t gapLimit = 5;
constexpr double softLearningRangeNm = 5.0;

int32_t slotOf(WeekTime weekTime)
{
    return static_cast<int32_t>(weekSlot(weekTime));
}

uint32_t dayBefore(uint32_t day)
{
    // Days run from 1 to 7, so the day before 1 is 7.
    return day == 1 ? 7 : day - 1;
}

// Key of both use maps; lookups, inserts and erasures must go through the same cast.
int32_t useKey(const Aircraft& aircraft)
{
    return static_cast<int32_t>(aircraft.hexId);
}

void lf_fillGapSameDay(WeekTime weekTime, const Aircraft& aircraft, int32_t gap, uint32_t standNumber, int32_t sequence)
{
    Stand* stand = gf_standByNumber(standNumber);
    if (stand == nullptr)
        return;
    const int32_t slot = slotOf(weekTime);
    // Marks the slots between the two records, oldest first, and stops at the first one refused.
    // At slot 20 with gap 3 these are 18 and 19; slot 20 itself is marked after the loop in either
    // case.
    for (int32_t back = gap - 1; back >= 1; --back) {
        const auto earlier = static_cast<uint32_t>((slot - back + halfHoursPerDay) % halfHoursPerDay);
        if (!lf_markOptionSlot(*stand, makeWeekTime(weekDay(weekTime), earlier), sequence, aircraft.callsignKey))
            break;
    }
    lf_markOptionSlot(*stand, weekTime, sequence, aircraft.callsignKey);
}

// The gap after midnight goes into today's option, the gap before it into the option the
// aircraft was last recorded in, when that still is a live option of the day before.
void lf_fillGapAcrossMidnight(Stand& stand, const StandOption& today, const StandUse& last, const Aircraft& aircraft,
                              WeekTime weekTime)
{
    const uint32_t day = weekDay(weekTime);
    // Takes today's slots up to but not including the current one. With a last record at slot 46
    // and the time now at slot 1, this marks slot 0, and the loop at the end marks slot 47 of the
    // day before.
    for (int32_t slot = 0; slot < slotOf(weekTime); ++slot)
        lf_markOptionSlot(stand, makeWeekTime(day, static_cast<uint32_t>(slot)), today.sequence, aircraft.callsignKey);
    // The number alone is not enough: day, kind and learned state must agree too, so that a number
    // now borne by another option does not receive the slots.
    const auto yesterday = std::find_if(stand.options.begin(), stand.options.end(), [&](const StandOption& o) {
        return o.sequence == last.sequence && o.day == static_cast<int32_t>(dayBefore(day)) && o.soft == today.soft &&
               o.learned;
    });
    // Today's part of the gap stays filled even when yesterday's option no longer qualifies.
    if (yesterday == stand.options.end())
        return;
    for (int32_t slot = slotOf(last.weekTime) + 1; slot < halfHoursPerDay; ++slot)
        lf_markOptionSlot(stand, makeWeekTime(dayBefore(day), static_cast<uint32_t>(slot)), last.sequence,
                          aircraft.callsignKey);
}

// The aircraft's last record at the stand is brought up to the week time, filling a short gap.
void lf_followUpRecord(Stand& stand, UseTable& uses, const StandOption& option, const Aircraft& aircraft,
                       WeekTime weekTime, bool record)
{
    const auto entry = uses.find(useKey(aircraft));
    if (entry == uses.end()) {
        // A departing aircraft passes record as false, so no record is created that would have to
        // be erased at once.
        if (record)
            uses.emplace(useKey(aircraft), StandUse{weekTime, option.sequence});
        return;
    }
    StandUse& last = entry->second;
    // With the same half hour there is no gap to fill, and the record is already up to date.
    if (last.weekTime == weekTime)
        return;
    const int32_t now = slotOf(weekTime);
    const int32_t then = slotOf(last.weekTime);
    const bool sameDay = weekDay(last.weekTime) == weekDay(weekTime);
    const bool dayBeforeNow = weekDay(last.weekTime) == dayBefore(weekDay(weekTime));
    for (int32_t gap = 1; gap <= gapLimit; ++gap) {
        if (sameDay && (then + gap) % halfHoursPerDay == now) {
            lf_fillGapSameDay(weekTime, aircraft, gap, stand.number, option.sequence);
            last.weekTime = weekTime;
            return;
        }
        // Adding a full day makes the distance across midnight positive: from slot 46 to slot 1 it
        // is 1 - 46 + 48 = 3.
        if (dayBeforeNow && now - then + halfHoursPerDay == gap) {
            const StandOption today = option;
            lf_fillGapAcrossMidnight(stand, today, last, aircraft, weekTime);
            // Replaced only after the filling, which still reads the old time and number. The
            // number changes as well, because each day has an option of its own.
            last = StandUse{weekTime, today.sequence};
            return;
        }
    }
}

// The aircraft's option of the week time's day. One left out of the last computation (most
// often because the aircraft was live then) is taken back in with its own number, rather than
// learned a second time.
std::vector<StandOption>::iterator lf_ownOption(Stand& stand, const Aircraft& aircraft, bool soft, WeekTime weekTime)
{
    const int32_t day = static_cast<int32_t>(weekDay(weekTime));
    // The registration identifies the aircraft here, not the callsign, so a new callsign on the
    // same day continues the same option.
    const auto own = [&](const StandOption& o) {
        return o.day == day && o.registration == aircraft.registration && o.soft == soft;
    };
    std::vector<StandOption>& options = stand.options;
    // Live options are searched first, so a left-out duplicate is not revived beside a live one.
    const auto live = std::find_if(options.begin(), options.end(),
                                   [&](const StandOption& o) { return o.sequence != 0 && own(o); });
    if (live != options.end())
        return live;
    const auto left = std::find_if(options.begin(), options.end(), own);
    // A live option's number is its position counted from 1: the option at index 4 gets number 5.
    // Zero is reserved for options left out.
    if (left != options.end())
        left->sequence = static_cast<int32_t>(left - options.begin()) + 1;
    return left;
}

// Shared by real and soft learning; soft learning never forgets a record.
bool lf_addOption(uint32_t standNumber, const Aircraft& aircraft, bool soft, bool fillGaps, WeekTime weekTime,
                  bool leaving)
{
    Stand* stand = gf_standByNumber(standNumber);
    if (stand == nullptr)
        return false;
    // Real and soft records are kept apart, so one aircraft can have both at a stand without one
    // disturbing the other.
    UseTable& uses = soft ? stand->softUse : stand->realUse;
    const auto found = lf_ownOption(*stand, aircraft, soft, weekTime);
    // A new option is appended with the current slot and needs no gap filling. The iterator found
    // must not be used after this, since appending can move the options.
    if (found == stand->options.end()) {
        const int32_t sequence =
            lf_appendStandOption(*stand, aircraft, soft, weekTime, aircraft.callsignKey, aircraft.registration);
        uses.emplace(useKey(aircraft), StandUse{weekTime, sequence});
        gf_countStandUpdate();
        return true;
    }
    const auto slot = static_cast<size_t>(slotOf(weekTime));
    // The slot is already known, so the table gains nothing and the answer is false; a departing
    // aircraft's record must still be dropped.
    if (found->hours.test(slot)) {
        if (leaving)
            uses.erase(useKey(aircraft));
        return false;
    }
    // Only learned options are extended; one from another source keeps its hours as they are.
    if (!found->learned)
        return false;
    found->hours.set(slot);
    if (fillGaps) {
        const StandOption option = *found; // the gap filling may touch the options
        lf_followUpRecord(*stand, uses, option, aircraft, weekTime, !leaving);
    }
    // Erased last, because the gap filling above needs the previous record to know where the gap
    // began.
    if (leaving)
        uses.erase(useKey(aircraft));
    gf_countStandUpdate();
    return true;
}

auto softLearnEntry(uint32_t hexId)
{
    // The iterator is the end when the aircraft has no entry, and adding or removing entries may
    // invalidate it.
    return std::find_if(softLearnSlots.begin(), softLearnSlots.end(),
                        [&](const std::pair<uint32_t, int32_t>& entry) { return entry.first == hexId; });
}

bool lf_realOptionCovers(const Aircraft& aircraft, WeekTime weekTime)
{
    // An empty registration names no aircraft.
    if (aircraft.registration.empty())
        return false;
    // Looks at all stands, not just a likely one: a real option anywhere at the airport makes a
    // soft guess needless.
    return std::any_of(parkAirport.stands.begin(), parkAirport.stands.end(), [&](const Stand& stand) {
        return lf_findRealOptionNear(stand, weekTime, aircraft.registration) != stand.options.end();
    });
}

} // namespace

bool gf_addRealOption(uint32_t standNumber, const Aircraft& aircraft, bool fillGaps, WeekTime weekTime, bool leaving)
{
    // Without a registration the option could not be found again, as lf_ownOption compares it.
    if (parkAirport.stands.empty() || aircraft.registration.empty() || aircraft.callsignKey.empty())
        return false;
    try {
        // True only when the table changed; a slot already recorded, an unknown stand and an
        // exception all give false.
        return lf_addOption(standNumber, aircraft, false, fillGaps, weekTime, leaving);
    } catch (const std::exception& e) {
        gf_logWarning(fmt::format("Add real option exception, hh_now: {}, {}", weekSlot(weekTime), e.what()));
        return false;
    }
}

bool gf_addSoftOption(uint32_t standNumber, const Aircraft& aircraft, bool fillGaps, WeekTime weekTime)
{
    if (parkAirport.stands.empty())
        return false;
    try {
        return lf_addOption(standNumber, aircraft, true, fillGaps, weekTime, false);
    } catch (const std::exception& e) {
        gf_logWarning(fmt::format("Add soft option exception, hh_now: {}, {}", weekSlot(weekTime), e.what()));
        return false;
    }
}

void gf_setSoftLearnSlot(uint32_t hexId, int32_t slot)
{
    if (const auto entry = softLearnEntry(hexId); entry != softLearnSlots.end())
        entry->second = slot;
    else
        softLearnSlots.emplace_back(hexId, slot);
}

void gf_learnSoftOption(const LiveAircraft& aircraft)
{
    if (!LEARN_SOFT.value || !parkAirport.softLearningAllowed || parkAirport.airport.icao.empty())
        return;
    // An aircraft with a stand number already has a stand, so there is nothing to guess.
    if (gf_distanceNm(aircraft.position, parkAirport.airport.position()) > softLearningRangeNm ||
        aircraft.standNumber != 0)
        return;
    const WeekTime weekTime = gf_weekTimeNow();
    const int32_t slot = slotOf(weekTime);

    // An aircraft credited with a stand earlier is continued there before a new stand is searched,
    // and the gap since the last record is filled. When that adds nothing, the normal path below
    // goes on.
    const auto recorded = std::find_if(parkAirport.stands.begin(), parkAirport.stands.end(),
                                       [&](const Stand& stand) { return stand.softUse.contains(useKey(aircraft)); });
    if (recorded != parkAirport.stands.end() && recorded->softUse.at(useKey(aircraft)).weekTime != weekTime &&
        gf_addSoftOption(recorded->number, aircraft, true, weekTime)) {
        gf_setSoftLearnSlot(aircraft.hexId, slot);
        return;
    }

    if (const auto entry = softLearnEntry(aircraft.hexId); entry != softLearnSlots.end()) {
        // A new attempt waits until more than two half hours have passed. Adding a full day keeps
        // the difference from going negative: from slot 47 to slot 1 it is 2 and the aircraft
        // waits, to slot 2 it is 3 and the search runs.
        if ((slot - entry->second + halfHoursPerDay) % halfHoursPerDay <= 2)
            return;
        entry->second = slot;
    } else {
        softLearnSlots.emplace_back(aircraft.hexId, slot);
    }

    // The slot was stored before this point, so an aircraft covered by a real option, or one for
    // which no stand is found, also waits before the next attempt.
    if (lf_realOptionCovers(aircraft, weekTime))
        return;
    const auto stand = gf_searchSoftStand(weekTime, aircraft, true);
    if (stand == parkAirport.stands.end())
        return;
    if (gf_addSoftOption(stand->number, aircraft, false, weekTime))
        return;
    // The guess added nothing, so the entry is removed and the next call may try again without
    // waiting. The last entry takes its place, so the order of the list is not kept.
    if (const auto entry = softLearnEntry(aircraft.hexId); entry != softLearnSlots.end()) {
        *entry = softLearnSlots.back();
        softLearnSlots.pop_back();
    }
}

void gf_countStandUpdate()
{
    const int32_t count = ++parkAirport.standUpdateCount;
    // exchange returns the value shown before, so the band is redrawn only when the number
    // differs.
    if (mainWindow.learnUpdates.exchange(count) != count)
        mainWindow.invalidate(parkingBand);
}

// Serves as the predicate of count_if and adds to sum on the side, so that count and sum cover the
// same aircraft.
bool gf_addParkedFitDistance(const AiAircraft& aircraft, int32_t& sum, WeekTime now, bool updateFit)
{
    if (aircraft.objectState != ObjectState::InSimulator && aircraft.objectState != ObjectState::Removing)
        return false;
    if (updateFit)
        sum += gf_slotDistance(aircraft.parkedSince, now);
    return true;
}

int32_t gf_countParkedStatics(bool updateFit)
{
    const WeekTime now = g_weekTimeNow;
    int32_t sum = 0;
    const auto count = static_cast<int32_t>(std::count_if(
        g_parkedAircraft.begin(), g_parkedAircraft.end(),
        [&](const AiAircraft& aircraft) { return gf_addParkedFitDistance(aircraft, sum, now, updateFit); }));
    if (updateFit && !WEEK.value) {
        // The sum is in half hours, so dividing by twice the count gives an average in hours, to
        // which half an hour is added: 4 aircraft with a sum of 12 give 12/8 + 0.5 = 2.0. With no
        // aircraft the result is 0, which avoids a division by zero.
        const float fit = count == 0 ? 0.0f : static_cast<float>(sum) / static_cast<float>(count * 2) + 0.5f;
        if (mainWindow.staticAverageFit.exchange(fit) != fit)
            mainWindow.invalidate(parkingBand);
    }
    // The count does not depend on updateFit or WEEK; those govern only the average.
    return count;
}

} // namespace apx

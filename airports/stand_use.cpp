/*
 * Reads and changes the use options of a stand for learning and for the stand searches. An option
 * is found by its sequence, weekday and half-hour bits, and sequence 0 takes it out of these
 * lookups without removing it from the vector. New options therefore take numbers above both the
 * vector size and the highest sequence in use, and gf_numberOptions later brings the dropped ones
 * back.
 */
#include "airports/stand_use.h"

#include "core/dbase_lookups.h"
#include "core/log.h"
#include "traffic/aircraft.h"

#include <algorithm>
#include <exception>
#include <fmt/format.h>

namespace apx {

namespace {

size_t slotOf(WeekTime weekTime)
{
    return weekSlot(weekTime);
}

bool isLiveOn(const StandOption& option, uint32_t day)
{
    return option.sequence != 0 && option.day == static_cast<int32_t>(day);
}

} // namespace

bool testRange(const StandOption& option, int32_t start, int32_t offset, int32_t& remaining)
{
    remaining = -1;
    try {
        // Start 3 with offset 5 gives lowest -2: slots 3 down to 0 are tested, and if none is set
        // remaining is 2, the part that falls on the day before. Stopping at 0 keeps a negative
        // slot from turning into a huge index.
        const int32_t lowest = start - offset;
        for (int32_t slot = start; slot >= std::max(lowest, 0); --slot)
            if (option.hours.test(static_cast<size_t>(slot)))
                return true;
        if (lowest < 0)
            remaining = std::min(-lowest, 46);
    } catch (const std::exception& e) {
        gf_logLine(fmt::format("{}exception {} in testRange, start: {}, offset: {}", "===> ", e.what(), start, offset));
    }
    return false;
}

bool lf_standFreeAt(const Stand& stand, WeekTime weekTime)
{
    // Soft options occupy the half hour just as real ones do.
    return std::none_of(stand.options.begin(), stand.options.end(), [&](const StandOption& option) {
        return isLiveOn(option, weekDay(weekTime)) && option.hours.test(slotOf(weekTime));
    });
}

bool lf_optionNamesAircraft(const StandOption& option, const std::string& text, const Aircraft& aircraft)
{
    if (option.sequence == 0 || option.soft)
        return false;
    return option.callsign == text || option.secondCallsign == text || gf_sameAirlineAndType(option, aircraft);
}

bool lf_standHasRealOptionFor(const Stand& stand, const std::string& text, const Aircraft& aircraft)
{
    // An empty text would equal the empty second callsign of many options and so name the wrong
    // aircraft.
    if (text.empty())
        return false;
    return std::any_of(stand.options.begin(), stand.options.end(),
                       [&](const StandOption& option) { return lf_optionNamesAircraft(option, text, aircraft); });
}

int32_t lf_appendStandOption(Stand& stand, const Aircraft& aircraft, bool soft, WeekTime weekTime,
                             const std::string& callsign, const std::string& registration)
{
    std::string copiedCallsign = gf_withoutTwinMark(callsign);
    HoursBitset hours;
    hours.set(slotOf(weekTime));
    std::vector<StandOption>& options = stand.options;
    // An option left out of a computation keeps its place, and its number comes back with the
    // next renewal: the new option must not take it.
    int32_t highest = static_cast<int32_t>(options.size());
    for (const StandOption& option : options)
        highest = std::max(highest, option.sequence);
    // With sequences 1, 2, 0 the size 3 decides and the new option gets 4; counting from the
    // highest sequence alone would give 3, which the dropped option takes back at renumbering.
    const int32_t sequence = highest + 1;

    std::string airline = aircraft.airline;
    std::string type = aircraft.type;
    if (!registration.empty()) {
        // A registration known to the database overrides the airline and type the aircraft
        // reports, and the operator code is preferred to the airline when there is one.
        if (const std::optional<DbaseRegistration> entry = gf_firstKnownSpelling(registration)) {
            airline = entry->operatorCode.empty() ? entry->airline : entry->operatorCode;
            type = entry->type;
        }
    }
    options.push_back(StandOption{std::move(airline), std::move(type), registration, std::move(copiedCallsign), {},
                                  hours, sequence, static_cast<int32_t>(weekDay(weekTime)), true, soft});
    return sequence;
}

bool lf_markOptionSlot(Stand& stand, WeekTime weekTime, int32_t sequence, const std::string& callsign)
{
    try {
        // Dropped options all carry 0, so searching for 0 would mark whichever of them comes
        // first.
        if (sequence == 0)
            return false;
        const auto option = std::find_if(stand.options.begin(), stand.options.end(),
                                         [&](const StandOption& o) { return o.sequence == sequence; });
        if (option == stand.options.end())
            return false;
        option->hours.set(slotOf(weekTime));
        const std::string copy = gf_withoutTwinMark(callsign);
        if (copy.empty())
            return true;
        // The first callsign seen stays. A different one goes into the second place and replaces
        // what was there, so a third callsign pushes out the second.
        if (option->callsign.empty())
            option->callsign = copy;
        else if (copy != option->callsign && copy != option->secondCallsign)
            option->secondCallsign = copy;
        return true;
    } catch (const std::exception& e) {
        gf_logWarning(fmt::format("Update Option exception {} {}", lf_weekTimeText(weekTime), e.what()));
        return false;
    }
}

std::vector<StandOption>::const_iterator lf_findRealOptionNear(const Stand& stand, WeekTime weekTime,
                                                                const std::string& registration)
{
    const size_t slot = slotOf(weekTime);
    // The modulus keeps the slot within 0 to 47. At slot 0 the one before is slot 47 of the same
    // weekday's option, not of the previous day.
    const size_t before = (slot + halfHoursPerDay - 1) % halfHoursPerDay;
    const size_t after = (slot + 1) % halfHoursPerDay;
    return std::find_if(stand.options.begin(), stand.options.end(), [&](const StandOption& option) {
        return isLiveOn(option, weekDay(weekTime)) && !option.soft && option.registration == registration &&
               (option.hours.test(slot) || option.hours.test(before) || option.hours.test(after));
    });
}

// Numbers follow the place in the vector, so an option gets its old number back as long as none
// before it was removed or moved. Sequences remembered elsewhere, as in StandUse, depend on that.
void gf_numberOptions(Stand& stand)
{
    int32_t sequence = 0;
    for (StandOption& option : stand.options)
        option.sequence = ++sequence;
}

std::string lf_weekTimeText(WeekTime weekTime)
{
    return fmt::format("day={} hh={}", weekDay(weekTime), weekSlot(weekTime));
}

bool gf_isParkedNameOf(const std::string& callsign, const std::string& name)
{
    // The size test comes first, so back() is not reached with an empty name. "AB12*" matches
    // "AB12", but "AB123*" does not.
    return name.size() == callsign.size() + 1 && name.back() == '*' && name.compare(0, callsign.size(), callsign) == 0;
}

std::string gf_withoutTwinMark(const std::string& callsign)
{
    // Only one mark is removed: "AB12__" becomes "AB12_".
    if (!callsign.empty() && callsign.back() == '_')
        return callsign.substr(0, callsign.size() - 1);
    return callsign;
}

} // namespace apx

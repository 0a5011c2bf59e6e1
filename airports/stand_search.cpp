/*
 * Fills free stands for one week time and look-back offset. Each stand's options are filtered down
 * to those that hold the searched half hour, one is chosen, and it becomes a candidate unless its
 * aircraft is already chosen, live or queued. Stands are visited in table order and share flags:
 * filling one blocks its neighbours, so the earlier of two overlapping stands wins. A use rejected
 * because its aircraft is taken gets sequence 0 and stays out of later searches until
 * gf_numberOptions runs again.
 */
#include "airports/stand_search.h"

#include "airports/stand_use.h"
#include "core/dbase_lookups.h"
#include "core/geometry.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/random.h"
#include "traffic/aircraft.h"
#include "traffic/traffic_services.h"

#include <algorithm>
#include <exception>
#include <fmt/format.h>

namespace apx {

std::set<std::string> standSearchLiveCallsigns;

namespace {

// A statically parked aircraft in the simulator on a neighbouring stand whose wings would touch
// an aircraft of the type on this stand.
bool lf_neighbourConflict(const Stand& stand, const std::string& type)
{
    // Only the first simulator aircraft found on each neighbour is measured. Wings count as
    // touching when the distance between the stand centres is below the sum of both half spans,
    // all in nautical miles.
    for (const uint32_t number : stand.neighbours) {
        const auto parked = std::find_if(g_parkedAircraft.begin(), g_parkedAircraft.end(), [&](const AiAircraft& a) {
            return a.standNumber == number && a.objectState == ObjectState::InSimulator;
        });
        if (parked == g_parkedAircraft.end())
            continue;
        const double reach = gf_halfWingspanNm(parked->type) + gf_halfWingspanNm(type);
        if (gf_distanceNm(parked->standPosition, stand.position) < reach)
            return true;
    }
    return false;
}

// With WEEK on the weekday is ignored, so a use learned on Tuesday also qualifies on Friday at the
// same half hour. The neighbour test stands last because it scans the parked aircraft, and is
// reached only when everything else fits.
bool lf_optionQualifies(const StandOption& option, const Stand& stand, bool soft, WeekTime searched)
{
    return option.sequence != 0 && option.soft == soft &&
           (WEEK.value || option.day == static_cast<int32_t>(weekDay(searched))) &&
           option.hours.test(weekSlot(searched)) && (!stand.heli || HELICOPTERS.value) && !stand.blocked &&
           !lf_neighbourConflict(stand, option.type);
}

// The sequence of the stand's use that its present parked aircraft reproduces, 0 when none does.
int32_t lf_sequenceOfParkedHere(const Stand& stand)
{
    for (const AiAircraft& parked : g_parkedAircraft) {
        if (parked.standNumber != stand.number)
            continue;
        for (const StandOption& option : stand.options) {
            // Parked aircraft carry a "*" after the callsign, so plain equality would not match.
            // Airline and type must agree too, as the name alone does not decide it.
            const bool named = gf_isParkedNameOf(option.callsign, parked.callsignKey) ||
                               gf_isParkedNameOf(option.secondCallsign, parked.callsignKey);
            if (option.sequence != 0 && named && gf_sameAirlineAndType(option, parked))
                return option.sequence;
        }
    }
    return 0;
}

void lf_shuffle(std::vector<int32_t>& items)
{
    // Step i swaps with a position drawn from 0 to i, which makes every order equally likely.
    // Lists of no or one item stay as they are.
    std::mt19937& engine = gf_randomEngine();
    for (size_t i = 1; i < items.size(); ++i) {
        std::uniform_int_distribution<size_t> draw(0, i);
        std::swap(items[i], items[draw(engine)]);
    }
}

bool lf_isLiveCallsign(const std::string& callsign)
{
    // The live set may hold the callsign with the twin mark "_", so both spellings are looked up.
    // An empty callsign is turned away first, or it would be searched as "_".
    return !callsign.empty() &&
           (standSearchLiveCallsigns.contains(callsign) || standSearchLiveCallsigns.contains(callsign + "_"));
}

bool lf_namesCallsignOf(const std::string& text, const StandOption& option)
{
    return !text.empty() && (text == option.callsign || text == option.secondCallsign);
}

// The aircraft of the use is already chosen, flying live, queued or standing live at a stand.
bool lf_useIsTaken(const StandOption& option, const std::vector<StandCandidate>& previous)
{
    // Uses without a registration skip this test; otherwise two unregistered ones would pass for
    // the same aircraft.
    if (!option.registration.empty() &&
        std::any_of(previous.begin(), previous.end(),
                    [&](const StandCandidate& c) { return c.registration == option.registration; }))
        return true;
    if (lf_isLiveCallsign(option.callsign) || lf_isLiveCallsign(option.secondCallsign))
        return true;
    if (lf_isQueuedParkingFor(option))
        return true;
    return std::any_of(g_parkedLiveList.begin(), g_parkedLiveList.end(),
                       [&](const ParkedLiveEntry& entry) { return lf_namesCallsignOf(entry.callsignKey, option); });
}

// Whether the use goes on into the half hour after the (unshifted) week time.
bool lf_nextSlotToo(const Stand& stand, const StandOption& option, WeekTime weekTime)
{
    // lf_parkedName takes the second callsign when an item's nextSlotToo is false. With no second
    // callsign there is nothing to change to, so the answer is true.
    if (option.secondCallsign.empty())
        return true;
    const WeekTime next = gf_nextHalfHour(weekTime);
    if (weekDay(next) == weekDay(weekTime))
        return option.hours.test(weekSlot(next));
    // Options cover one weekday each, so a stay past midnight goes on in another option. From
    // Monday slot 47 this looks for a Tuesday option of the same airline and type with slot 0 set.
    return std::any_of(stand.options.begin(), stand.options.end(), [&](const StandOption& other) {
        return other.sequence != 0 && other.day == static_cast<int32_t>(weekDay(next)) &&
               gf_sameAirlineAndType(other, option) && other.hours.test(0);
    });
}

// The use chosen for one stand, nullptr when none qualifies.
StandOption* lf_chooseOption(Stand& stand, bool soft, WeekTime searched, std::vector<int32_t>& candidates)
{
    candidates.clear();
    for (const StandOption& option : stand.options)
        if (lf_optionQualifies(option, stand, soft, searched))
            candidates.push_back(option.sequence);
    if (candidates.empty())
        return nullptr;
    // With RANDOM on, a use matching the aircraft already parked here goes before the draw, which
    // keeps that aircraft in place from one computation to the next. With RANDOM off the first
    // qualifying option in the stand's order wins.
    if (candidates.size() > 1 && RANDOM.value) {
        if (const int32_t kept = lf_sequenceOfParkedHere(stand); kept != 0)
            candidates.front() = kept;
        else
            lf_shuffle(candidates);
    }
    const auto chosen = std::find_if(stand.options.begin(), stand.options.end(), [&](const StandOption& option) {
        return option.sequence > 0 && option.sequence == candidates.front();
    });
    return chosen == stand.options.end() ? nullptr : &*chosen;
}

} // namespace

void lf_searchStands(WeekTime weekTime, bool soft, int32_t offset, std::vector<StandCandidate>& results,
                     const std::vector<StandCandidate>& previous)
{
    // Only the choice of the option uses the shifted time; lf_nextSlotToo gets the unshifted one,
    // since it asks what follows the present half hour.
    const WeekTime searched = gf_weekTimeMinus(weekTime, offset);
    std::vector<int32_t> candidates;
    for (Stand& stand : parkAirport.stands) {
        if (stand.taken || stand.reserved)
            continue;
        try {
            // Clearing the list keeps its capacity, so memory is allocated for the first free
            // stand and then reused.
            candidates.reserve(256);
            StandOption* option = lf_chooseOption(stand, soft, searched, candidates);
            if (option == nullptr)
                continue;
            if (lf_useIsTaken(*option, previous)) {
                // The stand stays free but gets no second try in this call; a later call can
                // choose another of its options.
                option->sequence = 0;
                continue;
            }
            results.push_back({option->airline, option->type, stand.number, offset, option->registration,
                               option->callsign, option->secondCallsign, lf_nextSlotToo(stand, *option, weekTime)});
            // Marking inside the loop matters: stands visited later see the blocked flag in
            // lf_optionQualifies.
            gf_markStandTaken(stand);
        } catch (const std::exception& e) {
            gf_logWarning(fmt::format("exception in lf_searchStands, day: {}, offset {}: {}", lf_weekTimeText(weekTime),
                                      offset, e.what()));
            // An exception ends the whole search, but candidates already appended and stands
            // already marked remain.
            return;
        }
    }
}

void gf_markStandTaken(Stand& stand)
{
    stand.taken = true;
    for (const uint32_t number : stand.neighbours)
        if (Stand* neighbour = gf_standByNumber(number))
            neighbour->blocked = true;
}

std::vector<Stand>::iterator gf_findStand(const std::string& id)
{
    return std::find_if(parkAirport.stands.begin(), parkAirport.stands.end(),
                        [&](const Stand& stand) { return stand.id == id; });
}

bool lf_isQueuedParkingFor(const StandOption& option)
{
    return std::any_of(parkAirport.parkingQueue.begin(), parkAirport.parkingQueue.end(), [&](const ParkingItem& item) {
        // A queued item without a callsign or registration does not match on that field, so empty
        // texts on both sides do not make a use look queued.
        return lf_namesCallsignOf(item.callsign, option) ||
               (!item.registration.empty() && item.registration == option.registration);
    });
}

WeekTime gf_weekTimeMinus(WeekTime weekTime, int32_t halfHours)
{
    // Days run from 1 to 7 and wrap below 1. Monday slot 3 less 5 half hours gives slot -2, which
    // becomes Sunday slot 46; the loop also handles offsets of several days.
    int32_t day = static_cast<int32_t>(weekDay(weekTime));
    int32_t slot = static_cast<int32_t>(weekSlot(weekTime)) - halfHours;
    while (slot < 0) {
        slot += halfHoursPerDay;
        day = day == 1 ? 7 : day - 1;
    }
    return makeWeekTime(static_cast<uint32_t>(day), static_cast<uint32_t>(slot));
}

WeekTime gf_nextHalfHour(WeekTime weekTime)
{
    const uint32_t day = weekDay(weekTime);
    const uint32_t slot = weekSlot(weekTime);
    if (slot >= halfHoursPerDay - 1)
        return makeWeekTime(day == 7 ? 1 : day + 1, 0);
    return makeWeekTime(day, slot + 1);
}

} // namespace apx

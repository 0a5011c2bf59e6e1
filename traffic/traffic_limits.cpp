/*
 * Counts the aircraft parked at the park airport and asks for the removal of those over a limit.
 * Live aircraft are ranked by how long they have been silent at their stand, static ones by how
 * long ago they parked in week time. The functions work directly on the shared lists
 * g_liveAircraft and g_parkedAircraft and take no lock themselves. Removal is requested from the
 * aircraft; no record is erased here.
 */
#include "traffic/traffic_limits.h"

#include "airports/static_parking.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/time.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"
#include "traffic/stand_label.h"
#include "traffic/traffic_services.h"

#include <algorithm>
#include <chrono>
#include <fmt/format.h>
#include <utility>

namespace apx {

namespace {

constexpr int64_t ticksPerSecond = 10000000; // steady clock in 100 ns units
constexpr int64_t ticksPerMinute = 600000000;
// Seven days of 48 half hours, 336 in all.
constexpr int32_t slotsPerWeek = 7 * 48;

int64_t lf_steadyClockNow()
{
    using Units = std::chrono::duration<int64_t, std::ratio<1, ticksPerSecond>>;
    // Counts in the same 100 ns unit as parkedClock, from which it is subtracted later.
    return std::chrono::duration_cast<Units>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool lf_isParkedLive(const LiveAircraft& aircraft)
{
    // Both states must hold: an aircraft at a stand whose object is not in the simulator is
    // neither counted nor removed by the functions below.
    return aircraft.movementState == MovementState::AtStand && aircraft.objectState == ObjectState::InSimulator;
}

int32_t lf_countParkedLiveAircraft()
{
    return static_cast<int32_t>(std::count_if(g_liveAircraft.begin(), g_liveAircraft.end(), lf_isParkedLive));
}

// The parked live aircraft, the one silent at its stand the longest first.
std::vector<LiveAircraft*> lf_parkedLiveLongestSilentFirst()
{
    // The pointers lead into g_liveAircraft itself, so they are for use at once, before anything
    // is added to or erased from that list.
    std::vector<LiveAircraft*> parked;
    for (LiveAircraft& aircraft : g_liveAircraft) {
        if (lf_isParkedLive(aircraft))
            parked.push_back(&aircraft);
    }
    // The oldest last report is the longest silence.
    std::stable_sort(parked.begin(), parked.end(),
                     [](const LiveAircraft* a, const LiveAircraft* b) { return a->parkedClock < b->parkedClock; });
    return parked;
}

// Half hours from the week time back to now, wrapping over the week's end, so that a Sunday
// evening lies further back than the following Monday morning.
int32_t lf_slotsAgo(WeekTime since, WeekTime now)
{
    const auto index = [](WeekTime t) {
        return (static_cast<int32_t>(weekDay(t)) - 1) * 48 + static_cast<int32_t>(weekSlot(t));
    };
    // The remainder of a negative difference is negative in C++, hence the added week and the
    // second remainder. With since at index 328 and now at 16: -312, plus 336 is 24 slots, or 12
    // hours.
    return ((index(now) - index(since)) % slotsPerWeek + slotsPerWeek) % slotsPerWeek;
}

void lf_removeLongestSilentLive()
{
    const std::vector<LiveAircraft*> parked = lf_parkedLiveLongestSilentFirst();
    if (parked.empty())
        return;
    LiveAircraft& longest = *parked.front();
    gf_logLine(fmt::format("{:}: {:8} max park exceeded, removed", gf_standLabel(longest.standNumber),
                           longest.callsignKey));
    longest.requestRemoval();
}

void lf_removeLongestParkedStatic()
{
    // The week time is read once, so that every comparison of the sort uses the same now. The list
    // must not be empty, because back() is called on it; the caller makes sure by counting static
    // aircraft first.
    const WeekTime now = g_weekTimeNow;
    // Most recent first, so that the one parked longest ends the list. The list is mostly in
    // that order already from the last call, and sorting it moves every record.
    const auto moreRecent = [&](const AiAircraft& a, const AiAircraft& b) {
        return lf_slotsAgo(a.parkedSince, now) < lf_slotsAgo(b.parkedSince, now);
    };
    if (!std::is_sorted(g_parkedAircraft.begin(), g_parkedAircraft.end(), moreRecent))
        std::stable_sort(g_parkedAircraft.begin(), g_parkedAircraft.end(), moreRecent);
    // If the last aircraft is not in the simulator, for example because it is already being
    // removed, this call requests nothing.
    if (g_parkedAircraft.back().objectState == ObjectState::InSimulator)
        g_parkedAircraft.back().requestRemoval();
}

void lf_showLiveAverageFit(float fit)
{
    // Repaints only when the figure has changed.
    if (mainWindow.liveAverageFit == fit)
        return;
    mainWindow.liveAverageFit = fit;
    mainWindow.invalidate(parkingBand);
}

} // namespace

int32_t gf_countParkedLive(bool show)
{
    // Without show this is a plain count and the window's average stays untouched.
    if (!show)
        return lf_countParkedLiveAircraft();
    const WeekTime now = g_weekTimeNow;
    int32_t count = 0;
    int64_t slots = 0;
    for (const LiveAircraft& aircraft : g_liveAircraft) {
        if (!lf_isParkedLive(aircraft))
            continue;
        ++count;
        slots += gf_slotDistance(aircraft.parkedSince, now);
    }
    // Slot distances of 2, 4 and 6 for three aircraft give 12 / 6 + 0.5 = 2.5. With no aircraft
    // the division is skipped and 0 is shown.
    lf_showLiveAverageFit(count == 0 ? 0.0f : static_cast<float>(static_cast<double>(slots) / (2.0 * count) + 0.5));
    return count;
}

void gf_checkMaxPark(int32_t n)
{
    const int32_t wanted = gf_wantedParkedCount();
    // No static parking is wanted: nothing is cut.
    if (wanted <= 0)
        return;
    const int32_t liveParked = lf_countParkedLiveAircraft();
    // With 20 wanted, n = 1 and 20 live aircraft parked, 21 is over the limit and one live
    // aircraft goes. INITIAL_LOAD_ONLY turns off this cut, but not the static one below.
    if (!INITIAL_LOAD_ONLY.value && n + liveParked > wanted)
        lf_removeLongestSilentLive();
    // Aircraft whose removal is under way still count as parked here.
    const auto staticParked = static_cast<int32_t>(std::count_if(
        g_parkedAircraft.begin(), g_parkedAircraft.end(), [](const AiAircraft& a) {
            return a.objectState == ObjectState::InSimulator || a.objectState == ObjectState::Removing;
        }));
    // With 20 wanted, n = 1, 12 live and 8 static, the sum is 21 and one static aircraft goes. The
    // live count is the one taken before any removal above, so a single call can request one of
    // each kind.
    if (staticParked > 0 && n + liveParked + staticParked > wanted)
        lf_removeLongestParkedStatic();
}

void gf_removeLongestParkedLive(int32_t count)
{
    const std::vector<LiveAircraft*> parked = lf_parkedLiveLongestSilentFirst();
    // A negative count is raised to 0 before the cast, which would otherwise make it a huge
    // number. A count above the number parked takes them all.
    const auto n = std::min(static_cast<size_t>(std::max(count, 0)), parked.size());
    for (size_t i = 0; i < n; ++i) {
        LiveAircraft& aircraft = *parked[i];
        gf_logLine(fmt::format("live parked {} at {} removed", aircraft.nameRegRouteTypeText(),
                               gf_standLabel(aircraft.standNumber)));
        aircraft.requestRemoval();
    }
}

void gf_removeExpiredParkedLive()
{
    const int64_t now = lf_steadyClockNow();
    for (LiveAircraft& aircraft : g_liveAircraft) {
        if (!lf_isParkedLive(aircraft))
            continue;
        // An aircraft with this flag is listed without minutes and is not tested against the time
        // limit.
        if (aircraft.sampledAtStand) {
            g_parkedLiveList.push_back({.callsignKey = aircraft.callsignKey, .standNumber = aircraft.standNumber});
            continue;
        }
        // The division cuts off seconds: 90 minutes 59 seconds counts as 90 and is still within
        // the limit, so removal starts at 91 full minutes, or at 181 for a Heavy.
        const auto minutes = static_cast<int32_t>((now - aircraft.parkedClock) / ticksPerMinute);
        const int32_t limit = aircraft.category == Heavy ? 180 : 90;
        // With INITIAL_LOAD_ONLY every silent aircraft is kept and listed, however long it has
        // been there.
        if (INITIAL_LOAD_ONLY.value || minutes <= limit)
            g_parkedLiveList.push_back(
                {.callsignKey = aircraft.callsignKey, .standNumber = aircraft.standNumber, .minutes = minutes});
        else
            aircraft.requestRemoval();
    }
    // New entries were appended to whatever the list already held, and the sort covers both.
    // Entries with equal minutes keep their order.
    std::stable_sort(g_parkedLiveList.begin(), g_parkedLiveList.end(),
                     [](const ParkedLiveEntry& a, const ParkedLiveEntry& b) { return a.minutes < b.minutes; });
}

} // namespace apx

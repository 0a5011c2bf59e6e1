/*
 * Matches aircraft to stands of the park airport by distance, size, kind and learned use. The soft
 * search runs ranking passes from strict to loose, collects candidates and lets pick settle on
 * one; the parking search instead walks the table once by distance and may widen the stand it
 * returns. Both read the shared parkAirport table and hand out iterators into it, which stay good
 * only while the table is not resized. Only gf_getUserStand takes the table's lock itself.
 */
#include "airports/stand_choice.h"

#include "airports/stand_learning.h"
#include "airports/stand_use.h"
#include "core/parameter_catalogue.h"
#include "core/random.h"
#include "traffic/aircraft.h"
#include "traffic/traffic_services.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>

namespace apx {

namespace {

constexpr double userStandReachNm = 0.029697624190064796; // 55 m
constexpr double farAwayNm = 900.0;
constexpr double tooSmallReachNm = 0.010799136069114472; // 20 m
constexpr double namedReachNm = 0.0458963282937365;      // 85 m
constexpr double widenedMarginNm = 0.0005399568034557236; // 1 m
constexpr double smallAircraftHalfSpanNm = 0.00961123110151188; // 17.8 m
constexpr double smallSizeStepNm = 0.00755939524838013;        // 14 m
constexpr double largeSizeStepNm = 0.011339092872570195;       // 21 m
// Equal lengths computed from metre values may differ in the last bits.
constexpr double fitRoundingNm = 1e-12;
constexpr size_t fewStands = 10;

// Refers to the stand by id rather than by pointer; gf_searchSoftStand looks the id up again at
// the end.
struct Candidate {
    std::string standId;
    int32_t score = 0; // lower is better
    int32_t match = 0; // 1: a real use of the stand names the aircraft
};

enum class StandKind { Helicopter, AnyRamp, GeneralRamp, GeneralNotRamp, Cargo, AnyButHelicopter };
enum class Score { Strict, Relaxed };

struct RankingPass {
    StandKind kind;
    bool mustFit;
    bool mustBeFree; // a pass that does not test for free appends whatever the match
    Score score;
};

// The kinds overlap: AnyRamp also takes cargo and helicopter stands that are ramps, while the two
// general kinds exclude both.
bool isOfKind(const Stand& stand, StandKind kind)
{
    switch (kind) {
    case StandKind::Helicopter:
        return stand.heli;
    case StandKind::AnyRamp:
        return stand.ramp;
    case StandKind::GeneralRamp:
        return stand.ramp && !stand.cargo && !stand.heli;
    case StandKind::GeneralNotRamp:
        return !stand.ramp && !stand.cargo && !stand.heli;
    case StandKind::Cargo:
        return stand.cargo && !stand.heli;
    case StandKind::AnyButHelicopter:
        return !stand.heli;
    }
    return false;
}

int32_t scoreOf(const Stand& stand, const Aircraft& aircraft, Score score)
{
    // The relaxed score is the rounded difference in nautical miles, so differences below 0.5
    // score 0 and such stands tie on size.
    if (score == Score::Relaxed)
        return static_cast<int32_t>(std::lround(std::fabs(stand.radius - aircraft.halfSpan)));
    // The strict score counts size steps, so stands of nearly equal size tie and the match
    // decides. For a half span of 17 m the step is 14 m: a radius of 30 m gives 13/14, rounded to
    // 1, and a radius of 20 m gives 3/14, rounded to 0. Strict passes also demand a fit, so the
    // score does not go below 0: the 1.8 m margin is far less than half a step.
    const double step = aircraft.halfSpan <= smallAircraftHalfSpanNm ? smallSizeStepNm : largeSizeStepNm;
    return static_cast<int32_t>(std::lround((stand.radius - aircraft.halfSpan) / step));
}

void rankPass(const RankingPass& pass, WeekTime weekTime, const Aircraft& aircraft, std::vector<Candidate>& candidates)
{
    // Also the ceiling: a stand that scores above 100 is never appended.
    int32_t bestScore = 100;
    int32_t bestMatch = 0;
    for (const Stand& stand : parkAirport.stands) {
        if (!isOfKind(stand, pass.kind) || (pass.mustFit && !gf_fitsStand(aircraft, stand)) ||
            (pass.mustBeFree && !lf_standFreeAt(stand, weekTime)))
            continue;
        const int32_t score = scoreOf(stand, aircraft, pass.score);
        const int32_t match = lf_standHasRealOptionFor(stand, aircraft.callsignKey, aircraft) ? 1 : 0;
        // Compares with the best so far, so worse entries appended earlier stay in the list and
        // pick must still find the minimum. In a pass that tests for free, a match is not given up
        // for size: after score 1 with match 1, a stand with score 0 and match 0 is left out.
        if (score <= bestScore && (match >= bestMatch || !pass.mustBeFree)) {
            candidates.push_back({stand.id, score, match});
            bestScore = score;
            bestMatch = match;
        }
    }
}

void rank(std::initializer_list<RankingPass> passes, WeekTime weekTime, const Aircraft& aircraft,
          std::vector<Candidate>& candidates)
{
    // A later pass runs only while the list is empty, so the order of the passes is their priority
    // and scores of different passes never mix.
    for (const RankingPass& pass : passes)
        if (candidates.empty())
            rankPass(pass, weekTime, aircraft, candidates);
}

void lf_rankGeneralStands(StandKind kind, WeekTime weekTime, const Aircraft& aircraft, std::vector<Candidate>& candidates)
{
    // Size gives way before kind does: the second pass takes a free stand of the same kind even
    // when the aircraft does not fit.
    rank({{kind, true, true, Score::Strict}, {kind, false, true, Score::Relaxed}}, weekTime, aircraft, candidates);
}

void lf_rankCargoStands(WeekTime weekTime, const Aircraft& aircraft, std::vector<Candidate>& candidates)
{
    // Cargo stands of whatever size come before the other stands; helicopter stands stay excluded
    // throughout.
    rank({{StandKind::Cargo, true, true, Score::Strict},
          {StandKind::Cargo, false, true, Score::Relaxed},
          {StandKind::AnyButHelicopter, true, true, Score::Strict},
          {StandKind::AnyButHelicopter, false, true, Score::Relaxed}},
         weekTime, aircraft, candidates);
}

void lf_rankRotorcraftStands(WeekTime weekTime, const Aircraft& aircraft, std::vector<Candidate>& candidates)
{
    // The last two passes drop the test for free but keep the fit, so a rotorcraft may be given a
    // stand in use, though not one that is too small.
    rank({{StandKind::Helicopter, true, true, Score::Strict},
          {StandKind::AnyRamp, true, true, Score::Strict},
          {StandKind::Helicopter, true, false, Score::Relaxed},
          {StandKind::AnyRamp, true, false, Score::Relaxed}},
         weekTime, aircraft, candidates);
}

void rankForAircraft(WeekTime weekTime, const Aircraft& aircraft, std::vector<Candidate>& candidates)
{
    // The order matters: a cargo rotorcraft is ranked as a rotorcraft, and a light cargo aircraft
    // as cargo.
    if (aircraft.category == Rotorcraft)
        return lf_rankRotorcraftStands(weekTime, aircraft, candidates);
    if (aircraft.cargo)
        return lf_rankCargoStands(weekTime, aircraft, candidates);
    if (aircraft.category == Light || aircraft.category == Buzjets || aircraft.airline == "PVT")
        return lf_rankGeneralStands(StandKind::GeneralRamp, weekTime, aircraft, candidates);
    // Airliners mostly stand at the terminal; in the United States always.
    const bool terminalFirst = parkAirport.airport.icao.starts_with('K') || gf_randomEngine()() % 100 >= 10;
    // Outside the K airports the remainder 0 to 9 of 100 puts the ramp first, about one case in
    // ten. At a K airport no random number is drawn.
    const StandKind first = terminalFirst ? StandKind::GeneralNotRamp : StandKind::GeneralRamp;
    const StandKind second = terminalFirst ? StandKind::GeneralRamp : StandKind::GeneralNotRamp;
    lf_rankGeneralStands(first, weekTime, aircraft, candidates);
    // The other kind is tried only when the first has no free stand at all, so a first-kind stand
    // that is too small still wins over a fitting one of the second kind.
    if (candidates.empty())
        lf_rankGeneralStands(second, weekTime, aircraft, candidates);
}

bool isBetter(const Candidate& a, const Candidate& b)
{
    return a.score < b.score || (a.score == b.score && a.match > b.match);
}

// The list must not be empty, since the result of min_element is dereferenced. The returned
// reference points into the list and lives as long as it does.
const Candidate& pick(std::vector<Candidate>& candidates)
{
    // min_element returns the first of equal entries, so shuffling beforehand makes the choice
    // among ties random.
    if (RANDOM.value) {
        std::shuffle(candidates.begin(), candidates.end(), gf_randomEngine());
        return *std::min_element(candidates.begin(), candidates.end(), isBetter);
    }
    // The best one appended last.
    return *std::min_element(candidates.rbegin(), candidates.rend(), isBetter);
}

WeekTime nextHalfHour(WeekTime weekTime)
{
    const uint32_t day = weekDay(weekTime);
    const uint32_t slot = weekSlot(weekTime);
    // The last slot of day 7 leads to slot 0 of day 1, as days run from 1 to 7.
    if (slot >= halfHoursPerDay - 1)
        return makeWeekTime(day >= 7 ? 1 : day + 1, 0);
    return makeWeekTime(day, slot + 1);
}

struct UserStandCache {
    std::mutex mutex;
    LatLon position;
    std::string stand;
    // Tells a kept answer from the initial state; an empty stand is a valid answer and is kept as
    // well.
    bool computed = false;
};

std::string nearestStandWithinReach(LatLon position)
{
    double best = farAwayNm;
    const Stand* nearest = nullptr;
    for (const Stand& stand : parkAirport.stands) {
        const double d = gf_distanceNm(position, stand.position);
        if (d <= userStandReachNm && d < best) {
            best = d;
            nearest = &stand;
        }
    }
    return nearest == nullptr ? std::string() : nearest->id;
}

HoursBitset slotsAround(uint32_t slot, uint32_t window)
{
    HoursBitset mask;
    // The window is cut at the ends of the day and does not reach into a neighbouring day: slot 5
    // with window 10 gives 0 to 15. The comparison keeps the unsigned subtraction from wrapping
    // round.
    const uint32_t first = slot > window ? slot - window : 0;
    const uint32_t last = std::min<uint32_t>(slot + window, halfHoursPerDay - 1);
    for (uint32_t s = first; s <= last; ++s)
        mask.set(s);
    return mask;
}

} // namespace

bool gf_fitsStand(const Aircraft& aircraft, const Stand& stand)
{
    // A stand larger than needed fits too. A half span of 30 m on a radius of 28.2 m lies exactly
    // on the limit, where the rounding allowance keeps the answer true.
    return aircraft.halfSpan - stand.radius <= standFitMarginNm + fitRoundingNm;
}

std::string gf_getUserStand(LatLon position)
{
    static UserStandCache cache;
    // Both mutexes are taken in one step, which avoids a deadlock between them; the table must
    // hold still while its stands are walked.
    std::scoped_lock lock(cache.mutex, gf_standTableMutex());
    if (!parkAirport.standsLoaded || parkAirport.stands.empty() || !g_userOnGround)
        return {};
    if (cache.computed && cache.position.lat == position.lat && cache.position.lon == position.lon)
        return cache.stand;
    cache.stand = nearestStandWithinReach(position);
    cache.position = position;
    cache.computed = true;
    return cache.stand;
}

std::vector<Stand>::iterator gf_findNearestFreeStand(LatLon position, const Aircraft& aircraft, double maxDistance,
                                                     bool allowNamed)
{
    std::vector<Stand>& stands = parkAirport.stands;
    double best = farAwayNm;
    double namedBest = farAwayNm;
    auto result = stands.end();
    auto tooSmall = stands.end();
    auto named = stands.end();
    for (auto stand = stands.begin(); stand != stands.end(); ++stand) {
        if (stand->occupied)
            continue;
        const double d = gf_distanceNm(position, stand->position);
        const bool fits = gf_fitsStand(aircraft, *stand);
        if (d <= maxDistance && d < best) {
            // Distance comes before fit within 20 m: a stand 15 m away that is too small beats a
            // fitting one 30 m away. Beyond 20 m a stand that is too small is passed over.
            if (!fits && d > tooSmallReachNm)
                continue;
            if (!fits)
                tooSmall = stand;
            result = stand;
            best = d;
            // One stand in range is enough to rule out the fallback by name for the rest of the
            // walk.
            allowNamed = false;
        } else if (allowNamed && d <= namedReachNm && d < namedBest && fits && !aircraft.callsignKey.empty() &&
                   std::any_of(stand->options.begin(), stand->options.end(), [&](const StandOption& option) {
                       return lf_optionNamesAircraft(option, aircraft.callsignKey, aircraft);
                   })) {
            named = stand;
            namedBest = d;
        }
    }
    if (result == stands.end())
        result = named;
    // Must come before the lines below: they dereference result, and an unset tooSmall is also the
    // end iterator.
    if (result == stands.end())
        return result;
    // Only the chosen stand is tested; a stand of the wrong kind ends the search without trying
    // the next nearest. Testing before the widening leaves a refused stand unchanged.
    if ((aircraft.category == Rotorcraft) != result->heli)
        return stands.end();
    // If a nearer fitting stand replaced the small one, the two differ and nothing is widened.
    // Otherwise a half span of 30 m sets the radius to 29 m, within the 1.8 m margin, so the
    // aircraft now fits.
    if (result == tooSmall) {
        result->radius = aircraft.halfSpan - widenedMarginNm;
        result->radiusChanged = true;
        gf_countStandUpdate();
    }
    return result;
}

std::vector<Stand>::iterator gf_searchSoftStand(WeekTime weekTime, const Aircraft& aircraft, bool retryNextHalfHour)
{
    std::vector<Stand>& stands = parkAirport.stands;
    std::vector<Candidate> candidates;
    candidates.reserve(256);
    rankForAircraft(weekTime, aircraft, candidates);
    if (candidates.empty()) {
        // The second call passes false, so the search moves on by one half hour at most.
        if (retryNextHalfHour && stands.size() <= fewStands)
            return gf_searchSoftStand(nextHalfHour(weekTime), aircraft, false);
        return stands.end();
    }
    const std::string& id = pick(candidates).standId;
    return std::find_if(stands.begin(), stands.end(), [&](const Stand& stand) { return stand.id == id; });
}

void lf_searchForCoupledCsAroundThisTime(WeekTime weekTime, Aircraft& aircraft)
{
    const uint32_t window = aircraft.category == Heavy ? 14 : 10;
    // The mask covers only the slots of the same day, in line with the day test below.
    const HoursBitset mask = slotsAround(weekSlot(weekTime), window);
    const std::string key = gf_withoutTwinMark(aircraft.callsignKey);
    const auto day = static_cast<int32_t>(weekDay(weekTime));
    for (const Stand& stand : parkAirport.stands) {
        for (const StandOption& option : stand.options) {
            // An option with sequence 0 is not live and is skipped. The key may match either
            // callsign of the pair, and the first hit in table order is taken, not the closest in
            // time. Without a hit the aircraft stays unchanged.
            if (option.sequence != 0 && option.day == day && (option.hours & mask).any() &&
                option.airline == aircraft.airline && !option.secondCallsign.empty() &&
                (option.callsign == key || option.secondCallsign == key)) {
                aircraft.callsign = option.callsign;
                aircraft.secondCallsign = option.secondCallsign;
                return;
            }
        }
    }
}

} // namespace apx

// A recording stand-in for what the admission asks of the rest of the program: it answers from
// its settings and notes every call; and helpers that build aircraft waiting for admission.
#pragma once
#include "airports/stand_table.h"
#include "core/geometry.h"
#include "traffic/admission.h"
#include "motion_recorder.h"
#include "traffic/live_aircraft.h"

#include <algorithm>
#include <cstdint>
#include <fmt/format.h>
#include <set>
#include <string>
#include <vector>

namespace apx::test {

// The admission calls these methods through its context; a test sets the answer fields beforehand
// and reads calls, matcherRuns and searchedAt afterwards. With the default answers nothing is
// refused except by removeFarthestLive, and no free stand is found.
class AdmissionRecorder : public AdmissionServices {
public:
    // In call order, so a test can compare the whole sequence. Pure lookups and the two claim
    // checks leave no note here, and the matcher is counted in matcherRuns.
    std::vector<std::string> calls;
    // Answers.
    bool farthestLiveGone = true; // removeFarthestLive finds nothing to remove
    // Holds ghost keys with their trailing mark, as in "BAW12_", whereas ghostBases holds the keys
    // without it.
    std::set<std::string> removedGhosts;
    std::set<std::string> ghostBases;
    // Points into a stand list owned elsewhere, so it must be set again when that list is rebuilt.
    Stand* freeStand = nullptr;
    std::string standOfUser;
    bool refuseClaim = false;
    bool refuseNeighbour = false;
    bool realOptionChanges = true;
    // A view only: the text assigned must outlive the recorder's use, as a literal does.
    std::string_view matchedTitle = "Airbus A320 Test Air";
    int32_t matcherRuns = 0;
    LatLon searchedAt;

    // Compares whole notes, so the text must match exactly, including the number format.
    bool called(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }

    bool removeFarthestLive(double) override
    {
        calls.push_back("remove farthest");
        return farthestLiveGone;
    }
    bool isRemovedGhost(const std::string& key) override { return removedGhosts.contains(key); }
    // Drops the key's last character before the lookup: "BAW12_" is looked up as "BAW12".
    bool ghostBaseExists(const std::string& key) override { return ghostBases.contains(key.substr(0, key.size() - 1)); }
    void removeGhostOf(const std::string& key) override { calls.push_back("remove ghost of " + key); }
    Stand* findNearestFreeStand(LatLon position, const LiveAircraft&, double maxDistanceNm, bool allowNamed) override
    {
        searchedAt = position;
        // The distance arrives in nautical miles and is noted in metres, for example "stand search
        // 55.0 m named".
        calls.push_back(fmt::format("stand search {:.1F} m{}", maxDistanceNm * 1852.0, allowNamed ? " named" : ""));
        return freeStand;
    }
    std::string userStand(LatLon) override { return standOfUser; }
    // Returning true means refused, and the claim is then cleared as well. Otherwise the claim
    // stays as the caller passed it.
    bool checkStandClaim(bool& claim, uint32_t, const std::string&, LiveAircraft&) override
    {
        if (refuseClaim)
            claim = false;
        return refuseClaim;
    }
    bool checkNeighbourAtCreation(uint32_t, const LiveAircraft&, const Stand&, bool& claim, LiveAircraft&) override
    {
        if (refuseNeighbour)
            claim = false;
        return refuseNeighbour;
    }
    bool addRealOption(uint32_t number, const Aircraft&, bool fillGaps, WeekTime, bool leaving) override
    {
        // The optional words are appended in this order, as in "real option 1 fill leaving".
        calls.push_back(fmt::format("real option {}{}{}", number, fillGaps ? " fill" : "", leaving ? " leaving" : ""));
        return realOptionChanges;
    }
    void setSoftLearnSlot(uint32_t, int32_t slot) override { calls.push_back(fmt::format("soft slot {}", slot)); }
    void checkMaxPark(int32_t n) override { calls.push_back(fmt::format("max park {}", n)); }
    void matchLiveLivery(Aircraft& aircraft) override
    {
        ++matcherRuns;
        // An empty matchedTitle stands for a matcher that found no livery.
        aircraft.liveryTitle = matchedTitle;
    }
};

// A sample of an aircraft standing still.
inline PositionSample standingAt(LatLon position, int32_t playTick)
{
    PositionSample sample = sampleAt(position, playTick, 0.0);
    // Set explicitly, because tests also use samples at 0 knots that are not built as stationary.
    sample.stationary = true;
    return sample;
}

// A new live aircraft with the samples, as the traffic tick builds it from its first line.
inline LiveAircraft newLiveAircraft(std::vector<PositionSample> samples, std::string callsignKey = "BAW12")
{
    // The key serves as callsign too, and the other identity fields are fixed. Each aircraft gets
    // the same hexId, so a test that needs two different ones must change it.
    LiveAircraft aircraft;
    aircraft.samples.assign(samples.begin(), samples.end());
    aircraft.callsignKey = callsignKey;
    aircraft.callsign = callsignKey;
    aircraft.type = "A320";
    aircraft.airline = "BAW";
    aircraft.registration = "G-EUUA";
    aircraft.hexId = 0x400a01;
    return aircraft;
}

} // namespace apx::test

/*
 * Checks that LiveAircraft::findLivery reuses a livery already chosen for the same hexId. Each
 * test builds an aircraft with a fixed hexId, hands it a matcher that counts its runs, and
 * compares the title, the cache entry or the log text afterwards. liveryCache and rejectedTitles
 * are shared by the whole program, so the fixture resets state before a test and empties the
 * rejected titles after it.
 */
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "liveries/matching_outcomes.h"
#include "tests/support/program_state.h"
#include "tests/support/temp_dir.h"
#include "traffic/live_aircraft.h"
#include "traffic/livery_cache.h"

#include <gtest/gtest.h>

#include <string_view>

namespace apx {
namespace {

constexpr std::string_view firstTitle = "FSLTL_A320 British Airways G-EUUA";
constexpr std::string_view secondTitle = "Airbus A320 British Airways";

class LiveryCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::resetProgramState();
        gf_openLog();
        LOG.value = true;
    }
    void TearDown() override
    {
        // A title left here would make a later test refuse its cached livery and run the matcher.
        rejectedTitles.clear();
        gf_closeLog();
    }

    static LiveAircraft aircraftOf(uint32_t hexId)
    {
        LiveAircraft aircraft;
        aircraft.hexId = hexId;
        aircraft.callsignKey = "BAW12";
        aircraft.airline = "BAW";
        aircraft.type = "A320";
        aircraft.registration = "G-EUUA";
        return aircraft;
    }

    // A matcher that names the title and counts its runs.
    std::function<void(Aircraft&)> matcher(std::string_view title)
    {
        // The lambda keeps the fixture by pointer and the title as a view, so both must outlive
        // it.
        return [this, title](Aircraft& aircraft) {
            ++matcherRuns;
            aircraft.liveryTitle = title;
        };
    }

    std::string log()
    {
        // The file is read while the log is still open, so pending lines must be written out
        // first.
        gf_flushLog();
        return test::readFile(dir / "Log.txt");
    }

    test::TempDir dir;
    int matcherRuns = 0;
};

TEST_F(LiveryCache, AnAircraftThatComesBackKeepsItsLivery)
{
    LiveAircraft first = aircraftOf(0x4ca123);
    ASSERT_TRUE(first.findLivery(matcher(firstTitle)));
    EXPECT_EQ(first.liveryTitle, firstTitle);
    EXPECT_EQ(log().find("=c="), std::string::npos);

    LiveAircraft again = aircraftOf(0x4ca123);
    ASSERT_TRUE(again.findLivery(matcher(secondTitle)));
    EXPECT_EQ(again.liveryTitle, firstTitle);
    EXPECT_TRUE(again.fsltl);
    // The second aircraft took the entry of its hexId, so the matcher offering secondTitle did not
    // run.
    EXPECT_EQ(matcherRuns, 1);
    EXPECT_NE(log().find(fmt::format("          {} =c= {}", again.nameRegRouteTypeText(), firstTitle)),
              std::string::npos);

    // Another identifier has its own entry.
    LiveAircraft other = aircraftOf(0x4ca124);
    ASSERT_TRUE(other.findLivery(matcher(secondTitle)));
    EXPECT_EQ(other.liveryTitle, secondTitle);
    EXPECT_EQ(liveryCache.size(), 2u);
}

TEST_F(LiveryCache, ARecreatedAircraftTakesItsCachedLiveryWithoutALogLine)
{
    liveryCache[0x4ca123] = secondTitle;
    LiveAircraft aircraft = aircraftOf(0x4ca123);
    // With a kept heading the cache hit is taken as before, but the =c= line is left out.
    aircraft.keptHeading = 1.5;
    ASSERT_TRUE(aircraft.findLivery(matcher(firstTitle)));
    EXPECT_EQ(aircraft.liveryTitle, secondTitle);
    EXPECT_FALSE(aircraft.fsltl);
    EXPECT_EQ(log().find("=c="), std::string::npos);
}

TEST_F(LiveryCache, ALiveryTheSimulatorRefusedIsMatchedAnew)
{
    liveryCache[0x4ca123] = firstTitle;
    rejectedTitles.push_back(firstTitle);
    LiveAircraft aircraft = aircraftOf(0x4ca123);
    ASSERT_TRUE(aircraft.findLivery(matcher(secondTitle)));
    EXPECT_EQ(aircraft.liveryTitle, secondTitle);
    EXPECT_EQ(matcherRuns, 1);
    EXPECT_EQ(liveryCache.at(0x4ca123), secondTitle);
}

TEST_F(LiveryCache, NoMatchLeavesNoEntryAndAChosenTitleStays)
{
    liveryCache[0x4ca123] = firstTitle;
    rejectedTitles.push_back(firstTitle);
    LiveAircraft unmatched = aircraftOf(0x4ca123);
    // An empty title from the matcher counts as no match.
    EXPECT_FALSE(unmatched.findLivery(matcher("")));
    EXPECT_FALSE(liveryCache.contains(0x4ca123)) << "the refused entry is gone and nothing replaces it";

    LiveAircraft changed = aircraftOf(0x4ca123);
    changed.liveryTitle = secondTitle;
    EXPECT_TRUE(changed.findLivery(matcher(firstTitle)));
    EXPECT_EQ(changed.liveryTitle, secondTitle);
    // The one run belongs to the unmatched aircraft: a title already set returns true without the
    // matcher and is not stored.
    EXPECT_EQ(matcherRuns, 1);
    EXPECT_TRUE(liveryCache.empty());
}

} // namespace
} // namespace apx

// What the matching leaves behind: refused liveries with their limit, the unmatched aircraft
// and the summary in the log; and the aircraft texts of the matcher's log lines.
#include "core/errors.h"
#include "liveries/livery_index.h"
#include "liveries/matching_outcomes.h"
#include "shell/main_window.h"
#include "tests/liveries/index_fixture.h"
#include "traffic/aircraft.h"
#include "traffic/traffic_services.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace apx::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Works on an index of two liveries, enough to refuse titles of different airlines and types. The
// lines logged by the build are dropped in the set-up, so each test sees only its own.
class MatchingOutcomesTest : public LiveryIndexTest {
protected:
    void SetUp() override
    {
        LiveryIndexTest::SetUp();
        buildIndex({livery("AAL", "B738", "AAL 737"), livery("DLH", "A320", "DLH A320")});
        newLogLines();
    }

    // The title is looked up in the index, so the view refers to text that the index holds and not
    // to the argument. The callsign is the same for every aircraft, which is why an AAL failure is
    // logged under DLH4AB as well.
    static Aircraft failed(std::string airline, std::string type, std::string_view title)
    {
        Aircraft record = aircraft(std::move(airline), std::move(type));
        record.callsignKey = "DLH4AB";
        record.liveryTitle = gf_liveryIndexTitle(title);
        return record;
    }
};

const std::string openingBanner =
    "******************************* live traffic livery matching summary *******************************";
const std::string closingBanner(100, '*');

TEST_F(MatchingOutcomesTest, TwentiethFailureRaisesUserError81)
{
    // Nineteen failures pass without an error, each with one log line and the same text in the
    // status line of the main window.
    for (int i = 1; i < 20; ++i)
        EXPECT_NO_THROW(gf_addUncreatableLivery(failed("DLH", "A320", "DLH A320"))) << i;
    EXPECT_EQ(mainWindow.statusText, "DLH4AB \"DLH A320\" could not be created by your Sim!");
    auto lines = newLogLines();
    EXPECT_EQ(lines.size(), 19u);
    EXPECT_EQ(lines.back(), "DLH4AB \"DLH A320\" could not be created by your Sim!");

    const std::string message = "81: there are too many liveries that could not be created by P3D!, see Log.txt";
    try {
        gf_addUncreatableLivery(failed("AAL", "B738", "AAL 737"));
        ADD_FAILURE() << "no error at the 20th failure";
    } catch (const UserErrorException& error) {
        EXPECT_EQ(std::string(error.what()), message);
    }
    // The failure itself is logged first and the error after it, so the title that reached the
    // limit is not lost. The log has its own wording, "===> Error 81, ...", without the hint at
    // Log.txt that the exception carries.
    EXPECT_THAT(newLogLines(), ElementsAre("DLH4AB \"AAL 737\" could not be created by your Sim!", "",
                                           "===> Error 81, there are too many liveries that could not be created by P3D!",
                                           ""));
    EXPECT_THROW(gf_addUncreatableLivery(failed("AAL", "B738", "AAL 737")), UserErrorException);
    // 19 + 1 + 1: a title is recorded before the error is raised, repeats included, and failures
    // after the twentieth raise it again.
    EXPECT_EQ(rejectedTitles.size(), 21u);
    EXPECT_TRUE(gf_isRejectedTitle("AAL 737"));
    // The whole title has to agree; the beginning of a refused title is not refused.
    EXPECT_FALSE(gf_isRejectedTitle("AAL 73"));
}

TEST_F(MatchingOutcomesTest, SummaryWithoutFailures)
{
    // The array counts from 0 and the summary from 1, so index 1 is printed as "  2: 7" and index
    // 5 as "  6: 1". Without refusals the part about P3D is left out.
    matchStepCounts[1] = 7;
    matchStepCounts[5] = 1;
    gf_logLiveryMatchingSummary();
    EXPECT_THAT(newLogLines(), ElementsAre("", openingBanner, "Matches at step: ", "  1: 0", "  2: 7", "  3: 0",
                                           "  4: 0", "  5: 0", "  6: 1", closingBanner, ""));
    EXPECT_EQ(openingBanner.size(), 100u);
}

TEST_F(MatchingOutcomesTest, SummaryListsEachRefusedLiveryOnce)
{
    gf_addUncreatableLivery(failed("DLH", "A320", "DLH A320"));
    gf_addUncreatableLivery(failed("DLH", "A320", "DLH A320"));
    gf_addUncreatableLivery(failed("AAL", "B738", "AAL 737"));
    // All three refusals are kept, while the summary names the DLH A320 once, by type and airline
    // and not by title.
    EXPECT_EQ(rejectedTitles.size(), 3u);
    newLogLines();
    gf_logLiveryMatchingSummary();
    EXPECT_THAT(newLogLines(),
                ElementsAre("", openingBanner, "Matches at step: ", "  1: 0", "  2: 0", "  3: 0", "  4: 0", "  5: 0",
                            "  6: 0", "", "Could not be created by P3D:", "  A320 DLH", "  B738 AAL", closingBanner, ""));
    // The summary changes nothing it reports.
    gf_logLiveryMatchingSummary();
    // Two blank lines at the ends, two banners, seven lines of step counts and four of refusals
    // with their own blank line: 15, the same as the first time.
    EXPECT_EQ(newLogLines().size(), 15u);
}

TEST_F(MatchingOutcomesTest, UnmatchedAircraftOnlyWhenThereAreAny)
{
    gf_logUnmatchedAircraft();
    EXPECT_THAT(newLogLines(), IsEmpty());
    // Put in with UNK first and expected with BAW first, so the list comes out in text order and
    // not in order of arrival.
    unmatchedAircraft.insert("UNK B77W N123AB");
    unmatchedAircraft.insert("BAW A388 G-XLEA");
    gf_logUnmatchedAircraft();
    EXPECT_THAT(newLogLines(), ElementsAre("", "No match found for: ", "BAW A388 G-XLEA", "UNK B77W N123AB", ""));
}

TEST(AircraftTexts, PaddedLogTexts)
{
    Aircraft a;
    a.callsignKey = "KLM1234";
    a.registration = "PH-ABC";
    a.airline = "KLM";
    a.type = "B738";
    a.origin = "AMS";
    // A missing destination leaves blanks behind the arrow, so airline and type stay in their
    // columns: 9 for the callsign, 9 for the registration, 9 for the route and 8 for "KLM B738"
    // make 35.
    EXPECT_EQ(a.nameRegRouteTypeText(), "KLM1234  PH-ABC   AMS->    KLM B738");
    EXPECT_EQ(a.nameRegRouteTypeText().size(), 35u);
    EXPECT_EQ(a.nameRegTypeText(), "KLM1234  PH-ABC KLM B738");
    a.origin.clear();
    a.registration.clear();
    // Without an origin and a destination the arrow goes too, but the width of the route remains.
    EXPECT_EQ(a.nameRegRouteTypeText(), "KLM1234                    KLM B738");

    // Codes are padded but not cut: the five letters of GOVAU stay whole, and "A" is filled up to
    // four characters.
    LiveryData longCodes = livery("GOVAU", "A", "t");
    EXPECT_EQ(gf_airlineTypeText(longCodes), "GOVAU A   ");
    EXPECT_TRUE(gf_sameAirlineAndType(a, livery("KLM", "B738", "x")));
    EXPECT_FALSE(gf_sameAirlineAndType(a, livery("KLM", "b738", "x")));
}

} // namespace
} // namespace apx::test

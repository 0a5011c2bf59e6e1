/*
 * Types text into the option window's edit boxes and checks how it is parsed, limited, refused,
 * saved and reported. On Enter the text is trimmed or converted, compared with the present value
 * and, if it is new and valid, put into the setting; most settings are also written to the
 * parameter file at once. Changes that affect running traffic are left as request flags, which the
 * tests serve with gf_serveOptionRequests. Whether parkAirport.standsLoaded is set decides if
 * parking changes ask for a renewal, and INITIAL_LOAD_ONLY suppresses it.
 */
#include "core/text_helpers.h"
#include "shell/main_loop.h"
#include "shell/option_commands.h"
#include "shell/option_edit_boxes.h"
#include "shell/startup.h"
#include "tests/shell/option_fixture.h"

#include <fmt/format.h>
#include <vector>

namespace apx::test {
namespace {

// One entry typed into MAX_LIVE. The rows run in sequence on the same setting, so a refused text
// is expected to leave the value of the row before it.
struct IntCase {
    std::string typed;
    int32_t value;      // afterwards
    std::string stored; // MAX_LIVE in parameters.xml afterwards
    std::string status;
};

// Numbers outside the limits are clamped, so 1000 gives 300 and -40 gives -1. Reading stops at the
// first character that doesn't fit a whole number, so "2.5e1" gives 2, not 25. Texts far too large
// are refused, even "1e999", whose leading 1 could be read alone; they show no status and are told
// in the log. A single space is invalid, while an empty box means the default.
TEST_F(OptionTest, ANumberBoxAppliesItsTextOnEnterAndRefusesWhatIsNoValue)
{
    // MAX_LIVE: -1 .. 300, default -1.
    const std::vector<IntCase> cases{
        {"150", 150, "150", "The new MAX_LIVE is 150"},
        {"1000", 300, "300", "The new MAX_LIVE is 300"},
        {"  +12abc", 12, "12", "The new MAX_LIVE is 12"},
        {"-40", -1, "-1", "The new MAX_LIVE is -1"},
        {"abc", -1, "-1", "invalid input: abc"},
        {"nan", -1, "-1", "invalid input: nan"},
        {"99999999999", -1, "-1", ""},
        {"1e999", -1, "-1", ""},
        {"-3.5e12", -1, "-1", ""},
        {"2.5e1", 2, "2", "The new MAX_LIVE is 2"},
        {" ", 2, "2", "invalid input:  "},
        {"", -1, "-1", "The new MAX_LIVE is -1"}, // the default
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE("typed \"" + c.typed + "\"");
        enter(MAX_LIVE, c.typed);
        EXPECT_EQ(MAX_LIVE.value, c.value);
        EXPECT_EQ(storedValue("MAX_LIVE"), c.stored);
        EXPECT_EQ(boxText(MAX_LIVE), std::to_string(c.value));
        EXPECT_EQ(status(), c.status);
    }
    EXPECT_NE(log().find("invalid input: abc"), std::string::npos);
    EXPECT_NE(log().find("===> procesTbInt exception stoi, h=99999999999 "), std::string::npos);
    EXPECT_NE(log().find("===> procesTbInt exception stoi, h=1e999 "), std::string::npos);
}

TEST_F(OptionTest, TheSameValueAgainSavesNothing)
{
    MAX_LIVE.value = 150;
    // The file deliberately disagrees with the 150 in memory. If Enter saved the unchanged value,
    // the 77 would be overwritten and the last check would fail.
    writeParameters("<parameter name=\"MAX_LIVE\" value=\"77\"/>\n");
    enter(MAX_LIVE, "150");
    EXPECT_EQ(status(), "Same MAX_LIVE value 150, no changes made");
    EXPECT_NE(log().find("Same MAX_LIVE value 150, no changes made"), std::string::npos);
    EXPECT_EQ(storedValue("MAX_LIVE"), "77");
}

TEST_F(OptionTest, TypingWithoutEnterChangesNothing)
{
    // The box is enabled so that the unchanged value can be put down to the missing Enter and not
    // to a locked box.
    window.setEnabled(AIRPORT_RANGE.controlId, true);
    window.typeText(AIRPORT_RANGE.controlId, "12");
    EXPECT_EQ(AIRPORT_RANGE.value, 20);
    EXPECT_EQ(storedValue("AIRPORT_RANGE"), "<none>");
    // A disabled box takes no Enter.
    window.setEnabled(AIRPORT_RANGE.controlId, false);
    window.typeEnter(AIRPORT_RANGE.controlId, "12");
    EXPECT_EQ(AIRPORT_RANGE.value, 20);
}

TEST_F(OptionTest, TheWantedPercentageHoldsForThisRunOnly)
{
    enter(parking_percentage, "45");
    EXPECT_EQ(parking_percentage.value, 45);
    EXPECT_EQ(storedValue("parking_percentage"), "<none>");
    EXPECT_EQ(status(), "The new parking_percentage is 45");
    // An empty box wants no parked aircraft, for this run too.
    enter(parking_percentage, "");
    EXPECT_EQ(parking_percentage.value, 0);
    EXPECT_EQ(boxText(parking_percentage), "0");
    EXPECT_EQ(storedValue("parking_percentage"), "<none>");
    EXPECT_EQ(status(), "The new parking_percentage is 0");
}

TEST_F(OptionTest, ANewRangeReachesTheTrafficThroughTheWorker)
{
    enter(LATERAL_RANGE, "25");
    EXPECT_EQ(LATERAL_RANGE.value, 25);
    EXPECT_EQ(storedValue("LATERAL_RANGE"), "25");
    EXPECT_TRUE(parkChangesPending);
    // Saving is immediate but the working range still has its former 40; it follows when the
    // request is served, with 25 * 1852 = 46300 metres.
    EXPECT_EQ(lateralRangeNm, 40.0);
    gf_serveOptionRequests();
    EXPECT_EQ(lateralRangeNm, 25.0);
    EXPECT_EQ(lateralRangeMetres, 25 * 1852);
}

// The new limit is remembered in g_userMaxLive only when no park airport is loaded. With one
// loaded, g_userMaxLive keeps the earlier 150 although 90 was entered, but the worker is asked to
// enforce the limit either way.
TEST_F(OptionTest, ANewMaximumOfLiveAircraftIsRememberedAndEnforcedByTheWorker)
{
    enter(MAX_LIVE, "150");
    EXPECT_EQ(g_userMaxLive, 150);
    EXPECT_FALSE(parkChangesPending);
    EXPECT_TRUE(g_maxLiveRequest);
    gf_serveOptionRequests();
    EXPECT_FALSE(g_maxLiveRequest);

    // With a park airport loaded the park airport's file notes the change instead.
    parkAirport.standsLoaded = true;
    enter(MAX_LIVE, "90");
    EXPECT_EQ(g_userMaxLive, 150);
    EXPECT_TRUE(parkChangesPending);
    EXPECT_TRUE(g_maxLiveRequest);
}

// Going from 2 to 1 offers no further chance of a match and raises nothing. Going from 1 to 3
// does, so aircraft that stayed unmatched have to be tried again.
TEST_F(OptionTest, ADeeperMatchingAsksForTheUnmatchedAircraftToBeMatchedAgain)
{
    MATCHING_DEPTH.value = 2;
    enter(MATCHING_DEPTH, "1");
    EXPECT_FALSE(g_clearUnmatchedRequest);
    enter(MATCHING_DEPTH, "3");
    EXPECT_TRUE(g_clearUnmatchedRequest);
    EXPECT_EQ(storedValue("MATCHING_DEPTH"), "3");
}

TEST_F(OptionTest, AParkingSettingTellsWhenTheRenewalWillRespond)
{
    enter(CUSTOM_MAX_PARK, "20");
    EXPECT_EQ(status(), "The new CUSTOM_MAX_PARK is 20") << "no park airport: no renewal";
    EXPECT_FALSE(g_renewalPending);

    parkAirport.standsLoaded = true;
    // The wait runs to the next multiple of 30 seconds: at 29 it is 1, which also needs the
    // singular "second", and at 45 it is 60 - 45 = 15.
    g_secondsCounter = 29;
    enter(CUSTOM_MAX_PARK, "21");
    EXPECT_EQ(status(), "Apronix_P3D will respond in 1 second ...");
    EXPECT_TRUE(g_renewalPending);
    EXPECT_TRUE(parkChangesPending);

    g_secondsCounter = 45;
    enter(CUSTOM_MAX_PARK, "22");
    EXPECT_EQ(status(), "Apronix_P3D will respond in 15 seconds ...");

    // Initial Load Only: nothing to renew, the status line is cleared.
    g_renewalPending = false;
    INITIAL_LOAD_ONLY.value = true;
    enter(CUSTOM_MAX_PARK, "23");
    EXPECT_EQ(status(), "");
    EXPECT_FALSE(g_renewalPending);
}

// The box works in hours, but the file holds a step number under MAX_FIT. Steps are half hours
// starting at 0.5, so the number is hours * 2 - 1: 0.5 gives 0, 3.5 gives 6 and 24 gives 47.
struct FitCase {
    std::string typed;
    float hours;
    std::string maxFit; // stored, "<none>" when not written
};

TEST_F(OptionTest, TheMaximumFitIsAWholeOrHalfHourAndRefusesWhatIsNoNumber)
{
    parkAirport.standsLoaded = true;
    INITIAL_LOAD_ONLY.value = true; // no renewal hint over the outcome
    const std::vector<FitCase> cases{
        {"3.3", 3.5f, "6"},     {"0.2", 0.5f, "0"},     {"30", 24.0f, "47"}, {" 7.74xyz", 7.5f, "14"},
        {"nan", 7.5f, "14"},    {"inf", 7.5f, "14"},    {"1e999", 7.5f, "14"}, {"abc", 7.5f, "14"},
        {"-inf", 7.5f, "14"},   {" ", 7.5f, "14"},      {"", 24.0f, "47"}, // the default
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE("typed \"" + c.typed + "\"");
        enter(MAX_FIT_FL, c.typed);
        EXPECT_EQ(MAX_FIT_FL.value, c.hours);
        EXPECT_EQ(storedValue("MAX_FIT"), c.maxFit);
        EXPECT_EQ(boxText(MAX_FIT_FL), gf_floatToText(c.hours));
    }
    for (const char* refused : {"nan", "inf", "1e999", "abc"})
        EXPECT_NE(log().find(fmt::format("procesTbFloat exception stof, h={} ", refused)), std::string::npos) << refused;
    // The message for hours has no arrow in front, unlike the one for whole numbers, and the exact
    // log text is part of what is checked.
    EXPECT_EQ(log().find("===> procesTbFloat"), std::string::npos);
}

TEST_F(OptionTest, AnEmptyBoxResetsItsSettingToTheDefault)
{
    AIRPORT_RANGE.setAndSave(35);
    enter(AIRPORT_RANGE, "");
    EXPECT_EQ(AIRPORT_RANGE.value, 20);
    EXPECT_EQ(storedValue("AIRPORT_RANGE"), "20");
    EXPECT_EQ(boxText(AIRPORT_RANGE), "20");
    EXPECT_EQ(status(), "The new AIRPORT_RANGE is 20");

    parkAirport.standsLoaded = true;
    INITIAL_LOAD_ONLY.value = true;
    enter(MAX_FIT_FL, "3");
    // The text is typed without Enter and the handler is called directly, which makes its return
    // value available to the test.
    window.typeText(MAX_FIT_FL.controlId, "");
    EXPECT_TRUE(procesTbFloat(MAX_FIT_FL));
    EXPECT_EQ(MAX_FIT_FL.value, 24.0f);
    EXPECT_EQ(MAX_FIT.value, 47);
    EXPECT_EQ(storedValue("MAX_FIT"), "47");
    EXPECT_EQ(boxText(MAX_FIT_FL), "24");
    // The status line writes the hours with one decimal, while the box shows the same value as
    // "24".
    EXPECT_EQ(status(), "The new MAX_FIT_FL is 24.0");
    parkAirport.standsLoaded = false;
    INITIAL_LOAD_ONLY.value = false;
}

TEST_F(OptionTest, TheMaximumFitReportsItsNewValueAndIgnoresEnterWithoutAParkAirport)
{
    enter(MAX_FIT_FL, "3");
    EXPECT_EQ(MAX_FIT_FL.value, 24.0f);
    EXPECT_EQ(storedValue("MAX_FIT"), "<none>");
    parkAirport.standsLoaded = true;
    INITIAL_LOAD_ONLY.value = true;
    // The ignored Enter left "3" standing in the box, so calling the handler once stands are
    // loaded applies it without typing it again.
    procesTbFloat(MAX_FIT_FL);
    EXPECT_EQ(status(), "The new MAX_FIT_FL is 3.0");
    enter(MAX_FIT_FL, "3");
    EXPECT_EQ(status(), "Same MAX_FIT_FL value 3, no changes made");
}

// Three characters are too short and nine too long. A valid entry is trimmed and upper-cased
// before it is stored, so "  ezy12ab " and "EZY12AB" count as the same callsign.
TEST_F(OptionTest, ABlockedCallsignIsCheckedUpperCasedSavedAndLeftToTheWorker)
{
    enter(BLOCK_CALLSIGN, "abc");
    EXPECT_EQ(status(), "callsign \"abc\" is not valid");
    EXPECT_EQ(boxText(BLOCK_CALLSIGN), "");
    enter(BLOCK_CALLSIGN, "abcdefghi");
    EXPECT_EQ(status(), "callsign \"abcdefghi\" is not valid");
    EXPECT_FALSE(g_blockRequest);

    enter(BLOCK_CALLSIGN, "  ezy12ab ");
    EXPECT_EQ(BLOCK_CALLSIGN.getValue(), "EZY12AB");
    EXPECT_EQ(storedValue("BLOCK_CALLSIGN"), "EZY12AB");
    EXPECT_EQ(boxText(BLOCK_CALLSIGN), "EZY12AB");
    EXPECT_TRUE(window.isEnabled(unblockButton.controlId));
    EXPECT_EQ(status(), "live aircraft with callsign \"EZY12AB\" will be blocked");
    EXPECT_TRUE(g_blockRequest);

    // The flag is lowered as if the worker had served it, which shows that repeating the callsign
    // raises no new request.
    g_blockRequest = false;
    enter(BLOCK_CALLSIGN, "EZY12AB");
    EXPECT_EQ(status(), "callsign \"EZY12AB\" was already set ...");
    EXPECT_FALSE(g_blockRequest);

    enter(BLOCK_CALLSIGN, "");
    EXPECT_EQ(BLOCK_CALLSIGN.getValue(), "");
    EXPECT_EQ(storedValue("BLOCK_CALLSIGN"), "");
    EXPECT_FALSE(window.isEnabled(unblockButton.controlId));
    // Emptying the box is a change for the worker as well: it has to stop blocking the old
    // callsign.
    EXPECT_TRUE(g_blockRequest);
    EXPECT_NE(log().find("live aircraft with callsign \"EZY12AB\" will be blocked"), std::string::npos);
}

// The checks come in steps: five letters fail on form, "egll" is upper-cased and found to be set
// already, and "ZZZZ" has the right form but is no known airport. After a refusal the box shows
// the current destination again in place of the typed text.
TEST_F(OptionTest, ADestinationMustBeAKnownFourLetterCode)
{
    DESTINATION.setAndSave("EGLL");
    enter(DESTINATION, "EDDFX");
    EXPECT_EQ(status(), "destination \"EDDFX\" is not valid");
    EXPECT_EQ(boxText(DESTINATION), "EGLL");
    enter(DESTINATION, "egll");
    EXPECT_EQ(status(), "destination \"EGLL\" was already set ...");
    enter(DESTINATION, "zzzz");
    EXPECT_EQ(status(), "destination \"ZZZZ\" is unknown ...");
    EXPECT_EQ(DESTINATION.getValue(), "EGLL");
    EXPECT_EQ(boxText(DESTINATION), "EGLL");
}

TEST_F(OptionTest, AnEmptyDestinationHoldsForThisRunOnly)
{
    DESTINATION.setAndSave("EGLL");
    enter(DESTINATION, "");
    EXPECT_EQ(DESTINATION.getValue(), "");
    // The file keeps EGLL although the setting in memory is empty, in contrast to BLOCK_CALLSIGN,
    // whose empty value is written.
    EXPECT_EQ(storedValue("DESTINATION"), "EGLL");
    EXPECT_TRUE(window.isEnabled(rereadButton.controlId));
    EXPECT_EQ(status(), "destination set to empty");
}

TEST_F(OptionTest, TheRunPhaseSetsTheDestinationItself)
{
    // The button starts enabled so that the call can be seen to lock it.
    window.setEnabled(rereadButton.controlId, true);
    gf_setDestination("EDDF", {50.03, 8.57});
    EXPECT_EQ(DESTINATION.getValue(), "EDDF");
    EXPECT_EQ(storedValue("DESTINATION"), "EDDF");
    EXPECT_EQ(boxText(DESTINATION), "EDDF");
    EXPECT_EQ(status(), "New destination: EDDF");
    EXPECT_FALSE(window.isEnabled(rereadButton.controlId));
}

TEST_F(OptionTest, AnExistingInstallPathIsSavedAndRestartsTheProgram)
{
    // The folder name contains a space, so trimming may take blanks off the ends of the entered
    // path but not out of its middle.
    const std::filesystem::path sim = dir / "Prepar3D v5";
    std::filesystem::create_directories(sim);
    mainWindow.showError("151: no simulator");
    // The box is ALL_INSTALL_PATH, but an accepted path goes into SIM_INSTALL_PATH. A folder that
    // doesn't exist must leave that parameter unwritten.
    enter(ALL_INSTALL_PATH, (dir / "nowhere").string());
    EXPECT_EQ(status(), "This install path does not exist: " + (dir / "nowhere").string());
    EXPECT_EQ(storedValue("SIM_INSTALL_PATH"), "<none>");

    enter(ALL_INSTALL_PATH, "  " + sim.string() + " ");
    EXPECT_EQ(SIM_INSTALL_PATH.getValue(), sim.string());
    EXPECT_EQ(storedValue("SIM_INSTALL_PATH"), sim.string());
    EXPECT_EQ(status(), "Install path exists, Apronix_P3D will restart");
    EXPECT_TRUE(logShows("Exiting: RESTART_IPP"));
}

TEST_F(OptionTest, AnEmptyInstallPathBoxEmptiesTheStoredPathOnlyWhenOneIsSet)
{
    enter(ALL_INSTALL_PATH, "");
    EXPECT_EQ(storedValue("SIM_INSTALL_PATH"), "<none>");
    SIM_INSTALL_PATH.setAndSave("/sims/p3d");
    enter(ALL_INSTALL_PATH, " ");
    EXPECT_EQ(SIM_INSTALL_PATH.getValue(), "");
    EXPECT_EQ(storedValue("SIM_INSTALL_PATH"), "");
    EXPECT_FALSE(g_exiting);
}

} // namespace
} // namespace apx::test

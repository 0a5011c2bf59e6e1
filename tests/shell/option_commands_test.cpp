/*
 * Clicks the option window's check boxes and buttons and checks what becomes of the setting in
 * memory, the stored parameter, the status line and the enabled state of the controls. A click
 * takes effect in two steps: the handler saves and shows its hint at once, but leaves work on
 * ranges, lights and blocking as a request flag. The tests call gf_serveOptionRequests themselves
 * in place of the worker, so the state between click and service can be checked too. Settings and
 * flags are globals, so a test first sets the ones its outcome depends on.
 */
#include "core/parameter_file.h"
#include "liveries/livery_index.h"
#include "shell/auto_range.h"
#include "shell/main_loop.h"
#include "shell/option_commands.h"
#include "shell/startup.h"
#include "tests/shell/option_fixture.h"
#include "traffic/traffic_services.h"

#include <vector>

namespace apx::test {
namespace {

struct CheckBoxCase {
    CheckBoxParameter* box;
    std::string hintOn;  // empty: the status line is cleared
    std::string hintOff;
};

// Two clicks per box cover both directions from whatever value the box starts with, and leave it
// as it was. A box that starts true is expected to go false and show hintOff, then true and show
// hintOn.
TEST_F(OptionTest, EveryCheckBoxClickFlipsItsSettingSavesItAtOnceAndShowsItsHint)
{
    awaitingRealTraffic = false; // no rescan restart
    const std::vector<CheckBoxCase> cases{
        {&SCAN_LIVERIES,
         "Your liveries will be scanned at the next start of Apronix_P3D, recommended after you have add/removed AI "
         "aircraft models/liveries",
         ""},
        {&SCAN_AIRPORTS,
         "Your airports will be scanned at the next start of Apronix_P3D, recommended after you have add/removed "
         "airports",
         ""},
        {&LIG_AUTOMATIC, "", "The liveries defined by your lfolder parameters will be scanned"},
        {&LIG_PRIORITIZE, "Liveries in lower lfolders that are already available will be skipped", ""},
        {&AFG_AUTOMATIC, "", "The airports defined by your afolder parameters will be scanned"},
        {&SUPPRESS_STUB, "Exclude FSLTL-liveries titles ending with _STUB from scan", ""},
        {&COLLISION_USER_AIR, "", "Be aware, no collision avoidance with user aircraft in the air"},
        {&COLLISION_USER_GND, "", "Be aware, no collision avoidance with user aircraft on the ground"},
        {&COLLISION_LIVE_PARKED_GND, "", "Be aware, no collision avoidance with live aircraft vs parked static on the ground"},
        {&GUID_CHANGES, "", "Be aware, no more livery updates: you miss correct data for Learn, LittleNavMap, etc.."},
        {&ALWAYS_ON_TOP, "Apronix_P3D's window will remain visible", ""},
        {&AEROWINX, "Note: This mode is for Aerowinx PSX users only, please re-start Apronix_P3D", ""},
        {&INITIAL_LOAD_ONLY, "Initial Load Only: static parked aircraft are generated once, no renewal every 20 minutes",
         ""},
    };
    for (const CheckBoxCase& c : cases) {
        for (int click = 0; click < 2; ++click) {
            // The expected value has to be taken before the click, because the click changes the
            // value it is derived from.
            const bool on = !c.box->value;
            SCOPED_TRACE(c.box->name + (on ? " on" : " off"));
            // The marker text makes an empty hint meaningful: the status must change from "before"
            // to empty, so a handler that never touched the line would fail.
            mainWindow.showStatus("before", false);
            window.click(c.box->controlId);
            EXPECT_EQ(c.box->value, on);
            EXPECT_EQ(window.isChecked(c.box->controlId), on);
            EXPECT_EQ(storedValue(c.box->name), on ? "true" : "false");
            EXPECT_EQ(status(), on ? c.hintOn : c.hintOff);
        }
    }
    EXPECT_FALSE(g_exiting);
}

// Here the marker must survive the click, the opposite of the boxes with hints: the setting is
// saved and the status line is left alone.
TEST_F(OptionTest, CheckBoxesWithoutAFollowUpOnlySave)
{
    for (CheckBoxParameter* box : {&LOG, &LIGHT_AIRCRAFT, &HELICOPTERS, &HIGH_PERF_AIRCRAFT, &LEARN_SOFT}) {
        SCOPED_TRACE(box->name);
        mainWindow.showStatus("before", false);
        const bool on = !box->value;
        window.click(box->controlId);
        EXPECT_EQ(storedValue(box->name), on ? "true" : "false");
        EXPECT_EQ(status(), "before");
    }
    EXPECT_FALSE(parkChangesPending);
}

// While real traffic is still awaited, a scan can be made up for by restarting, so the hint drops
// its "at the next start" part and the exit reason appears in the log.
TEST_F(OptionTest, SwitchingAScanOnBeforeRealTrafficConnectedRestartsTheProgram)
{
    // Value and check mark are set together so that the click starts from a box that is off in
    // both places and switches it on.
    SCAN_LIVERIES.value = false;
    SCAN_LIVERIES.setCheckMark();
    liveryIndexBuilt = true;
    awaitingRealTraffic = true;
    window.click(SCAN_LIVERIES.controlId);
    EXPECT_EQ(status(), "Your liveries will be scanned");
    // The index must count as not built any more, or the requested scan would have no effect on
    // it.
    EXPECT_FALSE(liveryIndexBuilt);
    EXPECT_TRUE(logShows("Your liveries will be scanned"));
    EXPECT_TRUE(logShows("Exiting: RESTART_IPP"));
}

TEST_F(OptionTest, SwitchingTheAirportScanOnBeforeRealTrafficConnectedRestartsTheProgram)
{
    SCAN_AIRPORTS.value = false;
    SCAN_AIRPORTS.setCheckMark();
    awaitingRealTraffic = true;
    window.click(SCAN_AIRPORTS.controlId);
    EXPECT_EQ(status(), "Your airports will be scanned");
    EXPECT_TRUE(logShows("Exiting: RESTART_IPP"));
}

// The first click gives the empty "off" hint and the second switches the scan on again. With
// awaitingRealTraffic false, neither may drop the built livery index or end the program.
TEST_F(OptionTest, AScanSwitchedOffOrOnAfterRealTrafficConnectedDoesNotRestart)
{
    awaitingRealTraffic = false;
    liveryIndexBuilt = true;
    window.click(SCAN_LIVERIES.controlId); // on by default: now off
    EXPECT_EQ(status(), "");
    window.click(SCAN_LIVERIES.controlId);
    EXPECT_TRUE(liveryIndexBuilt);
    EXPECT_FALSE(g_exiting);
}

TEST_F(OptionTest, StayOnTopAsksTheWindowToStayAbove)
{
    window.click(ALWAYS_ON_TOP.controlId);
    EXPECT_TRUE(window.topmost());
    window.click(ALWAYS_ON_TOP.controlId);
    EXPECT_FALSE(window.topmost());
}

// The manual range is kept in g_manualRange while the automatic one is in force. Switching off
// raises a request, and serving it copies 25 into the setting, the box and both working ranges: 25
// nautical miles are 25 * 1852 = 46300 metres.
TEST_F(OptionTest, AutoRangeOffBringsBackTheManualRangeThroughTheWorker)
{
    ASSERT_TRUE(AUTO_RANGE.value);
    g_manualRange = 25;
    LATERAL_RANGE.value = 10;
    lateralRangeNm = 10;
    lateralRangeMetres = 18520;
    // This flag goes with the range of 10 set above, so it has to fall when the range becomes 25.
    g_tenMileRange = true;
    window.click(AUTO_RANGE.controlId);
    EXPECT_EQ(storedValue("AUTO_RANGE"), "false");
    EXPECT_TRUE(parkChangesPending);
    EXPECT_TRUE(window.isEnabled(LATERAL_RANGE.controlId));
    EXPECT_FALSE(window.isEnabled(AUTO_RANGE_ABOVE_HEIGHT.controlId));
    // Until the worker serves the request the range stays as the worker set it.
    EXPECT_EQ(lateralRangeNm, 10.0);
    EXPECT_TRUE(g_autoRangeRequest);

    gf_serveOptionRequests();
    EXPECT_FALSE(g_autoRangeRequest);
    EXPECT_EQ(LATERAL_RANGE.value, 25);
    EXPECT_EQ(lateralRangeNm, 25.0);
    EXPECT_EQ(lateralRangeMetres, 25 * 1852);
    EXPECT_FALSE(g_tenMileRange);
    EXPECT_EQ(boxText(LATERAL_RANGE), "25");
    EXPECT_EQ(storedValue("LATERAL_RANGE"), "<none>") << "the manual range is not saved again";

    // On again: the range box is locked and the present range becomes the manual one.
    LATERAL_RANGE.value = 30;
    // The manual range is taken over during the click itself, before the worker serves anything. A
    // later change of LATERAL_RANGE by the automatic range therefore can't overwrite the 30.
    window.click(AUTO_RANGE.controlId);
    EXPECT_EQ(g_manualRange, 30);
    EXPECT_FALSE(window.isEnabled(LATERAL_RANGE.controlId));
    EXPECT_TRUE(window.isEnabled(AUTO_RANGE_ABOVE_HEIGHT.controlId));
    EXPECT_TRUE(g_autoRangeRequest);
}

// Several actions can pile up before one service, and the outcome must be as if they had been
// served one by one. The three parts run on from each other, so each starts with the range and the
// AUTO_RANGE state the previous one left.
TEST_F(OptionTest, RangeActionsBeforeTheWorkerServesThemKeepTheirOrder)
{
    AUTO_RANGE.value = true;
    window.setChecked(AUTO_RANGE.controlId, true);
    g_autoRangeRequest = false;
    g_lateralRangeRequest = false;
    g_manualRange = 40;
    LATERAL_RANGE.value = 10;
    gf_setLateralRange(10);
    // Off, then a range typed: the typed range works.
    window.click(AUTO_RANGE.controlId);
    // The click has already asked for the manual range of 40 to come back. The typed 25 is newer
    // and must win, in the working range as well as in the box and the file.
    enter(LATERAL_RANGE, "25");
    gf_serveOptionRequests();
    EXPECT_EQ(LATERAL_RANGE.value, 25);
    EXPECT_EQ(lateralRangeNm, 25.0);
    EXPECT_EQ(lateralRangeMetres, 25 * 1852);
    EXPECT_EQ(boxText(LATERAL_RANGE), "25");
    EXPECT_EQ(storedValue("LATERAL_RANGE"), "25");

    // A range typed, then on and off again: the typed range comes back.
    enter(LATERAL_RANGE, "30");
    // Switching on stores the typed 30 as the manual range and switching off asks for it back, so
    // a single service ends at 30.
    window.click(AUTO_RANGE.controlId);
    window.click(AUTO_RANGE.controlId);
    gf_serveOptionRequests();
    EXPECT_EQ(LATERAL_RANGE.value, 30);
    EXPECT_EQ(lateralRangeNm, 30.0);

    // A range typed, then on: the automatic range works.
    enter(LATERAL_RANGE, "35");
    window.click(AUTO_RANGE.controlId);
    gf_serveOptionRequests();
    // The automatic range isn't fixed here. It is enough that it differs from the typed 35 and
    // that the setting and the working range agree, while 35 is kept for the next switch-off.
    EXPECT_NE(lateralRangeNm, 35.0);
    EXPECT_EQ(lateralRangeNm, LATERAL_RANGE.value);
    EXPECT_EQ(g_manualRange, 35);
    parkChangesPending = false;
}

// The expected list holds the parked objects first, then the live ones at a stand. Only objects
// already in the simulator count: 12 and 23 are still being created and 22 is taxiing, which
// leaves 11, 13 and 21.
TEST_F(OptionTest, TheLightsOfParkedAircraftAreLeftToTheWorker)
{
    for (const auto& [id, state] : {std::pair{11u, inSimulator}, {12u, createRequested}, {13u, inSimulator}}) {
        AiAircraft parked;
        parked.objectId = id;
        parked.objectState = state;
        g_parkedAircraft.push_back(parked);
    }
    LiveAircraft atStandLive;
    atStandLive.objectId = 21;
    atStandLive.objectState = inSimulator;
    atStandLive.movementState = atStand;
    // Each of the two copies differs from the accepted aircraft in one state besides its id, so
    // its absence from the list has a single cause.
    LiveAircraft taxiingLive = atStandLive;
    taxiingLive.objectId = 22;
    taxiingLive.movementState = taxiing;
    LiveAircraft createdAtStand = atStandLive;
    createdAtStand.objectId = 23;
    createdAtStand.objectState = createRequested;
    g_liveAircraft = {taxiingLive, atStandLive, createdAtStand};

    window.click(NAV_LIGHTS_WHILE_PARKED.controlId);
    EXPECT_EQ(storedValue("NAV_LIGHTS_WHILE_PARKED"), "false");
    EXPECT_TRUE(g_navLightsRequest);
    EXPECT_EQ(lf_parkedObjectIds(), (std::vector<uint32_t>{11, 13, 21}));
    gf_serveOptionRequests();
    EXPECT_FALSE(g_navLightsRequest);
}

// INITIAL_LOAD_ONLY and LEARN_SOFT are both clicked with no stands loaded and must leave the flag
// down; the same LEARN_SOFT click raises it once stands are loaded.
TEST_F(OptionTest, ParkingOptionsNoteTheChangeOnlyWhileAParkAirportIsLoaded)
{
    window.click(INITIAL_LOAD_ONLY.controlId);
    window.click(LEARN_SOFT.controlId);
    EXPECT_FALSE(parkChangesPending);
    parkAirport.standsLoaded = true;
    window.click(LEARN_SOFT.controlId);
    EXPECT_TRUE(parkChangesPending);
}

TEST_F(OptionTest, ParkingModesRequestARenewalWhileAParkAirportIsLoaded)
{
    window.click(PARK_SOFT.controlId);
    EXPECT_FALSE(g_renewalPending);
    EXPECT_EQ(storedValue("PARK_SOFT"), "false");
    parkAirport.standsLoaded = true;
    // Renewals are served on a 30-second beat, so at second 20 the hint has to announce 30 - 20 =
    // 10 seconds.
    g_secondsCounter = 20;
    window.click(WEEK.controlId);
    EXPECT_TRUE(g_renewalPending);
    EXPECT_TRUE(parkChangesPending);
    EXPECT_EQ(status(), "Apronix_P3D will respond in 10 seconds ...");
}

TEST_F(OptionTest, UnblockWithoutABlockedCallsignChangesNothing)
{
    click(unblockButton);
    EXPECT_EQ(status(), "Nothing to block or unblock...");
    EXPECT_FALSE(g_blockRequest);
}

TEST_F(OptionTest, UnblockEndsTheBlockingOfTheCallsign)
{
    BLOCK_CALLSIGN.setAndSave("EZY12AB");
    click(unblockButton);
    EXPECT_EQ(BLOCK_CALLSIGN.getValue(), "");
    EXPECT_EQ(storedValue("BLOCK_CALLSIGN"), "");
    EXPECT_FALSE(window.isEnabled(unblockButton.controlId));
    // The message names the old callsign although the setting is already empty, so the handler has
    // to read it before clearing it.
    EXPECT_EQ(status(), "no more blocking of live aircraft \"EZY12AB\"");
    EXPECT_TRUE(g_blockRequest);
}

TEST_F(OptionTest, RereadAndFlushStaticRaiseTheirRequestsAndWaitDisabled)
{
    // The destination box is enabled first so that finding it disabled afterwards is the work of
    // the reread click.
    window.setEnabled(DESTINATION.controlId, true);
    click(rereadButton);
    EXPECT_TRUE(g_rereadRequest);
    EXPECT_FALSE(window.isEnabled(rereadButton.controlId));
    EXPECT_FALSE(window.isEnabled(DESTINATION.controlId));

    click(flushStaticButton);
    EXPECT_TRUE(g_flushStaticRequest);
    EXPECT_FALSE(window.isEnabled(flushStaticButton.controlId));
    EXPECT_EQ(status(), "All static parked aircraft will be removed ...");
}

TEST_F(OptionTest, EveryCommandRepaintsTheOptionsPanelAndAnUnknownIdDoesNothingElse)
{
    mainWindow.showStatus("before", false);
    // Rectangles recorded so far are taken away first, so the next check sees just the repaint
    // caused by the command.
    window.takeInvalidated();
    // The id is the low 16 bits, here 40000, which belongs to no control; the upper half 0x1234
    // must be ignored.
    lf_onCommand(window, 0x12340000u | 40000u);
    EXPECT_EQ(window.takeInvalidated(), (std::vector<gui::Rect>{optionsPanel}));
    EXPECT_EQ(status(), "before");
    EXPECT_FALSE(g_rereadRequest || g_flushStaticRequest || g_blockRequest);
    // The high bits of wParam are not part of the id.
    lf_onCommand(window, 0x10000u | LOG.controlId);
    EXPECT_EQ(storedValue("LOG"), "false");
}

TEST_F(OptionTest, TheParkingControlsAreLockedWhileParkingIsComputed)
{
    const std::vector<WindowControl*> parkingControls{&parking_percentage, &CUSTOM_MAX_PARK, &MAX_FIT_FL,
                                                      &INITIAL_LOAD_ONLY,  &PARK_FAKE,       &PARK_SOFT,
                                                      &WEEK,               &flushStaticButton, &rereadButton};
    mainWindow.showStatus("before", false);
    gf_disableParkingControls();
    EXPECT_TRUE(parkingBusy);
    for (const WindowControl* control : parkingControls)
        EXPECT_FALSE(window.isEnabled(control->controlId)) << control->controlId;
    // LOG has nothing to do with parking and must stay usable during the lock.
    EXPECT_TRUE(window.isEnabled(LOG.controlId));
    EXPECT_EQ(status(), "");

    gf_enableParkingControls();
    EXPECT_FALSE(parkingBusy);
    // Unlocking also restarts the countdown to the next renewal, at 19 minutes.
    EXPECT_EQ(mainWindow.minutesToRenewal, 19);
    for (const WindowControl* control : parkingControls)
        EXPECT_TRUE(window.isEnabled(control->controlId)) << control->controlId;
}

} // namespace
} // namespace apx::test

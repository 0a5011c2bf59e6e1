/*
 * Turns clicks on the option check boxes and buttons into saved settings, status hints and
 * requests to the worker. lf_onCommand resolves the control id, first against the check boxes and
 * then against three buttons; a clicked box is flipped and saved, and a table keyed by the
 * parameter's address supplies what else has to happen. Handlers raise atomic flags that
 * gf_serveOptionRequests takes in the main loop, so a setting has to hold its new value before its
 * flag goes up. A pair of functions locks and unlocks the parking controls around a calculation.
 */
#include "shell/option_commands.h"

#include "airports/parking_services.h"
#include "core/parameter_catalogue.h"
#include "core/parameter_registry.h"
#include "liveries/livery_index.h"
#include "shell/auto_range.h"
#include "shell/error_reporting.h"
#include "shell/final_exit.h"
#include "shell/main_window.h"
#include "shell/option_edit_boxes.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "traffic/traffic_services.h"

#include <fmt/format.h>

#include <functional>
#include <map>
#include <string_view>

namespace apx {

namespace {

constexpr std::string_view productName = "Apronix_P3D";
// Seconds before the rescan restart.
constexpr int32_t rescanRestartSeconds = 2;

void lf_hint(std::string_view text, bool log = false)
{
    mainWindow.showStatus(text, log);
}

void lf_clear()
{
    mainWindow.clearStatus();
}

// A hint on switching on, the status line cleared on switching off (or the other way round).
std::function<void(bool)> lf_hintWhen(bool state, std::string text)
{
    // The text is moved into the closure because the table of follow-ups keeps the closure for the
    // rest of the run, long after the argument is gone.
    return [state, text = std::move(text)](bool on) {
        if (on == state)
            lf_hint(text);
        else
            lf_clear();
    };
}

void lf_noteParkChange()
{
    if (parkAirport.standsLoaded)
        parkChangesPending = true;
}

// laterHint is a format string with one {} for the product name. It arrives as a run-time value
// and so needs fmt::runtime; a malformed one throws instead of failing to compile.
void lf_rescanOn(std::string_view what, std::string_view laterHint)
{
    if (awaitingRealTraffic) {
        lf_hint(fmt::format("Your {} will be scanned", what), true);
        gf_startFinalExit(ExitReason::RestartIpp, rescanRestartSeconds);
    } else {
        lf_hint(fmt::format(fmt::runtime(laterHint), productName));
    }
}

void lf_setTopmost(bool on)
{
    if (gui::Window* window = mainWindow.hwnd)
        window->setTopmost(on);
}

// On switching on, the current range is kept in g_manualRange before the request goes up, because
// the worker takes it from there on switching off. With a range of 40, switching on keeps 40, and
// switching off later brings 40 back.
void lf_switchAutoRange(bool on)
{
    parkChangesPending = true;
    LATERAL_RANGE.enable(!on);
    AUTO_RANGE_ABOVE_HEIGHT.enable(on);
    if (on)
        g_manualRange = LATERAL_RANGE.value.load();
    else
        lf_clear();
    // The range itself belongs to the worker, which sets it from the switch's state.
    g_autoRangeRequest = true;
}

using FollowUp = std::function<void(bool on)>;

// Built on the first call and kept. The keys are addresses, so an entry matches that one parameter
// object; a box without an entry is flipped and saved and nothing more.
const std::map<const CheckBoxParameter*, FollowUp>& lf_followUps()
{
    static const std::map<const CheckBoxParameter*, FollowUp> followUps{
        {&SCAN_LIVERIES,
         [](bool on) {
             if (!on)
                 return lf_clear();
             // Only the case in which lf_rescanOn restarts the program marks the index as not
             // built; otherwise the flag stays and the click just gives a hint.
             if (awaitingRealTraffic)
                 liveryIndexBuilt = false;
             lf_rescanOn("liveries", "Your liveries will be scanned at the next start of {}, recommended after you "
                                     "have add/removed AI aircraft models/liveries");
         }},
        {&SCAN_AIRPORTS,
         [](bool on) {
             if (!on)
                 return lf_clear();
             lf_rescanOn("airports",
                         "Your airports will be scanned at the next start of {}, recommended after you have "
                         "add/removed airports");
         }},
        {&LIG_AUTOMATIC, lf_hintWhen(false, "The liveries defined by your lfolder parameters will be scanned")},
        {&LIG_PRIORITIZE, lf_hintWhen(true, "Liveries in lower lfolders that are already available will be skipped")},
        {&AFG_AUTOMATIC, lf_hintWhen(false, "The airports defined by your afolder parameters will be scanned")},
        {&SUPPRESS_STUB, lf_hintWhen(true, "Exclude FSLTL-liveries titles ending with _STUB from scan")},
        {&COLLISION_USER_AIR, lf_hintWhen(false, "Be aware, no collision avoidance with user aircraft in the air")},
        {&COLLISION_USER_GND, lf_hintWhen(false, "Be aware, no collision avoidance with user aircraft on the ground")},
        {&COLLISION_LIVE_PARKED_GND,
         lf_hintWhen(false, "Be aware, no collision avoidance with live aircraft vs parked static on the ground")},
        {&GUID_CHANGES,
         lf_hintWhen(false, "Be aware, no more livery updates: you miss correct data for Learn, LittleNavMap, etc..")},
        {&ALWAYS_ON_TOP,
         [](bool on) {
             if (on)
                 lf_hint(fmt::format("{}'s window will remain visible", productName));
             else
                 lf_clear();
             lf_setTopmost(on);
         }},
        {&AEROWINX,
         lf_hintWhen(true, fmt::format("Note: This mode is for Aerowinx PSX users only, please re-start {}", productName))},
        {&INITIAL_LOAD_ONLY,
         [](bool on) {
             if (on)
                 lf_hint("Initial Load Only: static parked aircraft are generated once, no renewal every 20 minutes");
             else
                 lf_clear();
             lf_noteParkChange();
         }},
        {&LEARN_SOFT, [](bool) { lf_noteParkChange(); }},
        {&PARK_SOFT, [](bool) { gf_showResponseTime(); }},
        {&PARK_FAKE, [](bool) { gf_showResponseTime(); }},
        {&WEEK, [](bool) { gf_showResponseTime(); }},
        {&NAV_LIGHTS_WHILE_PARKED, [](bool) { g_navLightsRequest = true; }},
        {&AUTO_RANGE, lf_switchAutoRange},
    };
    return followUps;
}

CheckBoxParameter* lf_checkBoxOf(uint16_t id)
{
    static const ParameterRegistry registry;
    for (CheckBoxParameter* box : registry.checkBoxes)
        if (box->controlId == id)
            return box;
    return nullptr;
}

void lf_clickCheckBox(gui::Window& window, CheckBoxParameter& box)
{
    // The mark is flipped by hand: a box shown unchecked gives on = true. The control must
    // therefore not flip its own mark on a click.
    const bool on = !window.isChecked(box.controlId);
    window.setChecked(box.controlId, on);
    // Saved before the follow-up runs, because a follow-up may start the exit or raise a request
    // whose serving reads this value.
    box.setAndSave(on);
    const auto& followUps = lf_followUps();
    if (const auto found = followUps.find(&box); found != followUps.end())
        found->second(on);
}

void lf_unblockButton()
{
    // lf_unblockCallsign returns silently when no callsign is set, so the hint for that case is
    // given here.
    if (BLOCK_CALLSIGN.getValue().empty())
        lf_hint("Nothing to block or unblock...");
    else
        lf_unblockCallsign();
}

void lf_rereadButton()
{
    g_rereadRequest = true;
    rereadButton.enable(false);
    DESTINATION.enable(false);
}

void lf_flushStaticButton()
{
    lf_hint("All static parked aircraft will be removed ...");
    g_flushStaticRequest = true;
    flushStaticButton.enable(false);
}

void lf_enableParkingControls(bool enabled)
{
    for (WindowControl* control : std::initializer_list<WindowControl*>{
             &parking_percentage, &CUSTOM_MAX_PARK, &MAX_FIT_FL, &INITIAL_LOAD_ONLY, &PARK_FAKE, &PARK_SOFT, &WEEK,
             &flushStaticButton, &rereadButton})
        control->enable(enabled);
}

bool takeRequest(std::atomic<bool>& request)
{
    // Reading and clearing in one step loses no click: a request raised right after the exchange
    // stays set for the next main-loop step. Several clicks before one serving count as one
    // request.
    return request.exchange(false);
}

void lf_serveAutoRange()
{
    // The switch's present state decides, not its state at the click, so on and off again before
    // the worker comes ends as off.
    if (AUTO_RANGE.value) {
        gf_setAutoRange();
        return;
    }
    g_tenMileRange = false;
    const int32_t manual = g_manualRange;
    LATERAL_RANGE.value = LATERAL_RANGE.clamped(manual);
    lateralRangeNm = manual;
    lateralRangeMetres = manual * 1852;
    LATERAL_RANGE.showValue();
}

} // namespace

void lf_onCommand(gui::Window& window, uint64_t wParam)
{
    const auto id = static_cast<uint16_t>(wParam & 0xffff);
    if (CheckBoxParameter* box = lf_checkBoxOf(id))
        lf_clickCheckBox(window, *box);
    else if (id == unblockButton.controlId)
        lf_unblockButton();
    else if (id == rereadButton.controlId)
        lf_rereadButton();
    else if (id == flushStaticButton.controlId)
        lf_flushStaticButton();
    window.invalidate(optionsPanel, true);
}

void gf_disableParkingControls()
{
    parkingBusy = true;
    lf_enableParkingControls(false);
    mainWindow.clearStatus();
    mainWindow.invalidate(optionsPanel);
}

void gf_enableParkingControls()
{
    parkingBusy = false;
    mainWindow.minutesToRenewal = 19;
    mainWindow.invalidate(optionsPanel);
    lf_enableParkingControls(true);
    mainWindow.clearStatus();
    mainWindow.invalidate(optionsPanel);
}

std::vector<uint32_t> lf_parkedObjectIds()
{
    std::vector<uint32_t> ids;
    for (const AiAircraft& parked : g_parkedAircraft)
        if (parked.objectState == inSimulator)
            ids.push_back(parked.objectId);
    for (const LiveAircraft& live : g_liveAircraft)
        if (live.objectState == inSimulator && live.movementState == atStand)
            ids.push_back(live.objectId);
    return ids;
}

void gf_serveOptionRequests()
{
    if (takeRequest(g_navLightsRequest)) {
        // Read after the flag was taken, so of several quick clicks the last one counts.
        const uint32_t on = NAV_LIGHTS_WHILE_PARKED.value ? 1 : 0;
        for (const uint32_t id : lf_parkedObjectIds())
            gf_queueNavLightsEvent(id, on);
    }
    // The automatic range goes first. If a range was typed after switching off, lf_intEditProc has
    // put it into g_manualRange too, so this step and the box request after it arrive at the same
    // number.
    if (takeRequest(g_autoRangeRequest))
        lf_serveAutoRange();
    lf_serveEditBoxRequests();
}

} // namespace apx

/*
 * Builds the option controls in one fixed sequence, giving each its horizontal position and, for
 * edits and buttons, a width. The two helpers tie an edit box to the handler for its kind of
 * parameter, so that handler receives the very parameter the box belongs to. The repaint comes
 * last, once all controls have been made.
 */
#include "shell/control_layout.h"

#include "core/parameter_catalogue.h"
#include "shell/main_window.h"
#include "shell/option_edit_boxes.h"

namespace apx {

namespace {

void createIntEdit(gui::ControlWindow& window, IntEditParameter& parameter, int32_t x, int32_t width)
{
    // The handler keeps a reference to the parameter, not a copy, so the parameter must outlive
    // the edit box.
    parameter.createEdit(window, x, width, [&parameter] { lf_intEditProc(parameter); });
}

void createStringEdit(gui::ControlWindow& window, StringEditParameter& parameter, int32_t x, int32_t width)
{
    parameter.createEdit(window, x, width, [&parameter] { lf_stringEditProc(parameter); });
}

} // namespace

void lf_createControls(gui::ControlWindow& window)
{
    createStringEdit(window, ALL_INSTALL_PATH, 111, 1200);
    SCAN_LIVERIES.createCheckBox(window, 5);
    LIG_AUTOMATIC.createCheckBox(window, 217);
    LIG_PRIORITIZE.createCheckBox(window, 323);
    SUPPRESS_STUB.createCheckBox(window, 430);
    LOG.createCheckBox(window, 652);
    ALWAYS_ON_TOP.createCheckBox(window, 748);
    SCAN_AIRPORTS.createCheckBox(window, 5);
    AFG_AUTOMATIC.createCheckBox(window, 217);
    NAV_LIGHTS_WHILE_PARKED.createCheckBox(window, 652);
    LEARN_SOFT.createCheckBox(window, 748);
    // Positions such as 217, 323, 430, 652 and 748 recur across the calls and line the controls up
    // in columns; moving one means moving the others that share its number.
    createIntEdit(window, MATCHING_DEPTH, 217, 24);
    LIGHT_AIRCRAFT.createCheckBox(window, 323);
    HELICOPTERS.createCheckBox(window, 430);
    HIGH_PERF_AIRCRAFT.createCheckBox(window, 536);
    AEROWINX.createCheckBox(window, 652);
    GUID_CHANGES.createCheckBox(window, 748);
    createIntEdit(window, LATERAL_RANGE, 217, 34);
    AUTO_RANGE.createCheckBox(window, 323);
    createIntEdit(window, AUTO_RANGE_ABOVE_HEIGHT, 455, 50);
    COLLISION_USER_GND.createCheckBox(window, 217);
    COLLISION_USER_AIR.createCheckBox(window, 323);
    COLLISION_LIVE_PARKED_GND.createCheckBox(window, 430);
    createStringEdit(window, BLOCK_CALLSIGN, 217, 100);
    // Starts 6 past the right end of the callsign box, which runs from 217 to 317; widening that
    // box means moving this button.
    unblockButton.createButton(window, 323, 70);
    createIntEdit(window, CUSTOM_MAX_PARK, 353, 34);
    createIntEdit(window, MAX_LIVE, 601, 34);
    createStringEdit(window, DESTINATION, 217, 50);
    createIntEdit(window, AIRPORT_RANGE, 353, 34);
    createIntEdit(window, AIRPORT_HEIGHT, 566, 50);
    PARK_FAKE.createCheckBox(window, 5);
    WEEK.createCheckBox(window, 71);
    PARK_SOFT.createCheckBox(window, 151);
    createIntEdit(window, parking_percentage, 323, 34);
    INITIAL_LOAD_ONLY.createCheckBox(window, 430);
    // Made directly and not through createIntEdit, because this setting has its own edit handler.
    MAX_FIT_FL.createEdit(window, 566, 24, [] { lf_maxFitEditProc(MAX_FIT_FL); });
    rereadButton.createButton(window, 758, 90);
    flushStaticButton.createButton(window, 758, 90);
    window.invalidate(optionsPanel, true);
}

} // namespace apx

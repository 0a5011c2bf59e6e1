/*
 * Pins the table of global settings and buttons: names, defaults, permitted ranges, control ids
 * and rows. The tests walk tables of expected rows and compare them with the global objects the
 * rows point to. In the integer and boolean tables a cast tells whether the object has a control,
 * and the control fields are compared where it has one. The fixture resets the shared globals
 * first, so that current values can be checked against defaults. A deliberate change to a default,
 * range or position has to be made in these tables too.
 */
#include "core/parameter_catalogue.h"
#include "tests/support/program_state.h"

#include <gtest/gtest.h>

namespace apx {
namespace {

// The catalogue as a new process has it.
class ParameterCatalogue : public ::testing::Test {
protected:
    // The settings are globals that outlive a single test, so a value left by an earlier test
    // would fail the checks of value against default.
    void SetUp() override { test::resetProgramState(); }
};

// The pointer has the base type, so settings with and without an edit box fit into one table.
struct IntRow {
    const IntParameter* parameter;
    const char* key;
    int32_t defaultValue, minValue, maxValue;
    int controlId, rowY; // -1: no control
};

TEST_F(ParameterCatalogue, IntegerSettingsCarryTheirDefaultsRangesAndControls)
{
    // The defaults lie within their ranges, sometimes right on an edge: MATCHING_DEPTH starts at
    // its maximum of 4, P3D_VERSION at its minimum of 5.
    const IntRow rows[] = {
        {&CUSTOM_PARKING_PERCENTAGE, "CUSTOM_PARKING_PERCENTAGE", -1, -1, 100, -1, -1},
        {&MAIN_WINDOW_X, "MAIN_WINDOW_X", 400, -30000, 30000, -1, -1},
        {&MAIN_WINDOW_Y, "MAIN_WINDOW_Y", 20, -30000, 30000, -1, -1},
        {&LAST_EPOCH_TIME, "LAST_EPOCH_TIME", 0, 0, 2147483647, -1, -1},
        {&P3D_VERSION, "P3D_VERSION", 5, 5, 6, -1, -1},
        {&MATCHING_DEPTH, "MATCHING_DEPTH", 4, 1, 4, 32808, 203},
        {&LATERAL_RANGE, "LATERAL_RANGE", 40, 2, 100, 32818, 231},
        {&AUTO_RANGE_ABOVE_HEIGHT, "AUTO_RANGE_ABOVE_HEIGHT", 40000, 18000, 40000, 32820, 231},
        {&MAX_LIVE, "MAX_LIVE", -1, -1, 300, 32821, 315},
        {&CUSTOM_MAX_PARK, "CUSTOM_MAX_PARK", -1, -1, 500, 32865, 315},
        {&AIRPORT_RANGE, "AIRPORT_RANGE", 20, 8, 30, 32841, 343},
        {&AIRPORT_HEIGHT, "AIRPORT_HEIGHT", 18000, 2000, 45000, 32842, 343},
        {&parking_percentage, "parking_percentage", 30, 0, 100, 32848, 371},
        {&MAX_FIT, "MAX_FIT", 47, 0, 47, 32853, 371},
    };
    for (const auto& row : rows) {
        // Every row fails at the same source lines, so the trace adds the key that tells which row
        // it was.
        SCOPED_TRACE(row.key);
        EXPECT_EQ(row.parameter->name, row.key);
        EXPECT_EQ(row.parameter->defaultValue, row.defaultValue);
        // Default and current value are separate fields; they agree here because nothing has been
        // read from a file or set since the reset.
        EXPECT_EQ(row.parameter->value.load(), row.defaultValue);
        EXPECT_EQ(row.parameter->minValue, row.minValue);
        EXPECT_EQ(row.parameter->maxValue, row.maxValue);
        const auto* edit = dynamic_cast<const IntEditParameter*>(row.parameter);
        // This checks both directions: a row with an id must be an edit box setting, and a row
        // with -1 must not be one. A mismatch ends the whole test, so later rows stay unchecked.
        ASSERT_EQ(edit != nullptr, row.controlId >= 0);
        if (edit) {
            EXPECT_EQ(edit->controlId, row.controlId);
            EXPECT_EQ(edit->rowY, row.rowY);
        }
    }
}

// Booleans need no range; -1 marks a setting without a check box, as RANDOM is.
struct BoolRow {
    const BoolParameter* parameter;
    const char* key;
    bool defaultValue;
    int controlId, rowY;
};

TEST_F(ParameterCatalogue, BooleanSettingsCarryTheirDefaultsAndControls)
{
    const BoolRow rows[] = {
        {&RANDOM, "RANDOM", true, -1, -1},
        {&ALWAYS_ON_TOP, "ALWAYS_ON_TOP", false, 32771, 147},
        {&LOG, "LOG", true, 32779, 147},
        {&SCAN_LIVERIES, "SCAN_LIVERIES", true, 32797, 147},
        {&LIG_AUTOMATIC, "LIG_AUTOMATIC", true, 32798, 147},
        {&LIG_PRIORITIZE, "LIG_PRIORITIZE", false, 32799, 147},
        {&SUPPRESS_STUB, "SUPPRESS_STUB", true, 32800, 147},
        {&NAV_LIGHTS_WHILE_PARKED, "NAV_LIGHTS_WHILE_PARKED", true, 32778, 175},
        {&LEARN_SOFT, "LEARN_SOFT", true, 32777, 175},
        {&SCAN_AIRPORTS, "SCAN_AIRPORTS", true, 32802, 175},
        {&AFG_AUTOMATIC, "AFG_AUTOMATIC", true, 32803, 175},
        {&GUID_CHANGES, "GUID_CHANGES", true, 32773, 203},
        {&AEROWINX, "AEROWINX", false, 32775, 203},
        {&LIGHT_AIRCRAFT, "LIGHT_AIRCRAFT", true, 32809, 203},
        {&HELICOPTERS, "HELICOPTERS", true, 32810, 203},
        {&HIGH_PERF_AIRCRAFT, "HIGH_PERF_AIRCRAFT", true, 32811, 203},
        {&AUTO_RANGE, "AUTO_RANGE", true, 32819, 231},
        {&COLLISION_USER_AIR, "COLLISION_USER_AIR", true, 32833, 287},
        {&COLLISION_USER_GND, "COLLISION_USER_GND", true, 32834, 287},
        {&COLLISION_LIVE_PARKED_GND, "COLLISION_LIVE_PARKED_GND", false, 32835, 287},
        {&INITIAL_LOAD_ONLY, "INITIAL_LOAD_ONLY", false, 32850, 371},
        {&PARK_SOFT, "PARK_SOFT", true, 32851, 371},
        {&PARK_FAKE, "PARK_FAKE", false, 32852, 371},
        {&WEEK, "WEEK", false, 32854, 371},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(row.parameter->name, row.key);
        EXPECT_EQ(row.parameter->defaultValue, row.defaultValue);
        EXPECT_EQ(row.parameter->value.load(), row.defaultValue);
        const auto* box = dynamic_cast<const CheckBoxParameter*>(row.parameter);
        // As with the integers, having a check box is a matter of the object's type, not of a
        // special id stored in it.
        ASSERT_EQ(box != nullptr, row.controlId >= 0);
        if (box) {
            EXPECT_EQ(box->controlId, row.controlId);
            EXPECT_EQ(box->rowY, row.rowY);
        }
    }
}

TEST_F(ParameterCatalogue, TextSettingsFloatAndButtons)
{
    EXPECT_EQ(PORT_NUMBER.getValue(), "10747");
    // PROGRAM_VERSION is empty too at this stage; it gets its text when the parameters are read.
    const StringParameter* emptyTexts[] = {&PROGRAM_INSTALL_PATH, &PROGRAM_VERSION, &SIM_INSTALL_PATH,
                                           &BLOCK_CALLSIGN,       &DESTINATION,     &ALL_INSTALL_PATH};
    for (const StringParameter* p : emptyTexts)
        EXPECT_EQ(p->getValue(), "") << p->name;
    // The index must equal the number in the name, so element 3 is lfolder3 or afolder3; a swapped
    // pair in either array would fail here.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(liveryFolderParameters[i]->name, "lfolder" + std::to_string(i));
        EXPECT_EQ(airportFolderParameters[i]->name, "afolder" + std::to_string(i));
    }
    const std::tuple<const StringEditParameter*, const char*, int, int> edits[] = {
        {&ALL_INSTALL_PATH, "ALL_INSTALL_PATH", 32788, 119},
        {&BLOCK_CALLSIGN, "BLOCK_CALLSIGN", 32828, 259},
        {&DESTINATION, "DESTINATION", 32840, 343},
    };
    for (const auto& [edit, key, id, row] : edits) {
        EXPECT_EQ(edit->name, key);
        EXPECT_EQ(edit->controlId, id);
        EXPECT_EQ(edit->rowY, row);
    }
    EXPECT_EQ(MAX_FIT_FL.name, "MAX_FIT_FL");
    // Exact comparison works for these floats because 24 and 0.5 have exact binary
    // representations.
    EXPECT_EQ(MAX_FIT_FL.defaultValue, 24.0f);
    EXPECT_EQ(MAX_FIT_FL.minValue, 0.5f);
    EXPECT_EQ(MAX_FIT_FL.maxValue, 24.0f);
    EXPECT_EQ(MAX_FIT_FL.controlId, 32855);
    EXPECT_EQ(MAX_FIT_FL.rowY, 371);

    // For a button the name doubles as its caption, so changing it changes what the user sees.
    const std::tuple<const PushButton*, const char*, int, int> buttons[] = {
        {&unblockButton, "Unblock", 32829, 257},
        {&rereadButton, "Re-read", 32838, 341},
        {&flushStaticButton, "Flush static", 32857, 369},
    };
    for (const auto& [button, caption, id, row] : buttons) {
        EXPECT_EQ(button->name, caption);
        EXPECT_EQ(button->controlId, id);
        EXPECT_EQ(button->rowY, row);
    }
    // Both derived ranges must match the LATERAL_RANGE default without any read: 40 nautical miles
    // times 1852 gives 74080 metres.
    EXPECT_EQ(lateralRangeNm.load(), 40.0);
    EXPECT_EQ(lateralRangeMetres.load(), 74080);
}

} // namespace
} // namespace apx

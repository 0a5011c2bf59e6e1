/*
 * Defines the global objects behind the settings and buttons, each built with its key or caption
 * and, where it has one, its default, range, control id and row. These initial values hold until
 * parameters.xml is read or a setter is called. The two folder arrays only point at settings
 * defined above them, so a change through either is seen by both. Initialisers of globals in other
 * source files must not rely on these objects, since C++ leaves the order between source files
 * open.
 */
#include "core/parameter_catalogue.h"

namespace apx {

BoolParameter RANDOM("RANDOM", true);
// After the key come the default, the control id and the row. Ids must stay unique because a box
// is found again by its id alone; boxes that share a row are set apart by the x given when they
// are created.
CheckBoxParameter ALWAYS_ON_TOP("ALWAYS_ON_TOP", false, 32771, 147);
CheckBoxParameter LOG("LOG", true, 32779, 147);
CheckBoxParameter SCAN_LIVERIES("SCAN_LIVERIES", true, 32797, 147);
CheckBoxParameter LIG_AUTOMATIC("LIG_AUTOMATIC", true, 32798, 147);
CheckBoxParameter LIG_PRIORITIZE("LIG_PRIORITIZE", false, 32799, 147);
CheckBoxParameter SUPPRESS_STUB("SUPPRESS_STUB", true, 32800, 147);
CheckBoxParameter NAV_LIGHTS_WHILE_PARKED("NAV_LIGHTS_WHILE_PARKED", true, 32778, 175);
CheckBoxParameter LEARN_SOFT("LEARN_SOFT", true, 32777, 175);
CheckBoxParameter SCAN_AIRPORTS("SCAN_AIRPORTS", true, 32802, 175);
CheckBoxParameter AFG_AUTOMATIC("AFG_AUTOMATIC", true, 32803, 175);
CheckBoxParameter GUID_CHANGES("GUID_CHANGES", true, 32773, 203);
CheckBoxParameter AEROWINX("AEROWINX", false, 32775, 203);
CheckBoxParameter LIGHT_AIRCRAFT("LIGHT_AIRCRAFT", true, 32809, 203);
CheckBoxParameter HELICOPTERS("HELICOPTERS", true, 32810, 203);
CheckBoxParameter HIGH_PERF_AIRCRAFT("HIGH_PERF_AIRCRAFT", true, 32811, 203);
CheckBoxParameter AUTO_RANGE("AUTO_RANGE", true, 32819, 231);
CheckBoxParameter COLLISION_USER_AIR("COLLISION_USER_AIR", true, 32833, 287);
CheckBoxParameter COLLISION_USER_GND("COLLISION_USER_GND", true, 32834, 287);
CheckBoxParameter COLLISION_LIVE_PARKED_GND("COLLISION_LIVE_PARKED_GND", false, 32835, 287);
CheckBoxParameter INITIAL_LOAD_ONLY("INITIAL_LOAD_ONLY", false, 32850, 371);
CheckBoxParameter PARK_SOFT("PARK_SOFT", true, 32851, 371);
CheckBoxParameter PARK_FAKE("PARK_FAKE", false, 32852, 371);
CheckBoxParameter WEEK("WEEK", false, 32854, 371);

// The default -1 is also the lower bound, so clamping keeps it, and anything below it becomes -1.
IntParameter CUSTOM_PARKING_PERCENTAGE("CUSTOM_PARKING_PERCENTAGE", -1, -1, 100);
// The window position belongs with the settings so that they are read without the window.
IntParameter MAIN_WINDOW_X("MAIN_WINDOW_X", 400, -30000, 30000);
// Negative positions are allowed because Windows gives them to monitors left of or above the
// primary one.
IntParameter MAIN_WINDOW_Y("MAIN_WINDOW_Y", 20, -30000, 30000);
// The upper bound is the largest int32_t, so in effect only negative numbers are changed by
// clamping.
IntParameter LAST_EPOCH_TIME("LAST_EPOCH_TIME", 0, 0, 2147483647);
IntParameter P3D_VERSION("P3D_VERSION", 5, 5, 6);

// The numbers are default, minimum, maximum, control id and row: a stored 9 is read as 4, a stored
// 0 as 1.
IntEditParameter MATCHING_DEPTH("MATCHING_DEPTH", 4, 1, 4, 32808, 203);
// The default 40 is repeated in lateralRangeNm and lateralRangeMetres below; change all three
// together.
IntEditParameter LATERAL_RANGE("LATERAL_RANGE", 40, 2, 100, 32818, 231);
IntEditParameter AUTO_RANGE_ABOVE_HEIGHT("AUTO_RANGE_ABOVE_HEIGHT", 40000, 18000, 40000, 32820, 231);
IntEditParameter MAX_LIVE("MAX_LIVE", -1, -1, 300, 32821, 315);
IntEditParameter CUSTOM_MAX_PARK("CUSTOM_MAX_PARK", -1, -1, 500, 32865, 315);
IntEditParameter AIRPORT_RANGE("AIRPORT_RANGE", 20, 8, 30, 32841, 343);
IntEditParameter AIRPORT_HEIGHT("AIRPORT_HEIGHT", 18000, 2000, 45000, 32842, 343);
// The key is matched case by case in parameters.xml, so the lower-case spelling must stay.
IntEditParameter parking_percentage("parking_percentage", 30, 0, 100, 32848, 371);
// Shown through the box of MAX_FIT_FL (hours); it has no box of its own.
IntEditParameter MAX_FIT("MAX_FIT", 47, 0, 47, 32853, 371);
// Not stored: derived from MAX_FIT at start-up.
FloatEditParameter MAX_FIT_FL("MAX_FIT_FL", 24.0f, 0.5f, 24.0f, 32855, 371);

StringParameter PROGRAM_INSTALL_PATH("PROGRAM_INSTALL_PATH", "");
StringParameter PROGRAM_VERSION("PROGRAM_VERSION", "");
// Held as text, so no range is applied when it is read.
StringParameter PORT_NUMBER("PORT_NUMBER", "10747");
StringParameter SIM_INSTALL_PATH("SIM_INSTALL_PATH", "");
// The lfolder and afolder keys are recognised by these very letters in gf_isFolderParameter, which
// keeps empty ones out of the file.
StringParameter lfolder0("lfolder0", "");
StringParameter lfolder1("lfolder1", "");
StringParameter lfolder2("lfolder2", "");
StringParameter lfolder3("lfolder3", "");
StringParameter lfolder4("lfolder4", "");
StringParameter lfolder5("lfolder5", "");
StringParameter lfolder6("lfolder6", "");
StringParameter lfolder7("lfolder7", "");
StringParameter lfolder8("lfolder8", "");
StringParameter lfolder9("lfolder9", "");
StringParameter afolder0("afolder0", "");
StringParameter afolder1("afolder1", "");
StringParameter afolder2("afolder2", "");
StringParameter afolder3("afolder3", "");
StringParameter afolder4("afolder4", "");
StringParameter afolder5("afolder5", "");
StringParameter afolder6("afolder6", "");
StringParameter afolder7("afolder7", "");
StringParameter afolder8("afolder8", "");
StringParameter afolder9("afolder9", "");
// Not stored: the box through which the user sets SIM_INSTALL_PATH.
StringEditParameter ALL_INSTALL_PATH("ALL_INSTALL_PATH", "", 32788, 119);
StringEditParameter BLOCK_CALLSIGN("BLOCK_CALLSIGN", "", 32828, 259);
// Shown by the run phase, not by the reader of parameters.xml.
StringEditParameter DESTINATION("DESTINATION", "", 32840, 343);

const std::array<StringParameter*, 10> liveryFolderParameters{&lfolder0, &lfolder1, &lfolder2, &lfolder3, &lfolder4,
                                                              &lfolder5, &lfolder6, &lfolder7, &lfolder8, &lfolder9};
const std::array<StringParameter*, 10> airportFolderParameters{&afolder0, &afolder1, &afolder2, &afolder3, &afolder4,
                                                               &afolder5, &afolder6, &afolder7, &afolder8, &afolder9};

// Button rows lie 2 above the edit boxes beside them, so that heights of 20 and 16 share a centre:
// 257 + 10 and 259 + 8 are both 267.
PushButton unblockButton("Unblock", 32829, 257);
PushButton rereadButton("Re-read", 32838, 341);
PushButton flushStaticButton("Flush static", 32857, 369);

std::atomic<double> lateralRangeNm{40.0};
// 74080 metres, the same distance as the 40 nautical miles above, until gf_setLateralRange stores
// another pair.
std::atomic<int32_t> lateralRangeMetres{40 * 1852};

} // namespace apx

// Every setting of the program as one global object (keys exactly as in parameters.xml),
// the buttons of the options panel, and the working injection range kept beside LATERAL_RANGE.
#pragma once
#include "core/parameter.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace apx {

extern BoolParameter RANDOM;

extern CheckBoxParameter ALWAYS_ON_TOP;
extern CheckBoxParameter LOG;
extern CheckBoxParameter SCAN_LIVERIES;
extern CheckBoxParameter LIG_AUTOMATIC;
extern CheckBoxParameter LIG_PRIORITIZE;
extern CheckBoxParameter SUPPRESS_STUB;
extern CheckBoxParameter NAV_LIGHTS_WHILE_PARKED;
extern CheckBoxParameter LEARN_SOFT;
extern CheckBoxParameter SCAN_AIRPORTS;
extern CheckBoxParameter AFG_AUTOMATIC;
extern CheckBoxParameter GUID_CHANGES;
extern CheckBoxParameter AEROWINX;
extern CheckBoxParameter LIGHT_AIRCRAFT;
extern CheckBoxParameter HELICOPTERS;
extern CheckBoxParameter HIGH_PERF_AIRCRAFT;
extern CheckBoxParameter AUTO_RANGE;
extern CheckBoxParameter COLLISION_USER_AIR;
extern CheckBoxParameter COLLISION_USER_GND;
extern CheckBoxParameter COLLISION_LIVE_PARKED_GND;
extern CheckBoxParameter INITIAL_LOAD_ONLY;
extern CheckBoxParameter PARK_SOFT;
extern CheckBoxParameter PARK_FAKE;
extern CheckBoxParameter WEEK;

extern IntParameter CUSTOM_PARKING_PERCENTAGE;
extern IntParameter MAIN_WINDOW_X;
extern IntParameter MAIN_WINDOW_Y;
extern IntParameter LAST_EPOCH_TIME;
extern IntParameter P3D_VERSION;

extern IntEditParameter MATCHING_DEPTH;
extern IntEditParameter LATERAL_RANGE;
extern IntEditParameter AUTO_RANGE_ABOVE_HEIGHT;
extern IntEditParameter MAX_LIVE;
extern IntEditParameter CUSTOM_MAX_PARK;
extern IntEditParameter AIRPORT_RANGE;
extern IntEditParameter AIRPORT_HEIGHT;
extern IntEditParameter parking_percentage;
extern IntEditParameter MAX_FIT;
extern FloatEditParameter MAX_FIT_FL;

extern StringParameter PROGRAM_INSTALL_PATH;
extern StringParameter PROGRAM_VERSION;
extern StringParameter PORT_NUMBER;
extern StringParameter SIM_INSTALL_PATH;
extern StringParameter lfolder0;
extern StringParameter lfolder1;
extern StringParameter lfolder2;
extern StringParameter lfolder3;
extern StringParameter lfolder4;
extern StringParameter lfolder5;
extern StringParameter lfolder6;
extern StringParameter lfolder7;
extern StringParameter lfolder8;
extern StringParameter lfolder9;
extern StringParameter afolder0;
extern StringParameter afolder1;
extern StringParameter afolder2;
extern StringParameter afolder3;
extern StringParameter afolder4;
extern StringParameter afolder5;
extern StringParameter afolder6;
extern StringParameter afolder7;
extern StringParameter afolder8;
extern StringParameter afolder9;
extern StringEditParameter ALL_INSTALL_PATH;
extern StringEditParameter BLOCK_CALLSIGN;
extern StringEditParameter DESTINATION;
// lfolder0..lfolder9 and afolder0..afolder9 in order.
extern const std::array<StringParameter*, 10> liveryFolderParameters;
extern const std::array<StringParameter*, 10> airportFolderParameters;

extern PushButton unblockButton;
extern PushButton rereadButton;
extern PushButton flushStaticButton;

// The injection range as the traffic code compares it: nautical miles, and whole metres
// (nautical miles x 1852). Written by the window thread, read by the worker.
extern std::atomic<double> lateralRangeNm;
extern std::atomic<int32_t> lateralRangeMetres;

} // namespace apx

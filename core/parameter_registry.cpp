/*
 * Gathers pointers to the catalogue's settings, grouped by parameter type, so that the file can be
 * handled by walking lists instead of naming each setting. The pointers refer to the settings
 * themselves, so a value read through a list is at once the value the program uses.
 */
#include "core/parameter_registry.h"

#include "core/parameter_catalogue.h"

namespace apx {

ParameterRegistry::ParameterRegistry()
    : booleans{&RANDOM},
      checkBoxes{&AEROWINX,       &AFG_AUTOMATIC,      &COLLISION_USER_AIR,      &COLLISION_USER_GND,
                 &COLLISION_LIVE_PARKED_GND, &SUPPRESS_STUB, &LOG,                &ALWAYS_ON_TOP,
                 &SCAN_LIVERIES,  &LIG_AUTOMATIC,      &LIG_PRIORITIZE,          &SCAN_AIRPORTS,
                 &LIGHT_AIRCRAFT, &HELICOPTERS,        &HIGH_PERF_AIRCRAFT,      &NAV_LIGHTS_WHILE_PARKED,
                 &AUTO_RANGE,     &LEARN_SOFT,         &PARK_SOFT,               &PARK_FAKE,
                 &WEEK,           &INITIAL_LOAD_ONLY,  &GUID_CHANGES},
      integers{&CUSTOM_PARKING_PERCENTAGE, &MAIN_WINDOW_X, &MAIN_WINDOW_Y, &LAST_EPOCH_TIME, &P3D_VERSION},
      intEdits{&MATCHING_DEPTH, &LATERAL_RANGE, &MAX_FIT, &AUTO_RANGE_ABOVE_HEIGHT, &MAX_LIVE, &AIRPORT_RANGE,
               &AIRPORT_HEIGHT, &CUSTOM_MAX_PARK},
      texts{&PROGRAM_VERSION, &SIM_INSTALL_PATH, &PORT_NUMBER},
      textEdits{&BLOCK_CALLSIGN}
{
    // The folder settings come as two ready lists, so they are appended here: after PORT_NUMBER,
    // and before the two texts that close the list.
    texts.insert(texts.end(), liveryFolderParameters.begin(), liveryFolderParameters.end());
    texts.insert(texts.end(), airportFolderParameters.begin(), airportFolderParameters.end());
    texts.push_back(&PROGRAM_INSTALL_PATH);
    texts.push_back(&DESTINATION);
}

} // namespace apx

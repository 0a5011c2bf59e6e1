// What Enter in an option edit box does, by the kind of its setting.
#pragma once
#include "core/geometry.h"
#include "core/parameter.h"

#include <string>

namespace apx {

void lf_intEditProc(IntEditParameter& parameter);
void lf_stringEditProc(StringEditParameter& parameter);
void lf_maxFitEditProc(FloatEditParameter& parameter);

// Stores, saves and shows the destination and hands its position to the park-airport list.
void gf_setDestination(const std::string& icao, LatLon position);

} // namespace apx

// What Enter in an option edit box does, by the kind of its setting: the text is read and
// checked, the setting changed and (mostly) saved, the box shows the stored value and the
// status line the outcome. A text that is no number never becomes a number's value.
// Everything here runs on the window thread, apart from gf_setDestination and the serving of
// the requests, which run on the worker.
#pragma once
#include "core/geometry.h"
#include "core/parameter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace apx {

void lf_intEditProc(IntEditParameter& parameter);
void lf_stringEditProc(StringEditParameter& parameter);
void lf_maxFitEditProc(FloatEditParameter& parameter);

// Applies the text of the parameter's box; true when the value was set.
bool procesTbInt(IntEditParameter& parameter);
bool procesTbFloat(FloatEditParameter& parameter);

// After a change of a parking setting: the hint when the renewal will respond, and the
// renewal requested. The request's previous value.
bool gf_showResponseTime();

// The trimmed text of a box; empty when it cannot be read.
std::string lf_readEditText(uint16_t controlId);
void lf_setInstallPath(const std::string& text);
void lf_blockCallsign();
void lf_unblockCallsign();
void lf_enterDestination();

// Stores, saves and shows the destination and puts it first in the park-airport list. Worker
// thread (the run phase); the window's box leaves the list to the worker.
void gf_setDestination(const std::string& icao, LatLon position);

// Worker thread: the working range, the maximum of live aircraft and the park-airport list
// as the boxes left them.
void lf_serveEditBoxRequests();

// How a box's text reads as a number: a value, a text that is no number, or a number that
// no value of the kind can hold.
enum class NumberText { value, invalid, outOfRange };
// Leading white space, an optional sign and digits; the rest is ignored unless it makes the
// digits a floating-point number beyond the 32-bit range ("1e999").
NumberText lf_parseIntText(std::string_view text, int64_t& value);
// A finite decimal floating-point number after leading white space; the rest is ignored.
NumberText lf_parseFloatText(std::string_view text, float& value);

} // namespace apx

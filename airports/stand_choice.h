// The stand for one aircraft: the user aircraft's stand, the nearest free stand for a parking
// live aircraft, the stand soft learning credits a live aircraft with, and the coupled callsigns
// of a live aircraft found in the stand uses. An aircraft fits a stand when its half wingspan
// exceeds the stand's radius by at most 1.8 m.
#pragma once
#include "airports/stand_table.h"
#include "core/geometry.h"
#include "core/time.h"

#include <string>
#include <vector>

namespace apx {

struct Aircraft;

inline constexpr double standFitMarginNm = 0.0009719222462203025; // 1.8 m

bool gf_fitsStand(const Aircraft& aircraft, const Stand& stand);

// The id of the stand within 55 m of the position while the user aircraft is on the ground;
// empty when none is. Any thread: the last answer is kept under a lock of its own.
std::string gf_getUserStand(LatLon position);
// The nearest stand within maxDistance (nautical miles) that is not occupied and fits the
// aircraft (one that is too small but within 20 m is widened for it); with allowNamed, when none
// qualifies, the nearest fitting stand within 85 m whose uses name the aircraft. Rotorcraft get
// helicopter stands only, other aircraft none. The end of the table when no stand qualifies.
std::vector<Stand>::iterator gf_findNearestFreeStand(LatLon position, const Aircraft& aircraft, double maxDistance,
                                                     bool allowNamed);
// The free stand that best fits the aircraft's kind and size at the week time; when none is
// free and the table holds at most 10 stands, with retryNextHalfHour the next half hour is tried.
std::vector<Stand>::iterator gf_searchSoftStand(WeekTime weekTime, const Aircraft& aircraft, bool retryNextHalfHour);
// Takes the aircraft's callsign and second callsign from the first coupled use of its airline
// around the week time (10 half hours either way, 14 for a heavy aircraft).
void lf_searchForCoupledCsAroundThisTime(WeekTime weekTime, Aircraft& aircraft);

} // namespace apx

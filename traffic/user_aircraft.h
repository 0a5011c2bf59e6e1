// The user's aircraft: the block the simulator returns, the requests that ask for it and the
// decoding of the answers about it (title, model and wingspan, on the ground, position, stand
// and the simulator's time).
#pragma once
#include "core/geometry.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace apx {

// Definition 403, in its order.
struct UserAircraft {
    double latitude = 0.0;  // degrees
    double longitude = 0.0; // degrees
    double pitch = 0.0;     // radians
    double bank = 0.0;
    double heading = 0.0;  // true
    double altitude = 0.0; // feet, 0 for a negative value
    double altitudeAboveGround = 0.0;
    double groundVelocity = 0.0; // knots
    int64_t zuluTime = 0;        // seconds of the UTC day
    int64_t zuluDayOfYear = 0;   // 1..366
    int64_t zuluYear = 0;
    int64_t lightStates = 0;
};
static_assert(sizeof(UserAircraft) == 96);

// The worker's copy, refreshed every 100 ticks.
extern UserAircraft g_userAircraft;

// Copies of what the simulator-link thread keeps; any thread.
UserAircraft gf_currentUserAircraft();
std::string gf_userTitle();
// Nautical miles; valid when gf_userWingspanKnown.
double gf_userHalfWingspanNm();
bool gf_userWingspanKnown();

// Unix seconds of a zulu year, day of year (1 = 1 January) and second of the day; 0 when the
// values cannot be a date.
int64_t gf_unixTimeOfZulu(int64_t year, int64_t dayOfYear, int64_t secondOfDay);

// The answers to requests 109, 108, 106 and 107 (simulator-link thread).
void lf_onUserPosition(const UserAircraft& block, uint32_t objectId);
void lf_onUserOnGround(int64_t value);
void lf_onUserTitle(std::string_view title);
void lf_onUserModel(std::string_view model);

// At rest at a stand of the first park airport: that stand is kept reserved for the user.
void gf_rememberUserStand();
// The user state of a new run.
void gf_resetUserAircraft();

} // namespace apx

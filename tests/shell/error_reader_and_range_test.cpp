/*
 * Checks how a stopped reader is reported and how the lateral range follows the user's flight. The
 * range tests first try the choice of a target in lf_autoRangeTarget(), which gets its input in a
 * struct. They then try gf_setAutoRange(), which works from globals and puts the result into the
 * setting, its edit box and the working range.
 */
#include "core/geometry.h"
#include "core/parameter_catalogue.h"
#include "shell/auto_range.h"
#include "shell/error_reporting.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/recording_controls.h"
#include "traffic/traffic_services.h"

#include <gmock/gmock.h>

namespace apx::test {
namespace {

using ::testing::HasSubstr;

class ReaderErrorTest : public ShellTest {};

TEST_F(ReaderErrorTest, AReaderThatStopsNamesItselfAndRaisesTheFlag)
{
    for (const bool traffic : {true, false}) {
        // Lowered each time, or the second pass would see the flag raised by the first.
        g_readerError = false;
        gf_reportReaderError(traffic, "recv failed");
        EXPECT_TRUE(g_readerError);
    }
    const std::string text = log();
    EXPECT_THAT(text, HasSubstr("The TrafficReader  has stopped with an error: recv failed\r\n"));
    EXPECT_THAT(text, HasSubstr("The WeatherReader has stopped with an error: recv failed\r\n"));
    std::lock_guard lock(mainWindow.statusMutex);
    EXPECT_EQ(mainWindow.statusText, "The WeatherReader has stopped with an error: recv failed");
}

// The distance in nautical miles to an airport placed that far east of the user.
double distanceToAirportAt(double nm)
{
    const LatLon user{47.0, 8.0};
    // A nautical mile is about 6076.12 feet and a course of 90 degrees is east, so 10 miles become
    // a point 60761.2 feet away.
    return gf_distanceNm(user, gf_destinationPoint(user, 90.0, nm * 6076.12));
}

TEST(AutoRange, TheTargetFollowsGroundHeightAndTheDistanceToTheParkAirport)
{
    struct Case {
        std::string name;
        bool onGround;
        double altitude;
        std::optional<double> distance;
        int32_t range;
    };
    // On the ground the target is 10, above the auto-range height 100, and at exactly that height
    // still 40. Below the airport height the values fit the distance plus 3, rounded and kept
    // between 10 and 40: 7.4 gives 10.4 and so 10, 7.5 gives 10.5 and so 11, 36.9 gives 39.9 and
    // so 40.
    for (const Case& c : {Case{"ground, no airport", true, 0, std::nullopt, 10},
                          Case{"above the auto-range height", false, 41000, 20.0, 100},
                          Case{"exactly the auto-range height", false, 40000, std::nullopt, 40},
                          Case{"below, no park airport", false, 12000, std::nullopt, 40},
                          Case{"7.0 nm", false, 12000, distanceToAirportAt(7.0), 10},
                          Case{"7.4 nm", false, 12000, distanceToAirportAt(7.4), 10},
                          Case{"7.5 nm", false, 12000, distanceToAirportAt(7.5), 11},
                          Case{"20.4 nm", false, 12000, distanceToAirportAt(20.4), 23},
                          Case{"36.9 nm", false, 12000, distanceToAirportAt(36.9), 40},
                          Case{"37.0 nm", false, 12000, distanceToAirportAt(37.0), 40},
                          Case{"above the airport height", false, 20000, 5.0, 40}}) {
        SCOPED_TRACE(c.name);
        AutoRangeInput input;
        input.onGround = c.onGround;
        input.altitudeFeet = c.altitude;
        input.parkAirportDistanceNm = c.distance;
        input.aboveHeightFeet = 40000;
        input.airportHeightFeet = 18000;
        EXPECT_EQ(lf_autoRangeTarget(input), c.range);
    }
}

TEST(AutoRange, TheRangeGoesIntoTheSettingItsBoxAndTheWorkingRange)
{
    RecordingControlWindow window;
    window.createEdit(LATERAL_RANGE.controlId, {217, 231, 34, 16}, [] {});
    RecordingControl* box = window.control(LATERAL_RANGE.controlId);
    AUTO_RANGE.value = true;
    // Starts at 40, so that the first case, 10, is a change and counts as one write.
    LATERAL_RANGE.value = 40;
    struct Case {
        bool onGround;
        double altitude;
        int32_t metres;
        std::u16string shown;
        // Writes to the box since the test began, not per case.
        int writes;
        bool tenMiles;
    };
    // The box is written only when the range changes.
    for (const Case& c : {Case{true, 0, 18520, u"10", 1, true}, Case{false, 20000, 74080, u"40", 2, false},
                          Case{false, 41000, 185200, u"100", 3, false}, Case{false, 42000, 185200, u"100", 3, false}}) {
        SCOPED_TRACE(c.metres);
        g_userOnGround = c.onGround;
        g_userAircraft.altitude = c.altitude;
        gf_setAutoRange();
        // A nautical mile is 1852 metres: 10 miles are 18520 metres and 100 are 185200.
        EXPECT_EQ(lateralRangeMetres, c.metres);
        EXPECT_EQ(lateralRangeNm, c.metres / 1852);
        EXPECT_EQ(LATERAL_RANGE.value, c.metres / 1852);
        EXPECT_EQ(box->text(), c.shown);
        EXPECT_EQ(box->textWrites(), c.writes);
        EXPECT_EQ(g_tenMileRange, c.tenMiles);
    }
    // On the ground the automatic range would be 10 miles; switched off, it must leave the flag
    // down.
    AUTO_RANGE.value = false;
    g_userOnGround = true;
    gf_setAutoRange();
    EXPECT_FALSE(g_tenMileRange);
}

} // namespace
} // namespace apx::test

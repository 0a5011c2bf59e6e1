/*
 * Checks distance, bearing, destination and angle difference against values that can be worked out
 * by hand. Positions are latitude and longitude in degrees, angles are radians, and
 * gf_destinationPoint takes its distance in feet.
 */
#include "core/geometry.h"

#include <gtest/gtest.h>

using apx::LatLon;

TEST(Geometry, DistancesOnTheNauticalMileSphere)
{
    EXPECT_NEAR(apx::gf_distanceNm({10, 5}, {11, 5}), 60.0, 1e-9);
    // Meridians close up by cos 60 = 0.5, so 60 miles become about 30.
    EXPECT_NEAR(apx::gf_distanceNm({60, 0}, {60, 1}), 30.0, 0.01);
    EXPECT_DOUBLE_EQ(apx::gf_distanceNm({47.4, -122.3}, {47.4, -122.3}), 0.0);
    const LatLon london{51.4775, -0.4614}, seattle{47.4502, -122.3088};
    EXPECT_DOUBLE_EQ(apx::gf_distanceNm(london, seattle), apx::gf_distanceNm(seattle, london));
    EXPECT_NEAR(apx::gf_distanceNm({0, 0}, {0, 90}), 5400.0, 1e-9);
    EXPECT_NEAR(apx::gf_distanceNm({0, 0}, {90, 123}), 5400.0, 1e-9);
}

TEST(Geometry, InitialBearing)
{
    EXPECT_DOUBLE_EQ(apx::gf_initialBearing({0, 0}, {0, 1}), apx::pi / 2);
    // West is 3 pi / 2 and not -pi / 2: bearings do not go negative.
    EXPECT_DOUBLE_EQ(apx::gf_initialBearing({0, 1}, {0, 0}), 3 * apx::pi / 2);
    EXPECT_EQ(apx::gf_initialBearing({0, 0}, {1, 0}), 0.0);
}

TEST(Geometry, DestinationPoint)
{
    const LatLon north = apx::gf_destinationPoint({0, 0}, 0.0, 6076.115);
    EXPECT_NEAR(north.lat, 1.0 / 60, 1e-6);
    EXPECT_NEAR(north.lon, 0.0, 1e-12);
    // 20 nautical miles are a third of a degree: 179.9 + 0.333 = 180.233, which wraps to -179.767.
    const LatLon across = apx::gf_destinationPoint({0, 179.9}, apx::pi / 2, 121522.3);
    EXPECT_NEAR(across.lon, -179.77, 0.005);
    EXPECT_LE(across.lon, 180.0);
}

TEST(Geometry, AngleDifferenceTurnsTheShortWay)
{
    // The result is second minus first: 6.1 is more than half a turn, so 2 pi comes off and leaves
    // -0.183.
    EXPECT_NEAR(apx::gf_angleDifference(0.1, 6.2), -0.1831853, 1e-6);
    EXPECT_NEAR(apx::gf_angleDifference(6.2, 0.1), 0.1831853, 1e-6);
    EXPECT_DOUBLE_EQ(apx::gf_angleDifference(1.0, 2.0), 1.0);
    EXPECT_EQ(apx::gf_angleDifference(1.5, 1.5), 0.0);
}

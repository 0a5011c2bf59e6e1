/*
 * Sets both port variables to the same text for each case and checks what trafficPort and
 * weatherPort then answer, which works only if they read the environment again at each call.
 */
#include "platform/net/ports.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace apx::net;

TEST(Ports, FixedPortsMoveByEnvironment)
{
    struct Case {
        const char* value; // nullptr: unset
        uint16_t traffic;
        uint16_t weather;
    };
    // Only a text that is wholly a number from 1 to 65535 counts; "12a" and "65536" both fall back
    // to 49005 and 49004.
    const Case cases[] = {
        {nullptr, 49005, 49004}, {"12345", 12345, 12345}, {"65535", 65535, 65535}, {"0", 49005, 49004},
        {"65536", 49005, 49004}, {"12a", 49005, 49004},   {"", 49005, 49004},       {"-7", 49005, 49004},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        if (c.value) {
            setenv("APX_TRAFFIC_PORT", c.value, 1);
            setenv("APX_WEATHER_PORT", c.value, 1);
        } else {
            unsetenv("APX_TRAFFIC_PORT");
            unsetenv("APX_WEATHER_PORT");
        }
        EXPECT_EQ(trafficPort(), c.traffic);
        EXPECT_EQ(weatherPort(), c.weather);
    }
}

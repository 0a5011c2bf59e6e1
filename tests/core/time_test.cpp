/*
 * Checks calendar texts, week times and slot distances against fixed moments around one Monday
 * midnight. Tests that need a certain current time set the global feed clock through FeedClock,
 * and the functions under test then read that instead of the system clock.
 */
#include "core/time.h"

#include <gtest/gtest.h>

using apx::makeWeekTime;

namespace {
// 2026-12-21 is a Monday.
constexpr int64_t mondayMidnight = 1797811200;

// Sets the two clock globals and resets them when the scope ends, even if an assertion leaves the
// test early, so no later test runs on a false time.
struct FeedClock {
    explicit FeedClock(double t)
    {
        apx::g_professionalFeed = true;
        apx::g_feedTrafficTime = t;
    }
    ~FeedClock()
    {
        apx::g_professionalFeed = false;
        apx::g_feedTrafficTime = 0.0;
    }
};
} // namespace

TEST(Time, UtcTimeTextIsTheClassicCalendarText)
{
    EXPECT_EQ(apx::gf_utcTimeText(mondayMidnight), "Mon Dec 21 00:00:00 2026");
    // A day of one digit is padded with a blank, which keeps the text at a fixed width.
    EXPECT_EQ(apx::gf_utcTimeText(0), "Thu Jan  1 00:00:00 1970");
    EXPECT_EQ(apx::gf_utcTimeText(mondayMidnight - 1), "Sun Dec 20 23:59:59 2026");
    // These two read the running clock, so only their lengths can be checked.
    EXPECT_EQ(apx::gf_utcClockText().size(), 8u);
    EXPECT_EQ(apx::gf_utcDateText().size(), 12u);
}

TEST(Time, WeekTimeOfTheTrafficClock)
{
    struct Case {
        double t;
        uint32_t day, slot;
    };
    // Days run from Monday 1 to Sunday 7 and half-hour slots from 0 to 47. Wednesday 13:00 is day
    // 3, slot 26, and one second before Monday midnight is day 7, slot 47.
    const Case cases[] = {
        {mondayMidnight + 29 * 60 + 59, 1, 0},
        {mondayMidnight + 30 * 60, 1, 1},
        {mondayMidnight + 30 * 60 - 0.5, 1, 0}, // the fraction is dropped
        {mondayMidnight - 1, 7, 47},
        {mondayMidnight + 2 * 86400 + 13 * 3600, 3, 26},
    };
    for (const auto& c : cases) {
        FeedClock clock(c.t);
        EXPECT_EQ(apx::gf_weekTimeNow(), makeWeekTime(c.day, c.slot)) << c.t;
        EXPECT_EQ(apx::lf_halfHourSlotNow(), c.slot);
    }
    FeedClock clock(mondayMidnight + 3661);
    EXPECT_EQ(apx::gf_trafficTimeText(), "01:01:01");
}

TEST(Time, ProfessionalFlagWithoutTrafficTimeUsesTheSystemClock)
{
    FeedClock clock(0.0);
    // The second may change between the two clock readings, so a difference of one is allowed.
    const int64_t now = std::time(nullptr);
    EXPECT_LE(std::abs(apx::gf_trafficClockNow() - now), 1);
}

TEST(Time, DayNamesAndDecoding)
{
    EXPECT_EQ(apx::lf_decodeDay("Mon"), 1u);
    EXPECT_EQ(apx::lf_decodeDay("Sun"), 7u);
    EXPECT_EQ(apx::lf_decodeDay("mon"), 0u);
    EXPECT_EQ(apx::gf_dayName(1), "Monday");
    EXPECT_EQ(apx::gf_dayName(7), "Sunday");
    EXPECT_EQ(apx::gf_dayName(0), "wrong day");
    EXPECT_EQ(apx::gf_dayName(8), "wrong day");
}

TEST(Time, SlotDistance)
{
    struct Case {
        uint32_t dayA, slotA, dayB, slotB;
        int32_t distance;
    };
    // The distance is the same in both directions. Monday slot 0 and Sunday slot 47 are one apart
    // across the week's end, but Monday to Saturday counts as 5 * 48 = 240, not as the 96 of the
    // other way round.
    const Case cases[] = {
        {3, 10, 3, 4, 6},  {1, 0, 7, 47, 1}, {6, 47, 7, 0, 1},
        {5, 0, 1, 0, 192}, {1, 0, 6, 0, 240}, {2, 5, 2, 5, 0},
    };
    for (const auto& c : cases) {
        const auto a = makeWeekTime(c.dayA, c.slotA), b = makeWeekTime(c.dayB, c.slotB);
        EXPECT_EQ(apx::gf_slotDistance(a, b), c.distance) << c.dayA << "/" << c.slotA;
        EXPECT_EQ(apx::gf_slotDistance(b, a), c.distance) << c.dayB << "/" << c.slotB;
    }
}

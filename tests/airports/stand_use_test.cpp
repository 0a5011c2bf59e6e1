/*
 * Checks the helpers that read and change the learned uses of a stand: adding a use, marking
 * further half hours in it, and finding one by registration, callsign, type or time. Two
 * conventions run through them. A use with sequence 0 stays in the list but the lookups treat it
 * as absent, and a trailing underscore on a callsign is dropped before the callsign is stored. A
 * half hour outside the day gives a false return and a log text rather than an exception reaching
 * the caller.
 */
#include "airports/stand_use.h"
#include "tests/airports/stand_fixture.h"

#include <gmock/gmock.h>

using namespace apx;
using namespace apx::test;
using ::testing::HasSubstr;

namespace {

using StandUseOptions = StandFixture;

TEST_F(StandUseOptions, AppendedOptionTakesTheNextFreeSequence)
{
    standsAre({{"A1"}});
    Stand& a1 = stand("A1");
    const Aircraft plane = aircraft(17.0);

    EXPECT_EQ(lf_appendStandOption(a1, plane, false, makeWeekTime(3, 20), "BAW123_", "G-EUPT"), 1);
    // This reference points into the options vector, so it must not be used after the loop below
    // clears and refills that vector.
    const StandOption& first = a1.options.at(0);
    EXPECT_EQ(first.callsign, "BAW123");
    EXPECT_EQ(first.airline, "BAW");
    EXPECT_EQ(first.type, "A320");
    EXPECT_EQ(first.registration, "G-EUPT");
    EXPECT_EQ(first.hours, halfHours({20}));
    EXPECT_EQ(first.day, 3);
    EXPECT_TRUE(first.learned);
    EXPECT_FALSE(first.soft);
    EXPECT_TRUE(first.secondCallsign.empty());

    // Options left out of a computation stay, and their numbers stay free for them.
    struct Case {
        std::vector<int32_t> sequences;
        int32_t appended;
    };
    // The expected number is one more than the larger of the option count and the highest
    // sequence. {1, 2, 0} has three options, giving 4; {1, 7, 0, 0, 0} has five but a highest
    // sequence of 7, giving 8.
    for (const Case& c : {Case{{1, 2, 0}, 4}, Case{{0, 0}, 3}, Case{{1, 7, 0, 0, 0}, 8}}) {
        a1.options.clear();
        for (const int32_t sequence : c.sequences) {
            a1.options.push_back(use("G-X", 1, {}));
            a1.options.back().sequence = sequence;
        }
        EXPECT_EQ(lf_appendStandOption(a1, plane, true, makeWeekTime(1, 0), "", ""), c.appended);
        ASSERT_EQ(a1.options.size(), c.sequences.size() + 1);
        EXPECT_TRUE(a1.options.back().soft);
        for (size_t i = 0; i < c.sequences.size(); ++i)
            EXPECT_EQ(a1.options[i].sequence, c.sequences[i]);
    }
}

TEST_F(StandUseOptions, TestRangeLooksBackIntoThePreviousDay)
{
    StandOption option = use("G-X", 1, halfHours({5, 30}));
    // From half hour 3, an offset of 10 uses up 3 steps to reach 0 and leaves 7 for the previous
    // day. With offset 60 the rest would be 57, but 46 is expected. A remaining of -1 means the
    // range ended within the day. The far end is included: 7 - 2 = 5 is found, while 7 - 1 = 6 is
    // not.
    const struct {
        int32_t start, offset;
        bool found;
        int32_t remaining;
    } cases[] = {
        {3, 10, false, 7}, {3, 60, false, 46}, {10, 4, false, -1}, {31, 1, true, -1}, {7, 2, true, -1}, {7, 1, false, -1},
    };
    for (const auto& c : cases) {
        // The starting value 99 occurs in no expected result, so a call that failed to set the
        // output would show.
        int32_t remaining = 99;
        EXPECT_EQ(testRange(option, c.start, c.offset, remaining), c.found) << c.start << " " << c.offset;
        EXPECT_EQ(remaining, c.remaining) << c.start << " " << c.offset;
    }

    int32_t remaining = 0;
    // Half hour 48 is one past the last of the day.
    EXPECT_FALSE(testRange(option, 48, 0, remaining));
    EXPECT_THAT(logText(), HasSubstr("===> exception"));
    EXPECT_THAT(logText(), HasSubstr("in testRange, start: 48, offset: 0"));
}

TEST_F(StandUseOptions, MarkingASlotRecordsTheCallsign)
{
    StandOption named = use("G-X", 2, {});
    named.callsign = "BAW1";
    StandOption anonymous = use("G-Y", 2, {});
    standsAre({{"A1", 0, 20, {named, anonymous}}});
    Stand& a1 = stand("A1");

    // With its underscore removed the name equals the option's own callsign, so no second callsign
    // is recorded.
    EXPECT_TRUE(lf_markOptionSlot(a1, makeWeekTime(5, 10), 1, "BAW1_")); // the day is not compared
    EXPECT_EQ(a1.options[0].hours, halfHours({10}));
    EXPECT_EQ(a1.options[0].callsign, "BAW1");
    EXPECT_TRUE(a1.options[0].secondCallsign.empty());

    // There is room for one second callsign, so BAW3 replaces BAW2, while the half hours of both
    // calls stay marked.
    EXPECT_TRUE(lf_markOptionSlot(a1, makeWeekTime(2, 11), 1, "BAW2"));
    EXPECT_TRUE(lf_markOptionSlot(a1, makeWeekTime(2, 12), 1, "BAW3"));
    EXPECT_EQ(a1.options[0].secondCallsign, "BAW3");
    EXPECT_EQ(a1.options[0].hours, halfHours({10, 11, 12}));

    EXPECT_TRUE(lf_markOptionSlot(a1, makeWeekTime(2, 1), 2, "EZY9"));
    EXPECT_EQ(a1.options[1].callsign, "EZY9");

    // An empty callsign takes the copy even when it is the option's second callsign already.
    a1.options[1].callsign.clear();
    a1.options[1].secondCallsign = "EZY9";
    EXPECT_TRUE(lf_markOptionSlot(a1, makeWeekTime(2, 2), 2, "EZY9_"));
    EXPECT_EQ(a1.options[1].callsign, "EZY9");
    EXPECT_EQ(a1.options[1].secondCallsign, "EZY9");

    // Options are addressed from 1 here, so with two of them both 0 and 3 are out of range.
    EXPECT_FALSE(lf_markOptionSlot(a1, makeWeekTime(2, 1), 0, "X"));
    EXPECT_FALSE(lf_markOptionSlot(a1, makeWeekTime(2, 1), 3, "X"));
    EXPECT_FALSE(lf_markOptionSlot(a1, makeWeekTime(2, 48), 1, "X"));
    EXPECT_THAT(logText(), HasSubstr("Update Option exception day=2 hh=48"));
}

TEST_F(StandUseOptions, RealOptionNearWrapsWithinTheDay)
{
    // The first three uses match half hour 0 exactly and are ruled out by sequence 0, the soft
    // flag and the day in turn. That leaves the late use at index 3 as the possible hit.
    StandOption dropped = use("G-EUPT", 4, halfHours({0}));
    StandOption soft = use("G-EUPT", 4, halfHours({0}), true, true);
    StandOption otherDay = use("G-EUPT", 5, halfHours({0}));
    StandOption late = use("G-EUPT", 4, halfHours({47}));
    standsAre({{"A1", 0, 20, {dropped, soft, otherDay, late}}});
    Stand& a1 = stand("A1");
    a1.options[0].sequence = 0;

    // Half hour 47 of day 4 counts as next to half hour 0 of the same day, not of day 5. One step
    // is the limit: 46 still finds the use and 45 does not.
    EXPECT_EQ(lf_findRealOptionNear(a1, makeWeekTime(4, 0), "G-EUPT") - a1.options.cbegin(), 3);
    EXPECT_EQ(lf_findRealOptionNear(a1, makeWeekTime(4, 46), "G-EUPT") - a1.options.cbegin(), 3);
    EXPECT_EQ(lf_findRealOptionNear(a1, makeWeekTime(4, 45), "G-EUPT"), a1.options.cend());
    EXPECT_EQ(lf_findRealOptionNear(a1, makeWeekTime(4, 0), "G-EUPU"), a1.options.cend());
}

TEST_F(StandUseOptions, OptionsNameAnAircraftByCallsignOrAirlineAndType)
{
    const Aircraft plane = aircraft(17.0);
    StandOption byCallsign = use("G-X", 1, {});
    // The airline is changed so that a match can come from the callsign alone, not from airline
    // and type.
    byCallsign.airline = "EZY";
    byCallsign.callsign = "BAW123";
    StandOption bySecond = byCallsign;
    bySecond.callsign = "EZY1";
    bySecond.secondCallsign = "BAW123";
    StandOption byType = use("G-X", 1, {}); // BAW A320
    StandOption softType = use("G-X", 1, {}, true, true);
    StandOption other = byCallsign;
    other.callsign = "EZY2";

    EXPECT_TRUE(lf_optionNamesAircraft(byCallsign, "BAW123", plane));
    EXPECT_TRUE(lf_optionNamesAircraft(bySecond, "BAW123", plane));
    EXPECT_TRUE(lf_optionNamesAircraft(byType, "BAW999", plane));
    // The type still agrees here, but airline and callsigns do not, and the type alone is not
    // enough.
    EXPECT_FALSE(lf_optionNamesAircraft(other, "BAW123", plane));

    standsAre({{"A1", 0, 20, {byType}}, {"A2", 50, 20, {softType}}, {"A3", 100, 20, {byType}}});
    stand("A3").options[0].sequence = 0;
    EXPECT_TRUE(lf_standHasRealOptionFor(stand("A1"), "BAW123", plane));
    // An empty callsign gives false even though airline and type of the use on A1 match the
    // aircraft.
    EXPECT_FALSE(lf_standHasRealOptionFor(stand("A1"), "", plane));
    EXPECT_FALSE(lf_standHasRealOptionFor(stand("A2"), "BAW123", plane));
    EXPECT_FALSE(lf_standHasRealOptionFor(stand("A3"), "BAW123", plane));
}

TEST_F(StandUseOptions, StandIsFreeWhenNoLiveOptionHoldsTheHalfHour)
{
    standsAre({{"A1", 0, 20, {use("G-X", 3, halfHours({10}), true, true), use("G-Y", 3, halfHours({12}))}}});
    Stand& a1 = stand("A1");
    // A soft use occupies the stand just as a real one does, unlike in the lookup for real
    // options.
    EXPECT_FALSE(lf_standFreeAt(a1, makeWeekTime(3, 10)));
    EXPECT_FALSE(lf_standFreeAt(a1, makeWeekTime(3, 12)));
    EXPECT_TRUE(lf_standFreeAt(a1, makeWeekTime(3, 11)));
    EXPECT_TRUE(lf_standFreeAt(a1, makeWeekTime(4, 10)));
    a1.options[0].sequence = 0;
    EXPECT_TRUE(lf_standFreeAt(a1, makeWeekTime(3, 10)));
}

TEST_F(StandUseOptions, TextsOfWeekTimesAndParkedNames)
{
    EXPECT_EQ(lf_weekTimeText(makeWeekTime(3, 17)), "day=3 hh=17");
    // The parked name must be the callsign plus exactly one star; no star or two stars do not
    // match.
    EXPECT_TRUE(gf_isParkedNameOf("BAW1", "BAW1*"));
    EXPECT_FALSE(gf_isParkedNameOf("BAW1", "BAW1"));
    EXPECT_FALSE(gf_isParkedNameOf("BAW1", "BAW1**"));
    EXPECT_FALSE(gf_isParkedNameOf("BAW1", "BAW2*"));
    // One underscore is removed per call, not the whole run.
    EXPECT_EQ(gf_withoutTwinMark("BAW1__"), "BAW1_");
}

} // namespace

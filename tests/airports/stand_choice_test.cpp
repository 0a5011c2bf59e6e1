/*
 * Checks how a stand is picked for an aircraft: by distance from a position, by size, by the kind
 * of aircraft and by what the stand's options say about earlier use. The tests lay out stands
 * along the equator with standsAre, call one search and compare the id of the stand it returns.
 * The searches work on the global parkAirport, so a test may change a stand's flags between two
 * calls and the next search sees them. Distances and sizes are written in metres here and
 * converted to nautical miles on the way in.
 */
#include "airports/stand_choice.h"
#include "tests/airports/stand_fixture.h"
#include "traffic/traffic_services.h"

#include <gmock/gmock.h>

using namespace apx;
using namespace apx::test;

namespace {

class StandChoice : public StandFixture {
protected:
    void SetUp() override
    {
        // The base SetUp comes first, since it prepares the park airport. With g_userOnGround
        // false, gf_getUserStand would return an empty name wherever the user is.
        StandFixture::SetUp();
        g_userOnGround = true;
    }

    // The searches signal failure with the end iterator, which must not be dereferenced. The
    // iterator has to come from parkAirport.stands as it is now, because refilling the vector
    // invalidates it.
    static std::string idOf(std::vector<Stand>::iterator stand)
    {
        return stand == parkAirport.stands.end() ? "none" : stand->id;
    }
    // Searches from 0/0, so the second value of a stand draft is its distance from the search
    // point, and maxMetres can be compared with it directly.
    static std::string nearest(const Aircraft& plane, double maxMetres, bool allowNamed = false)
    {
        return idOf(gf_findNearestFreeStand(metresEast(0), plane, maxMetres * nmPerMetre, allowNamed));
    }
};

TEST_F(StandChoice, AnAircraftFitsUpTo1Point8MetresOverTheRadius)
{
    // With a radius of 10 m the limit is 10 + 1.8 = 11.8 m of half span, which still fits; 11.81 m
    // does not.
    standsAre({{"A1", 0, 10.0}});
    const struct {
        double halfSpanMetres;
        bool fits;
    } cases[] = {{9.0, true}, {11.8, true}, {11.81, false}, {13.0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(gf_fitsStand(aircraft(c.halfSpanMetres), stand("A1")), c.fits) << c.halfSpanMetres;

    // Beyond 20 m a stand that does not fit is never taken.
    standsAre({{"A1", 30, 10.0}});
    EXPECT_EQ(nearest(aircraft(11.8), 50), "A1");
    EXPECT_EQ(nearest(aircraft(11.81), 50), "none");
}

// For a half span of 17 m, SMALL offers only 14 + 1.8 = 15.8 m and at 25 m is too far off to be
// widened, and TAKEN is occupied. GATE at 40 m then wins over NEXT at 45 m. The search must leave
// the passed-over stands unchanged, hence the checks on radiusChanged and the update count.
TEST_F(StandChoice, NearestFreeStandSkipsOccupiedAndUnfitStands)
{
    standsAre({{"TAKEN", 5, 30}, {"SMALL", 25, 14}, {"GATE", 40, 20}, {"NEXT", 45, 20}, {"FAR", 70, 30}});
    stand("TAKEN").occupied = true;
    EXPECT_EQ(nearest(aircraft(17.0), 60), "GATE");
    EXPECT_FALSE(stand("SMALL").radiusChanged);
    EXPECT_EQ(nearest(aircraft(17.0), 30), "none");
    EXPECT_EQ(parkAirport.standUpdateCount, 0);
}

// At 15 m SMALL lies within the 20 m in which a stand that does not fit is taken all the same. Its
// radius grows from 14 to 16 m, so 16 + 1.8 = 17.8 m covers the half span of 17 m. The change is
// flagged on the stand and counted once for the airport.
TEST_F(StandChoice, ATooSmallStandCloseByIsWidened)
{
    standsAre({{"SMALL", 15, 14}, {"GATE", 40, 20}});
    EXPECT_EQ(nearest(aircraft(17.0), 60), "SMALL");
    EXPECT_DOUBLE_EQ(stand("SMALL").radius, 16.0 * nmPerMetre);
    EXPECT_TRUE(stand("SMALL").radiusChanged);
    EXPECT_EQ(parkAirport.standUpdateCount, 1);
}

TEST_F(StandChoice, ANamedStandFurtherAwayServesWhenNoneIsInReach)
{
    // The option shares neither airline nor registration with the aircraft; only its callsign
    // equals the aircraft's callsign key. Without a key, as in the third search, the stand does
    // not match.
    StandOption named = use("G-X", 1, {});
    named.airline = "EZY";
    named.callsign = "BAW123";
    standsAre({{"OTHER", 50, 20}, {"NAMED", 60, 20, {named}}, {"TOO FAR", 90, 20, {named}}});
    EXPECT_EQ(nearest(aircraft(17.0), 30, true), "NAMED");
    EXPECT_EQ(nearest(aircraft(17.0), 30, false), "none");
    EXPECT_EQ(nearest(aircraft(17.0, "G-EUPT", ""), 30, true), "none");
    // OTHER at 50 m is now within the reach of 55 m, and a normal stand in reach comes before a
    // named one beyond it.
    EXPECT_EQ(nearest(aircraft(17.0), 55, true), "OTHER");
}

TEST_F(StandChoice, HelicopterStandsAreForRotorcraftOnly)
{
    standsAre({{"PAD", 10, 10, {}, false, false, true}, {"GATE", 40, 20}});
    Aircraft helicopter = aircraft(7.0);
    helicopter.category = Rotorcraft;
    EXPECT_EQ(nearest(helicopter, 60), "PAD");
    EXPECT_EQ(nearest(aircraft(5.0), 20), "none");
    EXPECT_EQ(nearest(aircraft(5.0), 60), "none"); // the pad is nearer: the aircraft is refused
    stand("PAD").occupied = true;
    // The free GATE is no substitute for a helicopter: with the pad occupied it gets nothing.
    EXPECT_EQ(nearest(helicopter, 60), "none");
}

TEST_F(StandChoice, UserStandWithinReach)
{
    // The radius is 20 m by default, but the reach goes further: 75 m is 25 m from A3 and still
    // finds it, whereas 156 m is 56 m away and finds none. Between two stands the closer one wins:
    // 54 m is 14 m from A2 and 46 m from A3.
    standsAre({{"A1", 0}, {"A2", 40}, {"A3", 100}});
    const struct {
        double metres;
        const char* stand;
    } cases[] = {{1, "A1"}, {30, "A2"}, {54, "A2"}, {75, "A3"}, {156, ""}, {300, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(gf_getUserStand(metresEast(c.metres)), c.stand) << c.metres;

    g_userOnGround = false;
    EXPECT_EQ(gf_getUserStand(metresEast(1)), "");
    g_userOnGround = true;
    parkAirport.standsLoaded = false;
    EXPECT_EQ(gf_getUserStand(metresEast(2)), "");
}

// RAMP would be large enough for the airliner (19 + 1.8 = 20.8 m against 17 m), yet the airliner
// goes to GATE and the ramp to the business jet. Cargo aircraft and helicopters likewise get the
// stand marked for them.
TEST_F(StandChoice, SoftStandSearchByKindOfAircraft)
{
    standsAre({{"RAMP", 0, 19, {}, false, true},
               {"GATE", 50, 40},
               {"FREIGHT", 100, 40, {}, true},
               {"PAD", 150, 10, {}, false, false, true}});
    const WeekTime now = makeWeekTime(2, 20);

    parkAirport.airport.icao = "KJFK";
    EXPECT_EQ(idOf(gf_searchSoftStand(now, aircraft(17.0), false)), "GATE");

    Aircraft business = aircraft(8.0);
    business.category = Buzjets;
    EXPECT_EQ(idOf(gf_searchSoftStand(now, business, false)), "RAMP");
    Aircraft freighter = aircraft(17.0);
    freighter.cargo = true;
    EXPECT_EQ(idOf(gf_searchSoftStand(now, freighter, false)), "FREIGHT");
    Aircraft helicopter = aircraft(7.0);
    helicopter.category = Rotorcraft;
    EXPECT_EQ(idOf(gf_searchSoftStand(now, helicopter, false)), "PAD");

    // A stand whose real uses name the aircraft wins among equal sizes.
    standsAre({{"G1", 0, 20}, {"G2", 50, 20, {use("G-X", 5, {})}}, {"G3", 100, 20}});
    EXPECT_EQ(idOf(gf_searchSoftStand(now, aircraft(17.0), false)), "G2");
}

// All stands are in use in the last half hour of Sunday, slot 47 of day 7. The following one is
// slot 0 of day 1, so the retry must wrap round the week. It succeeds with 8 stands when the last
// argument allows it, and is not made with 11 stands.
TEST_F(StandChoice, SoftStandSearchTriesTheNextHalfHourAtSmallAirports)
{
    const StandOption lastHalfHour = use("G-X", 7, halfHours({47}));
    auto busyStands = [&](int count) {
        parkAirport.stands.clear();
        for (int i = 0; i < count; ++i)
            parkAirport.stands.emplace_back("S" + std::to_string(i), std::vector<StandOption>{lastHalfHour},
                                            metresEast(50.0 * i), 0.0, 20.0, false, false, false);
        // Needed because this list is built by hand instead of through standsAre, which numbers
        // the stands itself.
        lf_numberStands();
    };
    const WeekTime sundayNight = makeWeekTime(7, 47);
    busyStands(8);
    EXPECT_NE(idOf(gf_searchSoftStand(sundayNight, aircraft(17.0), true)), "none");
    EXPECT_EQ(idOf(gf_searchSoftStand(sundayNight, aircraft(17.0), false)), "none");
    busyStands(11);
    EXPECT_EQ(idOf(gf_searchSoftStand(sundayNight, aircraft(17.0), true)), "none");
}

TEST_F(StandChoice, CoupledCallsignsAroundTheHalfHour)
{
    auto coupled = [](HoursBitset hours, int32_t day = 3) {
        StandOption option = use("G-X", day, hours);
        option.callsign = "BAW123";
        option.secondCallsign = "BAW124";
        return option;
    };
    // The window is centred on the slot asked for: 14 half hours either side for Heavy (30 gives
    // 16 to 44), 10 for Large (20 to 40). It is cut off at the start of the day: slot 3 reaches
    // back to 0, not to 47 of the evening. An option of another day does not count even at the
    // same slot.
    const struct {
        const char* what;
        int32_t category;
        uint32_t slot;
        StandOption option;
        bool found;
    } cases[] = {
        {"heavy, first of its window", Heavy, 30, coupled(halfHours({16})), true},
        {"heavy, last of its window", Heavy, 30, coupled(halfHours({44})), true},
        {"heavy, before its window", Heavy, 30, coupled(halfHours({15})), false},
        {"large, first of its window", Large, 30, coupled(halfHours({20})), true},
        {"large, last of its window", Large, 30, coupled(halfHours({40})), true},
        {"large, beyond its window", Large, 30, coupled(halfHours({41})), false},
        {"early, window from 0", Large, 3, coupled(halfHours({0})), true},
        {"early, no wrap to the evening", Large, 3, coupled(halfHours({47})), false},
        {"another day", Large, 30, coupled(halfHours({30}), 4), false},
    };
    for (const auto& c : cases) {
        StandOption single = c.option;
        single.secondCallsign.clear();
        // A1 comes first and differs only in lacking a second callsign, so the search must pass
        // over it and go on to A2.
        standsAre({{"A1", 0, 20, {single}}, {"A2", 50, 20, {c.option}}});
        Aircraft plane = aircraft(17.0, "G-EUPT", "BAW124_");
        plane.category = c.category;
        plane.callsign = "BAW124";
        lf_searchForCoupledCsAroundThisTime(makeWeekTime(3, c.slot), plane);
        // On a match the aircraft takes over both callsigns, its own BAW124 becoming the second
        // one. Without a match it stays as it was.
        EXPECT_EQ(plane.callsign, c.found ? "BAW123" : "BAW124") << c.what;
        EXPECT_EQ(plane.secondCallsign, c.found ? "BAW124" : "") << c.what;
    }
}

} // namespace

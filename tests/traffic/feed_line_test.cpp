// The traffic line parser over a table of field variants of one valid line.
#include "traffic/traffic_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <vector>

using namespace apx;

namespace {

constexpr double piValue = std::numbers::pi;

// An airborne A320 at the reference position; every field the parser reads is set.
std::map<int, std::string> baseFields()
{
    // Field numbers left out here, such as 6 or 16, are sent as empty text. Field 28 is the last,
    // which gives the default of 29 fields.
    return {{0, "TRF"},   {1, "4005678"},  {2, "52.4"},  {3, "4.9"},   {4, "3500"},       {5, "-800"},
            {7, "270.5"}, {8, "180"},      {9, "BAW431"}, {10, "A320"}, {11, "G-EUPT"},   {12, "LHR"},
            {13, "AMS"},  {14, "1766318400.25"}, {15, "X"}, {17, "other"}, {20, "190"}, {23, "-5.5"},
            {25, "x"},    {28, "A3"}};
}

// Takes the map by value because looking up a missing number inserts an empty entry. A smaller
// count cuts the line off: 20 writes fields 0 to 19.
std::string lineOf(std::map<int, std::string> fields, int count = 29)
{
    std::string line;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            line += ',';
        line += fields[i];
    }
    return line;
}

LineFilter baseFilter()
{
    LineFilter filter;
    // The same position as in the base line, so the distance is 0 and the range test passes unless
    // a case moves one of them.
    filter.referencePosition = {52.4, 4.9};
    filter.rangeNm = 40.0;
    return filter;
}

LineOutcome parse(const std::string& datagram, const LineFilter& filter = baseFilter())
{
    // The fields are views into the datagram, so its text must stay alive until the parser
    // returns.
    std::vector<std::string_view> fields;
    gf_splitTrafficFields(datagram, fields);
    return gf_parseTrafficLine(fields, datagram, filter);
}

// One change to the base line and what must come of it. A line that is not kept and has error code
// 0 was filtered out on purpose; any other code marks a field that could not be used. The check
// runs only on a kept line, and the filter function adjusts the filter before parsing.
struct Case {
    const char* name;
    std::map<int, std::string> changes;
    bool kept;
    int errorCode = 0;
    std::function<void(const TrafficLine&)> check = {};
    std::function<void(LineFilter&)> filter = {};
};

} // namespace

TEST(TrafficLine, ValidLineGivesEveryField)
{
    const LineOutcome outcome = parse(lineOf(baseFields()));
    ASSERT_TRUE(outcome.line);
    const TrafficLine& line = *outcome.line;
    EXPECT_EQ(line.hexId, 4005678u);
    EXPECT_DOUBLE_EQ(line.timestamp, 1766318400.25);
    // The outcome carries the timestamp separately from the line, so it can be there even when the
    // line is dropped.
    EXPECT_EQ(*outcome.timestamp, 1766318400.25);
    EXPECT_EQ(line.type, "A320");
    EXPECT_EQ(line.registration, "G-EUPT");
    EXPECT_EQ(line.callsignKey, "BAW431");
    EXPECT_EQ(line.origin, "LHR");
    EXPECT_EQ(line.destination, "AMS");
    // The parser fills only callsignKey from field 9 and leaves these names empty.
    EXPECT_TRUE(line.airline.empty() && line.callsign.empty() && line.secondCallsign.empty());
    const PositionSample& s = line.sample;
    EXPECT_DOUBLE_EQ(s.position.lat, 52.4);
    EXPECT_DOUBLE_EQ(s.position.lon, 4.9);
    EXPECT_DOUBLE_EQ(s.altitude, 3500);
    EXPECT_TRUE(s.airborne);
    EXPECT_FALSE(s.stationary);
    EXPECT_DOUBLE_EQ(s.groundSpeed, 180);
    EXPECT_DOUBLE_EQ(s.track, 270.5);
    EXPECT_DOUBLE_EQ(s.verticalSpeed, -800);
    EXPECT_DOUBLE_EQ(s.trueAirspeed, 190);
    ASSERT_TRUE(s.roll);
    // The sign is turned and degrees become radians: -5.5 in the line gives +0.096.
    EXPECT_DOUBLE_EQ(*s.roll, 5.5 * piValue / 180);
    // The heading field holds "x", yet there is no error, because it is read only when field 17
    // names a source such as adsb_icao; here it is "other".
    EXPECT_FALSE(s.trueHeading);
    EXPECT_FALSE(s.headingUsable);
}

TEST(TrafficLine, FieldVariants)
{
    // Captures by value because the returned check runs later, from the table, when these
    // arguments are gone. A heading of 0 is expected as 2 pi, and the track 0 of the same line as
    // 360.
    const auto heading = [](double radians, double track) {
        return [=](const TrafficLine& line) {
            ASSERT_TRUE(line.sample.trueHeading);
            EXPECT_DOUBLE_EQ(*line.sample.trueHeading, radians);
            EXPECT_TRUE(line.sample.headingUsable);
            EXPECT_DOUBLE_EQ(line.sample.track, track);
        };
    };
    // Numbers are read up to the first character that does not fit: "180kt" gives 180, and "12ab"
    // gives 12, which is dropped as an id of 10000 or less. 4294967296 is one more than 32 bits
    // can hold and is an error. The line just east of the near-zero box needs its own reference
    // position, or the range would drop it. An airspeed of -1 is replaced by a value for the
    // altitude: 180 at 2000 ft, 350 at 15000 and 430 at 35000. Latitude 53.2 lies 48 nm north,
    // beyond the range of 40.
    const std::vector<Case> cases = {
        {"hexid 10000 is a parked id", {{1, "10000"}}, false},
        {"hexid 10001", {{1, "10001"}}, true, 0, [](const TrafficLine& l) { EXPECT_EQ(l.hexId, 10001u); }},
        {"hexid 12ab reads 12", {{1, "12ab"}}, false},
        {"hexid beyond 32 bits", {{1, "4294967296"}}, false, 640},
        {"hexid negative", {{1, "-5"}}, false, 640},
        {"hexid empty", {{1, ""}}, false, 640},
        {"near-zero box", {{2, "0.0005"}, {3, "0.01"}}, false, 744},
        {"just east of the near-zero box", {{2, "0.0005"}, {3, "0.06"}}, true, 0, {},
         [](LineFilter& f) { f.referencePosition = {0.0005, 0.06}; }},
        {"latitude above 90", {{2, "90.5"}}, false, 744},
        {"longitude below -180", {{3, "-180.1"}}, false, 744},
        {"latitude not a number", {{2, "N52"}}, false, 742},
        {"latitude nan", {{2, "nan"}}, false, 742},
        {"longitude inf", {{3, "inf"}}, false, 743},
        {"ground speed inf", {{8, "inf"}}, false, 747},
        {"ground speed text", {{8, "fast"}}, false, 747},
        {"timestamp text", {{14, "now"}}, false, 741},
        {"timestamp nan", {{14, "nan"}}, false, 741},
        {"timestamp far future", {{14, "1e300"}}, false, 741},
        {"altitude text", {{4, "high"}}, false, 641},
        {"vertical speed text", {{5, "up"}}, false, 748},
        {"track text", {{7, "west"}}, false, 648},
        {"track empty", {{7, ""}}, true, 0, [](const TrafficLine& l) { EXPECT_EQ(l.sample.track, 0.0); }},
        {"airspeed text", {{20, "slow"}}, false, 691},
        {"roll text when airborne", {{23, "left"}}, false, 750},
        {"roll -1 is none", {{23, "-1"}}, true, 0, [](const TrafficLine& l) { EXPECT_FALSE(l.sample.roll); }},
        {"roll 0 is none", {{23, "0"}}, true, 0, [](const TrafficLine& l) { EXPECT_FALSE(l.sample.roll); }},
        {"number with trailing text", {{8, "180kt"}}, true, 0,
         [](const TrafficLine& l) { EXPECT_EQ(l.sample.groundSpeed, 180.0); }},
        {"category B1 drops any type", {{28, "B1"}, {10, "B738"}}, false},
        {"category C2", {{28, "C2"}}, false},
        {"no category skips the type test", {{28, ""}, {10, "GRND"}}, true, 0,
         [](const TrafficLine& l) { EXPECT_EQ(l.type, "GRND"); }},
        {"glider", {{10, "GLID"}}, false},
        {"five-letter type", {{10, "B7378"}}, false},
        {"type ZZZZ is none", {{10, "ZZZZ"}}, true, 0, [](const TrafficLine& l) { EXPECT_EQ(l.type, ""); }},
        {"type 0 is none", {{10, "0"}}, true, 0, [](const TrafficLine& l) { EXPECT_EQ(l.type, ""); }},
        {"heading 0 is north", {{17, "adsb_icao"}, {25, "0"}, {7, "0"}}, true, 0, heading(2 * piValue, 360.0)},
        {"heading 90 keeps the track", {{17, "adsb_icao"}, {25, "90"}}, true, 0, heading(piValue / 2, 270.5)},
        {"heading above 360", {{17, "adsb_icao"}, {25, "361"}}, false, 746},
        {"heading text", {{17, "adsb_icao"}, {25, "x"}}, false, 745},
        {"negative heading is none", {{17, "adsb_icao"}, {25, "-3"}}, true, 0,
         [](const TrafficLine& l) { EXPECT_FALSE(l.sample.trueHeading || l.sample.headingUsable); }},
        {"callsign TOWXYZ", {{9, "TOWXYZ"}}, true, 0, [](const TrafficLine& l) { EXPECT_EQ(l.callsignKey, "TOWXYZ"); }},
        {"towed object", {{9, "TOW 12"}}, false},
        {"callsign ERARMTR01", {{9, "ERARMTR01"}}, true},
        {"callsign ERARMTR0", {{9, "ERARMTR0"}}, false},
        {"callsign with at sign", {{9, "BA@W"}}, true, 0, [](const TrafficLine& l) { EXPECT_EQ(l.callsignKey, ""); }},
        {"no registration, no callsign", {{11, "null"}, {9, "null"}}, false},
        {"no registration, callsign", {{11, "null"}}, true, 0,
         [](const TrafficLine& l) { EXPECT_EQ(l.registration, ""); }},
        {"no registration and F", {{11, "null"}, {15, "F"}}, false},
        {"13-character registration is none", {{11, "ABCDEFGHIJKLM"}}, true, 0,
         [](const TrafficLine& l) { EXPECT_EQ(l.registration, ""); }},
        {"13-character registration and F", {{11, "ABCDEFGHIJKLM"}, {15, "F"}}, false},
        {"route null", {{12, "null"}, {13, "null"}}, true, 0,
         [](const TrafficLine& l) { EXPECT_TRUE(l.origin.empty() && l.destination.empty()); }},
        {"airspeed -1 at 15000 ft", {{20, "-1"}, {4, "15000"}}, true, 0,
         [](const TrafficLine& l) { EXPECT_EQ(l.sample.trueAirspeed, 350.0); }},
        {"airspeed -1 at 2000 ft", {{20, "-1"}, {4, "2000"}}, true, 0,
         [](const TrafficLine& l) { EXPECT_EQ(l.sample.trueAirspeed, 180.0); }},
        {"airspeed -1 at FL350", {{20, "-1"}, {4, "35000"}}, true, 0,
         [](const TrafficLine& l) { EXPECT_EQ(l.sample.trueAirspeed, 430.0); }},
        {"airspeed 0 stays", {{20, "0"}}, true, 0, [](const TrafficLine& l) { EXPECT_EQ(l.sample.trueAirspeed, 0.0); }},
        {"outside the range", {{2, "53.2"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a fresh copy, so that no change carries over to the next case.
        std::map<int, std::string> fields = baseFields();
        for (const auto& [index, text] : c.changes)
            fields[index] = text;
        LineFilter filter = baseFilter();
        // Most rows leave this function empty, and calling an empty std::function throws.
        if (c.filter)
            c.filter(filter);
        const LineOutcome outcome = parse(lineOf(fields), filter);
        EXPECT_EQ(outcome.line.has_value(), c.kept);
        EXPECT_EQ(outcome.errorCode, c.errorCode);
        // The expectation above does not stop the loop, so a line dropped by mistake must be
        // caught here before it is dereferenced.
        if (outcome.line && c.check)
            c.check(*outcome.line);
    }
}

TEST(TrafficLine, RangeBoundaryPasses)
{
    LineFilter filter = baseFilter();
    filter.referencePosition = {52.0, 4.9};
    // The range is set to the exact distance the same function computes, about 24 nm, so the
    // comparison is between equal doubles. Equal must pass, and the next smaller double must not.
    filter.rangeNm = gf_distanceNm(filter.referencePosition, {52.4, 4.9});
    EXPECT_TRUE(parse(lineOf(baseFields()), filter).line);
    filter.rangeNm = std::nextafter(filter.rangeNm, 0.0);
    EXPECT_FALSE(parse(lineOf(baseFields()), filter).line);
}

TEST(TrafficLine, TimestampMovesForLinesDroppedLater)
{
    std::map<int, std::string> fields = baseFields();
    fields[2] = "53.5"; // out of range
    const LineOutcome outOfRange = parse(lineOf(fields));
    EXPECT_FALSE(outOfRange.line);
    // The line lies 66 nm away and is dropped, but its timestamp is still reported. An unreadable
    // timestamp, below, gives none.
    EXPECT_EQ(outOfRange.timestamp, 1766318400.25);

    fields = baseFields();
    fields[14] = "later";
    EXPECT_FALSE(parse(lineOf(fields)).timestamp);
}

TEST(TrafficLine, CallsignIsSeenInsideTheRangeEvenWhenTheLineIsDropped)
{
    LineFilter filter = baseFilter();
    filter.collectCallsigns = true;
    std::map<int, std::string> fields = baseFields();
    // Category C1 drops the line, yet its callsign must be reported, since the aircraft is inside
    // the range.
    fields[28] = "C1";
    const LineOutcome dropped = parse(lineOf(fields), filter);
    EXPECT_FALSE(dropped.line);
    EXPECT_EQ(dropped.callsignSeen, "BAW431");

    // These are the callsigns that count as none, so there is nothing to report even from a valid
    // line.
    for (const char* callsign : {"null", "", "BA@W"}) {
        fields = baseFields();
        fields[9] = callsign;
        EXPECT_FALSE(parse(lineOf(fields), filter).callsignSeen) << callsign;
    }
    fields = baseFields();
    // Out of range, a good callsign is not reported either, although collecting is on.
    fields[2] = "53.5";
    EXPECT_FALSE(parse(lineOf(fields), filter).callsignSeen);
    EXPECT_FALSE(parse(lineOf(baseFields())).callsignSeen); // not collecting
}

TEST(TrafficLine, GroundOrAir)
{
    struct GroundCase {
        const char* name;
        const char* altitude;
        const char* speed;
        std::optional<double> groundReference;
        bool parkAirportHere;
        bool smallRangeWithStands;
        bool kept;
        bool airborne;
        double altitudeOut;
    };
    // Height is measured from the ground reference. Over 0 ft, 90 ft at 80 kt is ground and 91 ft
    // is air, while 120 ft at 43 kt is ground again because it is slow. At 30 kt even 5000 ft
    // counts as ground. Ground lines come out with altitude 0 and are kept only with a park
    // airport. With the small range and loaded stands, aircraft up to 3000 ft above the reference
    // are kept and 3001 ft is dropped.
    const std::vector<GroundCase> cases = {
        {"30 ft at 100 kt, no park airport", "30", "100", std::nullopt, false, false, true, true, 30},
        {"30 ft at 100 kt over a park airport at 0 ft", "30", "100", 0.0, true, false, true, false, 0},
        {"90 ft at 80 kt over 0 ft", "90", "80", 0.0, true, false, true, false, 0},
        {"91 ft at 80 kt over 0 ft", "91", "80", 0.0, true, false, true, true, 91},
        {"120 ft at 43 kt over 0 ft", "120", "43", 0.0, true, false, true, false, 0},
        {"below the park airport", "400", "150", 500.0, true, false, true, false, 0},
        {"5000 ft at 30 kt is on the ground", "5000", "30", std::nullopt, true, false, true, false, 0},
        {"on the ground without a park airport", "5000", "30", std::nullopt, false, false, false, false, 0},
        {"negative altitude", "-50", "0", 0.0, true, false, true, false, 0},
        {"14000 ft at 100 kt", "14000", "100", 0.0, false, false, true, true, 14000},
        {"3000 ft above with the small range", "3000", "200", 0.0, true, true, true, true, 3000},
        {"3001 ft above with the small range", "3001", "200", 0.0, true, true, false, false, 0},
        {"3001 ft above without the small range", "3001", "200", 0.0, true, false, true, true, 3001},
    };
    for (const GroundCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<int, std::string> fields = baseFields();
        fields[4] = c.altitude;
        fields[8] = c.speed;
        LineFilter filter = baseFilter();
        filter.groundReference = c.groundReference;
        if (c.parkAirportHere)
            filter.parkAirport = LatLon{52.41, 4.91};
        // Both flags are switched together, as the ceiling rows need the small range and loaded
        // stands at once.
        filter.smallRange = filter.standsLoaded = c.smallRangeWithStands;
        const LineOutcome outcome = parse(lineOf(fields), filter);
        ASSERT_EQ(outcome.line.has_value(), c.kept);
        if (!outcome.line)
            continue;
        EXPECT_EQ(outcome.line->sample.airborne, c.airborne);
        EXPECT_EQ(outcome.line->sample.altitude, c.altitudeOut);
        if (!c.airborne) {
            // The base line holds a roll of -5.5, so its absence shows that roll is not taken over
            // on the ground.
            EXPECT_FALSE(outcome.line->sample.roll);
        }
    }
}

TEST(TrafficLine, GroundLinesOnlyNearThePark)
{
    std::map<int, std::string> fields = baseFields();
    fields[4] = "0";
    fields[8] = "10";
    // The same kind of text is error 750 in the air; a ground line must pass with it.
    fields[23] = "not read on the ground";
    LineFilter filter = baseFilter();
    filter.parkAirport = LatLon{52.4, 4.9};
    EXPECT_TRUE(parse(lineOf(fields), filter).line);
    // One minute of latitude is one nautical mile, so the park airport now lies 5.1 nm north of
    // the aircraft, too far for a ground line though well inside the range of 40.
    filter.parkAirport = LatLon{52.4 + 5.1 / 60.0, 4.9};
    EXPECT_FALSE(parse(lineOf(fields), filter).line);
}

TEST(TrafficLine, ShortLinesReadNoFieldBeyondTheirEnd)
{
    // A trailing empty category: 28 fields, a valid line.
    std::map<int, std::string> fields = baseFields();
    // The line now ends in a comma, and the splitter makes no field after it. The missing category
    // must be treated like an empty one.
    fields[28] = "";
    EXPECT_TRUE(parse(lineOf(fields)).line);
    // 20 fields: the airspeed and roll fields are missing.
    const LineOutcome shortLine = parse(lineOf(baseFields(), 20));
    EXPECT_FALSE(shortLine.line);
    // 750 is the error of the roll field. The missing airspeed, field 20, does not raise its own
    // 691.
    EXPECT_EQ(shortLine.errorCode, 750);
    EXPECT_FALSE(parse("").line);
    EXPECT_FALSE(parse("TRF").line);
}

TEST(TrafficLine, SplitKeepsEmptyFieldsAndCapsTheirNumber)
{
    std::vector<std::string_view> fields;
    gf_splitTrafficFields("a,,b,", fields);
    // An empty field between commas is kept, because the fields are found by position; only the
    // one after the last comma is left out.
    EXPECT_EQ(fields, (std::vector<std::string_view>{"a", "", "b"}));
    gf_splitTrafficFields("single", fields);
    // The vector is reused, so the split must clear the three fields of the call before.
    EXPECT_EQ(fields, (std::vector<std::string_view>{"single"}));
    // A named string, since the resulting views point into it. Its 16000 empty fields must stop at
    // the cap and not fill memory with whatever a datagram holds.
    const std::string commas(16000, ',');
    gf_splitTrafficFields(commas, fields);
    EXPECT_EQ(fields.size(), maxTrafficFields);
}

TEST(TrafficLine, FieldNumbers)
{
    // Reads the longest number at the start, exponent included, and ignores the rest: -12.5 times
    // 100 is -1250.
    EXPECT_EQ(lf_fieldNumber("-12.5e2xyz"), -1250.0);
    EXPECT_EQ(lf_fieldNumber("7."), 7.0);
    // No value comes back for empty text, a leading plus or space, nan and infinity in either
    // case, or 1e999, which is too large for a double.
    for (const char* bad : {"", "+5", " 5", "x5", "nan", "INF", "1e999"})
        EXPECT_FALSE(lf_fieldNumber(bad)) << bad;
}

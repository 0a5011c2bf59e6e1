/*
 * Turns the split fields of one datagram into a TrafficLine, or drops the line. The helpers signal
 * a drop by throwing: Dropped for a line that is filtered out, FieldError for a field that cannot
 * be used; gf_parseTrafficLine catches both and returns what the outcome held by then. parseInto
 * fixes the order of the steps, and later steps read what earlier ones stored in the sample:
 * ground speed must come before the airborne decision, and the resulting altitude before roll and
 * airspeed. No state is kept between lines.
 */
#include "traffic/traffic_line.h"

#include "core/errors.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <numbers>

namespace apx {

namespace {

constexpr double degreesToRadians = std::numbers::pi / 180.0;
constexpr double radiansToDegrees = 57.29577951308232;
// Timestamps beyond this are no real feed time and would break the week-time arithmetic.
constexpr double latestTimestamp = 8589934592.0;
constexpr std::size_t longestRegistration = 12;
constexpr double parkAirportRadiusNm = 5.0;
constexpr double highAboveParkAirportFeet = 3000.0;

// Positions in the split datagram, counted from 0. Positions without a name here are not read.
enum Field : std::size_t {
    hexIdField = 1,
    latitudeField = 2,
    longitudeField = 3,
    altitudeField = 4,
    verticalSpeedField = 5,
    trackField = 7,
    groundSpeedField = 8,
    callsignField = 9,
    typeField = 10,
    registrationField = 11,
    originField = 12,
    destinationField = 13,
    timestampField = 14,
    noRegistrationField = 15,
    headingSourceField = 17,
    airspeedField = 20,
    rollField = 23,
    headingField = 25,
    categoryField = 28,
};

// Thrown by a filter that drops the line.
struct Dropped {};

// A field that cannot be read: the system's error with its code kept for the caller.
class FieldError : public SysErrorException {
public:
    FieldError(int code_, const std::string& text) : SysErrorException(code_, text), code(code_) {}
    int code;
};

// The fields of one datagram; a field that was not received reads as empty.
class Fields {
public:
    // Holds only views, so the field list and the datagram must both outlive this object.
    Fields(std::span<const std::string_view> fields, std::string_view datagram) : fields_(fields), datagram_(datagram) {}

    // The bounds check lets a short datagram be read like a full one.
    std::string_view operator[](std::size_t index) const { return index < fields_.size() ? fields_[index] : std::string_view{}; }
    std::string_view datagram() const { return datagram_; }

    // The field's number, or the field error with the code and the text.
    double number(std::size_t index, int code, std::string_view prefix) const
    {
        // A field that was not received reads as empty, which is not a number, so it ends in the
        // error too.
        const std::string_view field = (*this)[index];
        if (const std::optional<double> value = lf_fieldNumber(field))
            return *value;
        throw FieldError(code, fmt::format("{}{}", prefix, field));
    }

private:
    std::span<const std::string_view> fields_;
    std::string_view datagram_;
};

std::string noneWhenNull(std::string_view text)
{
    // The feed writes a missing text as the word null; it is kept as an empty string.
    return text == "null" ? std::string() : std::string(text);
}

bool containsAt(std::string_view text)
{
    return text.find('@') != std::string_view::npos;
}

void lf_takeRegistration(const Fields& fields, TrafficLine& line)
{
    const std::string_view registration = fields[registrationField];
    // A registration of 13 or more characters is treated like a missing one and stays empty.
    if (registration != "null" && registration.size() <= longestRegistration)
        line.registration = registration;
    // Without a registration, an F in this field drops the line; with one, the field is not looked
    // at.
    if (line.registration.empty() && fields[noRegistrationField] == "F")
        throw Dropped{};
}

void lf_acceptCategoryAndType(const Fields& fields, const TrafficLine& line)
{
    const std::string_view category = fields[categoryField];
    // Without a category the type is not checked either, so a line of type GLID passes when its
    // category is empty.
    if (category.empty())
        return;
    static constexpr std::array<std::string_view, 5> droppedCategories{"B1", "B2", "B4", "C1", "C2"};
    static constexpr std::array<std::string_view, 6> droppedTypes{"GRND", "GLID", "SERV", "BALL", "PARA", "SHIP"};
    if (std::find(droppedCategories.begin(), droppedCategories.end(), category) != droppedCategories.end())
        throw Dropped{};
    if (line.type.empty())
        return;
    // A type longer than four characters is dropped like the listed ones.
    if (line.type.size() > 4 || std::find(droppedTypes.begin(), droppedTypes.end(), line.type) != droppedTypes.end())
        throw Dropped{};
}

void lf_takeCallsign(const Fields& fields, TrafficLine& line)
{
    line.callsignKey = noneWhenNull(fields[callsignField]);
    // This test must run before the one for '@', which may clear the text it looks at.
    if (line.callsignKey.starts_with("TOW "))
        throw Dropped{};
    // A callsign with an '@' is discarded, but the line itself goes on.
    if (containsAt(line.callsignKey))
        line.callsignKey.clear();
    if (line.callsignKey == "ERARMTR0")
        throw Dropped{};
}

void readPosition(const Fields& fields, PositionSample& sample)
{
    const double lat = fields.number(latitudeField, 742, "lat:");
    const double lon = fields.number(longitudeField, 743, "lon:");
    const bool inRange = -90.0 <= lat && lat <= 90.0 && -180.0 <= lon && lon <= 180.0;
    // A small box just north-east of 0,0 counts as an unusable position: 0.0005,0.01 is refused,
    // 0.0005,0.06 is accepted.
    const bool nearZero = 0.0 <= lat && lat <= 0.0009 && 0.0 <= lon && lon <= 0.05;
    if (!inRange || nearZero)
        throw FieldError(744, fmt::format("lalo:{:.6f},{:.6f}", lat, lon));
    sample.position = {lat, lon};
}

void readTrueHeading(const Fields& fields, PositionSample& sample)
{
    // For other sources the heading field is not read at all, so bad text in it does not cost the
    // line.
    if (fields[headingSourceField] != "adsb_icao")
        return;
    const double heading = fields.number(headingField, 745, "true heading:");
    if (heading > 360.0)
        throw FieldError(746, fmt::format("true heading:{:.2F}", heading));
    // A heading of 0 is stored as a full turn. A negative one stores nothing, which leaves
    // headingUsable false below.
    if (heading == 0.0)
        sample.trueHeading = 2.0 * std::numbers::pi;
    else if (heading > 0.0)
        sample.trueHeading = heading * degreesToRadians;
    sample.headingUsable = sample.trueHeading.has_value();
}

uint32_t readHexId(const Fields& fields)
{
    const std::string_view field = fields[hexIdField];
    uint32_t hexId = 0;
    // Reads decimal digits and stops at the first other character: 12345x gives 12345. A number
    // too large for 32 bits fails like a text without digits.
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), hexId);
    if (error != std::errc{})
        throw FieldError(640, fmt::format("hexid incorrect{}", field));
    return hexId;
}

// The altitude of a line and whether the aircraft is airborne; an aircraft close above the
// ground reference and slow is on the ground.
void decideAirborne(const Fields& fields, const LineFilter& filter, PositionSample& sample)
{
    const std::string_view altitudeText = fields[altitudeField];
    const std::optional<double> read = lf_fieldNumber(altitudeText);
    if (!read)
        throw FieldError(641, fmt::format("altitude {} incorrect, from: {}", altitudeText, fields.datagram()));
    double altitude = *read;
    const double gs = sample.groundSpeed;
    if (!(altitude > 0.0))
        altitude = 0.0;
    else if (altitude < 14000.0) {
        const double d = altitude - filter.groundReference.value_or(-1000.0);
        const double above = std::abs(d);
        // The closer to the reference, the faster an aircraft may be and still count as on the
        // ground. With a reference of 500 ft, 580 ft is 80 above it: on the ground at 75 kt,
        // airborne at 100 kt. At or below the reference the speed does not matter.
        if (d <= 0.0 || (above <= 45.0 && gs <= 120.0) || (above <= 90.0 && gs <= 80.0) || (above <= 120.0 && gs <= 43.0))
            altitude = 0.0;
    }
    // Applies at any altitude, also from 14000 ft up, where the height tests are skipped.
    if (gs <= 35.0)
        altitude = 0.0;
    sample.altitude = altitude;
    // An altitude of exactly 0 is the mark for on the ground, so the two fields cannot disagree.
    sample.airborne = altitude != 0.0;
    // In the small range, aircraft high over the park airport are left out: with a reference of
    // 500 ft, those above 3500 ft. This waits until the stands are loaded and the reference is
    // known.
    if (sample.airborne && filter.smallRange && filter.standsLoaded && filter.groundReference &&
        altitude > *filter.groundReference + highAboveParkAirportFeet)
        throw Dropped{};
}

void keepGroundLinesAtParkAirport(const LineFilter& filter, const PositionSample& sample)
{
    if (sample.airborne)
        return;
    // With no park airport set, every line on the ground is dropped.
    if (!filter.parkAirport || gf_distanceNm(*filter.parkAirport, sample.position) > parkAirportRadiusNm)
        throw Dropped{};
}

void readTrack(const Fields& fields, PositionSample& sample)
{
    // An empty track field is allowed and leaves 0, while text that is no number is an error.
    if (!fields[trackField].empty())
        sample.track = fields.number(trackField, 648, "track incorrect ");
    // A track of 0, received or left by an empty field, is replaced by the true heading if there
    // is one. The heading must therefore have been read before.
    if (sample.track == 0.0 && sample.trueHeading)
        sample.track = *sample.trueHeading * radiansToDegrees;
}

void readRoll(const Fields& fields, PositionSample& sample)
{
    // A line on the ground may lack the roll field, since it is not read for it.
    if (!sample.airborne)
        return;
    const double roll = fields.number(rollField, 750, "roll:");
    // Values of -1 and 0 leave the roll unset. Others change sign: 10 degrees becomes about
    // -0.1745 radians.
    if (roll != -1.0 && roll != 0.0)
        sample.roll = -roll * degreesToRadians;
}

double defaultAirspeed(double altitude)
{
    if (altitude <= 2000.0)
        return 180.0;
    if (altitude <= 5000.0)
        return 220.0;
    if (altitude <= 10000.0)
        return 250.0;
    if (altitude <= 20000.0)
        return 350.0;
    return 430.0;
}

void readAirspeed(const Fields& fields, PositionSample& sample)
{
    const double airspeed = fields.number(airspeedField, 691, "TAS incorrect");
    // A value of -1 is replaced by a typical speed for the altitude, so the altitude must be final
    // here; on the ground, where it is 0, that gives 180 kt.
    sample.trueAirspeed = airspeed == -1.0 ? defaultAirspeed(sample.altitude) : airspeed;
}

void parseInto(const Fields& fields, const LineFilter& filter, LineOutcome& outcome)
{
    const double timestamp = fields.number(timestampField, 741, "timestamp:");
    if (!(0.0 <= timestamp && timestamp <= latestTimestamp))
        throw FieldError(741, fmt::format("timestamp:{}", fields[timestampField]));
    // Set before any filter runs, so a line dropped further down still reports its time.
    outcome.timestamp = timestamp;

    TrafficLine line;
    line.timestamp = timestamp;
    PositionSample& sample = line.sample;
    lf_takeRegistration(fields, line);
    readPosition(fields, sample);
    // Distance is checked before the callsign is noted, so only callsigns inside the range are
    // reported.
    if (gf_distanceNm(filter.referencePosition, sample.position) > filter.rangeNm)
        throw Dropped{};

    const std::string_view callsign = fields[callsignField];
    if (filter.collectCallsigns && !callsign.empty() && callsign != "null" && !containsAt(callsign))
        outcome.callsignSeen = callsign;

    const std::string_view type = fields[typeField];
    if (type != "null" && type != "0" && type != "ZZZZ")
        line.type = type;
    lf_acceptCategoryAndType(fields, line);
    readTrueHeading(fields, sample);

    line.hexId = readHexId(fields);
    // Also drops lines whose id is 0.
    if (line.hexId <= 10000)
        throw Dropped{};
    sample.groundSpeed = fields.number(groundSpeedField, 747, "gs:");
    // Tests the callsign as received, because callsignKey is filled only later by lf_takeCallsign.
    if (line.registration.empty() && (callsign.empty() || callsign == "null"))
        throw Dropped{};

    decideAirborne(fields, filter, sample);
    lf_takeCallsign(fields, line);
    keepGroundLinesAtParkAirport(filter, sample);
    readTrack(fields, sample);
    sample.verticalSpeed = fields.number(verticalSpeedField, 748, "vs:");
    line.origin = noneWhenNull(fields[originField]);
    line.destination = noneWhenNull(fields[destinationField]);
    readRoll(fields, sample);
    readAirspeed(fields, sample);
    sample.stationary = false;
    // The line is handed over only after the last step, so a throw anywhere above leaves
    // outcome.line empty.
    outcome.line = std::move(line);
}

} // namespace

std::optional<double> lf_fieldNumber(std::string_view field)
{
    double value = 0.0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // from_chars also accepts the words inf and nan, so the result must be tested for being
    // finite. It takes no leading space or plus sign.
    if (error != std::errc{} || !std::isfinite(value))
        return std::nullopt;
    return value;
}

void gf_splitTrafficFields(std::string_view datagram, std::vector<std::string_view>& fields)
{
    fields.clear();
    // Whatever follows the 64th field is ignored.
    while (fields.size() < maxTrafficFields) {
        const std::size_t comma = datagram.find(',');
        // Text of the form a,,b gives three fields with an empty one in the middle, so later
        // fields keep their positions.
        if (comma == std::string_view::npos) {
            if (!datagram.empty())
                fields.push_back(datagram);
            return;
        }
        fields.push_back(datagram.substr(0, comma));
        datagram.remove_prefix(comma + 1);
    }
}

LineOutcome gf_parseTrafficLine(std::span<const std::string_view> fields, std::string_view datagram,
                                const LineFilter& filter)
{
    LineOutcome outcome;
    try {
        parseInto(Fields(fields, datagram), filter, outcome);
    } catch (const Dropped&) {
    } catch (const FieldError& e) {
        // Dropped leaves the code at 0, which tells a filtered line from a faulty one.
        outcome.errorCode = e.code;
    }
    return outcome;
}

} // namespace apx

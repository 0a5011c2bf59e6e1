// One traffic line of the feed: the position sample and the record a live aircraft is made
// from, and the parser that reads, filters and completes a line's comma-separated fields.
#pragma once
#include "core/geometry.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace apx {

// One timed position of a live aircraft.
struct PositionSample {
    LatLon position;                   // degrees
    std::optional<double> roll;        // radians
    std::optional<double> trueHeading; // radians
    double altitude = 0.0;             // feet; 0 on the ground
    double groundSpeed = 0.0;          // knots
    double track = 0.0;                // degrees
    double verticalSpeed = 0.0;        // feet per minute
    double trueAirspeed = 0.0;         // knots
    int32_t playTick = 0;              // traffic tick at which the aircraft is to be here
    bool airborne = false;
    bool stationary = false;
    bool headingUsable = false;
};

// A parsed traffic line. The first nine fields are those the aircraft record takes over.
struct TrafficLine {
    std::string airline;
    std::string type;
    std::string origin;
    std::string destination;
    std::string callsignKey;
    std::string callsign;
    std::string secondCallsign;
    std::string registration;
    uint8_t lineFlag = 0;
    PositionSample sample;
    double timestamp = 0.0; // seconds since 1970 UTC
    uint32_t hexId = 0;

    // False only for an altitude above 0 and below 10000 ft within 120 ft of the park airport's
    // altitude (traffic_tick.cpp).
    bool clearOfAirportElevation() const;
};

// What the filters of a line compare with: a snapshot of the feed's shared state.
struct LineFilter {
    LatLon referencePosition;             // centre of the injection range
    double rangeNm = 0.0;                 // injection range
    std::optional<double> groundReference; // park airport altitude, feet
    std::optional<LatLon> parkAirport;     // position of the park airport while one is set
    bool smallRange = false;               // auto range on the ground's 10 nm
    bool standsLoaded = false;
    bool collectCallsigns = false;
};

// What one line gave. A line that got past its timestamp moves the traffic time, one inside the
// range may name a callsign seen, whether or not the line is kept.
struct LineOutcome {
    std::optional<double> timestamp;
    std::optional<std::string_view> callsignSeen; // a view into the datagram
    std::optional<TrafficLine> line;
    int errorCode = 0; // the field error that dropped the line; 0 when none
};

// The fields are views into the datagram; a field beyond the ones received reads as empty.
// Field errors drop the line with their code; other exceptions pass to the caller.
LineOutcome gf_parseTrafficLine(std::span<const std::string_view> fields, std::string_view datagram,
                                const LineFilter& filter);

// Splits at every comma; a trailing comma adds no empty field. At most maxFields are kept.
void gf_splitTrafficFields(std::string_view datagram, std::vector<std::string_view>& fields);
inline constexpr std::size_t maxTrafficFields = 64;

// A field's number: optional '-', digits with decimal point and exponent; the longest number
// at its start counts. None when the field does not start with a finite number.
std::optional<double> lf_fieldNumber(std::string_view field);

} // namespace apx

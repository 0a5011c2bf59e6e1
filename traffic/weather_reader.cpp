/*
 * Turns weather datagrams into a QNH in hPa and publishes it. lf_readWeatherDatagram does the
 * reading without touching shared state and returns a value, a fault or both; onDatagram then logs
 * the fault and stores the value in currentQnh and the main window. A fault does not always block
 * publication, since some unusable values are replaced by the standard 1013.
 */
#include "traffic/weather_reader.h"

#include "core/log.h"
#include "shell/main_window.h"

#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

namespace apx {

std::atomic<int32_t> currentQnh{standardQnh};
WeatherReader weatherReader;

namespace {

constexpr int32_t lowestQnh = 930;
constexpr int32_t highestQnh = 1080;
constexpr double hPaPerHundredthInch = 0.33865307;

using Qnh = std::optional<int64_t>;

bool fitsInt32(double value)
{
    return std::isfinite(value) && value >= std::numeric_limits<int32_t>::min() &&
           value <= std::numeric_limits<int32_t>::max();
}

void complain(WeatherReading& reading, WeatherFault fault, std::string text)
{
    reading.fault = fault;
    reading.complaint = std::move(text);
}

// The leading decimal integer of the text, as the standard string-to-int conversion reads it.
int32_t qnhOfText(const std::string& text, WeatherReading& reading)
{
    std::size_t start = text.find_first_not_of(" \t\n\v\f\r");
    if (start == std::string::npos)
        start = text.size();
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are skipped here;
    // "+-5" keeps its plus and fails. Text after the digits is ignored: " +2992 in" gives 2992 and
    // "1013.7" gives 1013.
    if (start < text.size() && text[start] == '+' && start + 1 < text.size() && text[start + 1] != '-')
        ++start;
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value);
    if (error == std::errc::invalid_argument) {
        complain(reading, WeatherFault::QnhText, fmt::format("QNH string invalid arg: {}", "stoi"));
        return standardQnh;
    }
    if (error == std::errc::result_out_of_range) {
        complain(reading, WeatherFault::QnhText, fmt::format("QNH string out of range: {}", "stoi"));
        return standardQnh;
    }
    return value;
}

void complainStrange(WeatherReading& reading, auto value, std::string_view datagram)
{
    complain(reading, WeatherFault::StrangeQnh, fmt::format("? Strange QNH {} found in {}", value, datagram));
}

// The value of "QNH" before the unit check; none when nothing is to change.
Qnh rawQnh(const nlohmann::json& document, std::string_view datagram, WeatherReading& reading)
{
    const auto noQnh = [&] { complain(reading, WeatherFault::NoQnh, fmt::format("no QNH {}", datagram)); };
    if (!document.is_object())
        static_cast<void>(document.at("QNH")); // throws: the datagram is no object
    const auto member = document.find("QNH");
    // An empty object or array says no more than null.
    const bool emptyValue = member != document.end() && (member->is_array() || member->is_object()) && member->empty();
    if (member == document.end() || member->is_null() || emptyValue) {
        noQnh();
        return std::nullopt;
    }
    // Tested as unsigned first, because a value above the int64_t range would turn negative in the
    // conversion below.
    if (member->is_number_unsigned() && member->get<uint64_t>() > uint64_t{std::numeric_limits<int32_t>::max()}) {
        complainStrange(reading, member->get<uint64_t>(), datagram);
        return std::nullopt;
    }
    if (member->is_number_integer()) {
        const int64_t value = member->get<int64_t>();
        if (!fitsInt32(static_cast<double>(value))) {
            complainStrange(reading, value, datagram);
            return std::nullopt;
        }
        return value;
    }
    if (member->is_number_float()) {
        const float value = member->get<float>();
        if (!fitsInt32(value)) {
            complainStrange(reading, member->get<double>(), datagram);
            return std::nullopt;
        }
        // Rounded before the unit check: 1013.6 becomes 1014, while 29.92 becomes 30 and is then
        // refused as strange.
        return std::lround(value);
    }
    if (member->is_string())
        return qnhOfText(member->get<std::string>(), reading);
    // What is left is a boolean or a filled array or object. It gets the same fault as a missing
    // QNH, but 1013 is published for it.
    noQnh();
    return standardQnh;
}

} // namespace

WeatherReading lf_readWeatherDatagram(std::string_view datagram)
{
    WeatherReading reading;
    try {
        const nlohmann::json document = nlohmann::json::parse(datagram);
        Qnh qnh = rawQnh(document, datagram, reading);
        if (!qnh)
            return reading;
        // A value above 1080 is taken as hundredths of an inch of mercury: 2992 gives 1013.25 and
        // so 1013. Converted, 2745 to 3190 fall within 930 to 1080; 1081 becomes 366 and is
        // refused.
        if (*qnh > highestQnh)
            qnh = std::llround(static_cast<double>(*qnh) * hPaPerHundredthInch);
        if (*qnh < lowestQnh || *qnh > highestQnh)
            complainStrange(reading, *qnh, datagram);
        else
            reading.qnh = static_cast<int32_t>(*qnh);
    } catch (const std::exception& e) {
        // Parse errors and the throw for a document that is no object end here; reading.qnh is
        // still empty then, so nothing is published.
        complain(reading, WeatherFault::Unreadable, fmt::format("Exception {}, in {}", e.what(), datagram));
    }
    return reading;
}

void WeatherReader::onConnected()
{
    mainWindow.weatherIndicator = 1;
    mainWindow.invalidate(indicatorBand);
}

void WeatherReader::onDatagram(std::string_view datagram)
{
    const WeatherReading reading = lf_readWeatherDatagram(datagram);
    if (reading.fault != WeatherFault::None)
        logFault(reading);
    const std::optional<int32_t> qnh = reading.qnh;
    // An unchanged value is skipped, except 1013: a feed reset leaves lastQnh at 1013, and the
    // first 1013 after it must still reach the window.
    if (!qnh || (*qnh == lastQnh && *qnh != standardQnh))
        return;
    lastQnh = *qnh;
    currentQnh = *qnh;
    mainWindow.qnh = *qnh;
    int32_t noNewData = 2;
    // Changes the indicator from 2 to 1 and leaves other values alone, even if another thread sets
    // one at this moment.
    mainWindow.weatherIndicator.compare_exchange_strong(noNewData, 1);
    mainWindow.invalidate(indicatorBand);
}

void WeatherReader::logFault(const WeatherReading& reading)
{
    // The fault is the index, so a new WeatherFault needs weatherFaultKinds raised too. An empty
    // result suppresses the line; otherwise its text is appended.
    const std::optional<std::string> leftOut = faultLogs_[static_cast<std::size_t>(reading.fault)].admit();
    if (!leftOut)
        return;
    if (reading.fault == WeatherFault::QnhText)
        gf_logWarning(reading.complaint + *leftOut);
    else
        gf_logLine(reading.complaint + *leftOut);
}

void WeatherReader::onStopped()
{
    gf_logLine("QNH Reader has stopped");
}

} // namespace apx

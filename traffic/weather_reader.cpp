#include "traffic/weather_reader.h"

#include "core/log.h"
#include "shell/main_window.h"

#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <nlohmann/json.hpp>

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

// The leading decimal integer of the text, as the standard string-to-int conversion reads it.
int32_t qnhOfText(const std::string& text)
{
    std::size_t start = text.find_first_not_of(" \t\n\v\f\r");
    if (start == std::string::npos)
        start = text.size();
    if (start < text.size() && text[start] == '+' && start + 1 < text.size() && text[start + 1] != '-')
        ++start;
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value);
    if (error == std::errc::invalid_argument) {
        gf_logWarning(fmt::format("QNH string invalid arg: {}", "stoi"));
        return standardQnh;
    }
    if (error == std::errc::result_out_of_range) {
        gf_logWarning(fmt::format("QNH string out of range: {}", "stoi"));
        return standardQnh;
    }
    return value;
}

void logStrange(auto value, std::string_view datagram)
{
    gf_logLine(fmt::format("? Strange QNH {} found in {}", value, datagram));
}

// The value of "QNH" before the unit check; none when nothing is to change.
Qnh rawQnh(const nlohmann::json& document, std::string_view datagram)
{
    const auto noQnh = [&] { gf_logLine(fmt::format("no QNH {}", datagram)); };
    if (!document.is_object())
        static_cast<void>(document.at("QNH")); // throws: the datagram is no object
    const auto member = document.find("QNH");
    // An empty object or array says no more than null.
    const bool emptyValue = member != document.end() && (member->is_array() || member->is_object()) && member->empty();
    if (member == document.end() || member->is_null() || emptyValue) {
        noQnh();
        return std::nullopt;
    }
    if (member->is_number_unsigned() && member->get<uint64_t>() > uint64_t{std::numeric_limits<int32_t>::max()}) {
        logStrange(member->get<uint64_t>(), datagram);
        return std::nullopt;
    }
    if (member->is_number_integer()) {
        const int64_t value = member->get<int64_t>();
        if (!fitsInt32(static_cast<double>(value))) {
            logStrange(value, datagram);
            return std::nullopt;
        }
        return value;
    }
    if (member->is_number_float()) {
        const float value = member->get<float>();
        if (!fitsInt32(value)) {
            logStrange(member->get<double>(), datagram);
            return std::nullopt;
        }
        return std::lround(value);
    }
    if (member->is_string())
        return qnhOfText(member->get<std::string>());
    noQnh();
    return standardQnh;
}

} // namespace

std::optional<int32_t> lf_qnhOfWeatherDatagram(std::string_view datagram)
{
    try {
        const nlohmann::json document = nlohmann::json::parse(datagram);
        Qnh qnh = rawQnh(document, datagram);
        if (!qnh)
            return std::nullopt;
        if (*qnh > highestQnh)
            qnh = std::llround(static_cast<double>(*qnh) * hPaPerHundredthInch);
        if (*qnh < lowestQnh || *qnh > highestQnh) {
            logStrange(*qnh, datagram);
            return std::nullopt;
        }
        return static_cast<int32_t>(*qnh);
    } catch (const std::exception& e) {
        gf_logLine(fmt::format("Exception {}, in {}", e.what(), datagram));
        return std::nullopt;
    }
}

void WeatherReader::onConnected()
{
    mainWindow.weatherIndicator = 1;
    mainWindow.invalidate(indicatorBand);
}

void WeatherReader::onDatagram(std::string_view datagram)
{
    const std::optional<int32_t> qnh = lf_qnhOfWeatherDatagram(datagram);
    if (!qnh || (*qnh == lastQnh && *qnh != standardQnh))
        return;
    lastQnh = *qnh;
    currentQnh = *qnh;
    mainWindow.qnh = *qnh;
    int32_t noNewData = 2;
    mainWindow.weatherIndicator.compare_exchange_strong(noNewData, 1);
    mainWindow.invalidate(indicatorBand);
}

void WeatherReader::onStopped()
{
    gf_logLine("QNH Reader has stopped");
}

} // namespace apx

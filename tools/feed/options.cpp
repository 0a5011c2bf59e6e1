/*
 * Turns the command-line arguments into an Options value. parseOptions walks the list once, and
 * parseNumber and parsePort check numeric values on the way. Errors are thrown as
 * std::invalid_argument, which the program's main answers with the message and the usage text.
 * Options that are not given keep the defaults from the struct.
 */
#include "tools/feed/options.h"

#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <stdexcept>

namespace apx::feed {

// The defaults named here are repeated by hand from Options, so a change there needs the same
// change in this text.
const char* const usageText =
    "usage: apx_feed [options]\n"
    "  --replay FILE          replay a recording (lines of <offset seconds><TAB><datagram>) to the\n"
    "                         traffic port (APX_TRAFFIC_PORT, else 49005); each line's timestamp\n"
    "                         field becomes the replay's start time plus its offset\n"
    "  --speed FACTOR         replay speed (default 1)\n"
    "  --weather JSON         send this weather datagram to the weather port (APX_WEATHER_PORT,\n"
    "                         else 49004) at the start and every --weather-every seconds\n"
    "  --weather-every SEC    (default 10)\n"
    "  --connect PORT         connect to the program's server on 127.0.0.1:PORT, answer the\n"
    "                         version request and log every request line\n"
    "  --connect-wait SEC     how long to try to connect and to reconnect (default 30)\n"
    "  --version-reply JSON   the reply to the version request (default {\"version\":\"8.0.6\",\"level\":2});\n"
    "                         an empty text sends no reply\n"
    "  --log FILE             the request log (default standard output)\n"
    "  --local                write the marker file InsideSystems/RealTraffic.jar\n";

namespace {
// Accepts text only if all of it is one finite number not below lowest, which itself is allowed.
// With a lowest of 0.1, "10" passes while "10s" and "0.05" are refused.
double parseNumber(const std::string& name, const std::string& text, double lowest)
{
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so stop must equal end. It also reads
    // "inf" and "nan", which is why the value must be finite.
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value) || value < lowest)
        throw std::invalid_argument(fmt::format("{}: not a number of at least {}: {}", name, lowest, text));
    return value;
}

// The port is read as a floating-point number, so the fraction has to be ruled out: "80.5" is
// refused. The range is 1 to 65535, which makes the cast exact.
unsigned parsePort(const std::string& text)
{
    const double value = parseNumber("--connect", text, 1);
    if (value > 65535 || value != std::floor(value))
        throw std::invalid_argument("--connect: not a port number: " + text);
    return static_cast<unsigned>(value);
}
} // namespace

// Options are handled in order, and a repeated one overrides the earlier. --help does not end the
// parsing, so a bad argument after it still throws.
Options parseOptions(const std::vector<std::string>& arguments)
{
    Options options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        // Moves i on to the value, so the loop does not take it for an option. It must be called
        // just once per option. The value is used as it stands: "--log --local" logs to a file
        // named "--local".
        auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size())
                throw std::invalid_argument(name + " needs a value");
            return arguments[++i];
        };
        if (name == "--replay")
            options.recording = value();
        else if (name == "--speed")
            options.speed = parseNumber(name, value(), 0.001);
        else if (name == "--weather")
            options.weather = value();
        else if (name == "--weather-every")
            options.weatherEvery = parseNumber(name, value(), 0.1);
        else if (name == "--connect")
            options.connectPort = parsePort(value());
        else if (name == "--connect-wait")
            options.connectWait = parseNumber(name, value(), 0);
        else if (name == "--version-reply")
            options.versionReply = value();
        else if (name == "--log")
            options.log = value();
        else if (name == "--local")
            options.local = true;
        else if (name == "--help" || name == "-h")
            options.help = true;
        else
            throw std::invalid_argument("unknown option: " + name);
    }
    return options;
}

} // namespace apx::feed

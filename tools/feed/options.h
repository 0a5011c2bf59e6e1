// The stand-in's command line.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace apx::feed {

struct Options {
    std::optional<std::filesystem::path> recording; // --replay
    double speed = 1.0;                              // --speed
    std::optional<std::string> weather;              // --weather: the JSON text of each weather datagram
    double weatherEvery = 10.0;                      // --weather-every, seconds
    std::optional<unsigned> connectPort;             // --connect
    double connectWait = 30.0;                       // --connect-wait, seconds
    std::string versionReply = R"({"version":"8.0.6","level":2})"; // --version-reply ("" answers nothing)
    std::optional<std::filesystem::path> log;        // --log, else standard output
    bool local = false;                              // --local
    bool help = false;
};

// Throws std::invalid_argument with a message for the user.
Options parseOptions(const std::vector<std::string>& arguments);
extern const char* const usageText;

} // namespace apx::feed

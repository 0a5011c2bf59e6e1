/*
 * Keeps the results of livery matching and turns them into log text. A failed creation enters the
 * title in rejectedTitles, which the matchers consult through gf_isRejectedTitle, and its type and
 * airline in uncreatableTexts for the summary. The step counters are raised by the live matching
 * and only read here. Report texts may hold line breaks, which lf_logLines splits.
 */
#include "liveries/matching_outcomes.h"

#include "core/errors.h"
#include "core/log.h"
#include "shell/main_window.h"
#include "traffic/aircraft.h"
#include "traffic/traffic_services.h"

#include <algorithm>
#include <fmt/format.h>

namespace apx {

// Views own no characters, so the strings behind these titles have to live as long as the entries.
std::vector<std::string_view> rejectedTitles;
std::list<std::string> uncreatableTexts;
std::array<std::atomic<int32_t>, 6> matchStepCounts{};

namespace {

constexpr size_t rejectLimit = 20;
constexpr const char* simulatorName = "P3D";

// Each line break of the text starts a log line of its own.
void lf_logLines(std::string_view text)
{
    size_t start = 0;
    // A text of break, X, break gives an empty line, X and another empty line: the rest after the
    // last break is logged even when it is empty.
    for (size_t end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1)
        gf_logText(text.substr(start, end - start));
    gf_logText(text.substr(start));
}

} // namespace

bool gf_isRejectedTitle(std::string_view title)
{
    // Compares the characters, not the addresses, so an equal title held in another string is
    // rejected too.
    return std::find(rejectedTitles.begin(), rejectedTitles.end(), title) != rejectedTitles.end();
}

void gf_addUncreatableLivery(const Aircraft& aircraft)
{
    mainWindow.showStatus(
        fmt::format("{} \"{}\" could not be created by your Sim!", aircraft.callsignKey, aircraft.liveryTitle), true);
    rejectedTitles.push_back(aircraft.liveryTitle);
    uncreatableTexts.push_back(aircraft.type + " " + aircraft.airline);
    // Checked after the entry is made: the 19th failure returns, the 20th raises, and its title is
    // already rejected by then.
    if (rejectedTitles.size() < rejectLimit)
        return;
    const std::string text = fmt::format("there are too many liveries that could not be created by {}!", simulatorName);
    lf_logLines(fmt::format("\n{}Error 81, {}\n", "===> ", text));
    throw UserErrorException(81, fmt::format("{}, see Log.txt", text));
}

std::vector<std::string> gf_uncreatableLiveryLines()
{
    // unique removes only neighbours that are equal, so the sort has to come first. Both change
    // the shared list itself, and a second call gives the same lines.
    uncreatableTexts.sort();
    uncreatableTexts.unique();
    std::vector<std::string> lines;
    lines.reserve(uncreatableTexts.size());
    for (const std::string& text : uncreatableTexts)
        lines.push_back("  " + text);
    return lines;
}

// The exit thread calls it only after the worker has left its loop, so the set is still.
void gf_logUnmatchedAircraft()
{
    if (unmatchedAircraft.empty())
        return;
    lf_logLines("\nNo match found for: ");
    for (const std::string& entry : unmatchedAircraft)
        gf_logText(entry);
    gf_logText("");
}

void gf_logLiveryMatchingSummary()
{
    const std::string title = "live traffic livery matching summary";
    // The title has 36 characters, so the width is 64; the closing banner gets both numbers, as it
    // carries no title.
    const auto width = 100 - static_cast<int64_t>(title.size());
    std::vector<std::string> lines{gf_starBanner(width, 0, true, false, title), "Matches at step: "};
    // Index 0 is printed as step 1, matching the numbers the ladder returns.
    for (size_t step = 0; step < matchStepCounts.size(); ++step)
        lines.push_back(fmt::format("  {}: {}", step + 1, matchStepCounts[step].load(std::memory_order_relaxed)));
    const std::vector<std::string> uncreatable = gf_uncreatableLiveryLines();
    if (!uncreatable.empty()) {
        lines.push_back(fmt::format("\nCould not be created by {}:", simulatorName));
        lines.insert(lines.end(), uncreatable.begin(), uncreatable.end());
    }
    lines.push_back(gf_starBanner(width, static_cast<int64_t>(title.size()), false, true, ""));
    for (const std::string& line : lines)
        lf_logLines(line);
}

} // namespace apx

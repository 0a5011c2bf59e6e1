/*
 * Reads what was typed into an option edit box, checks it, and either stores the new value or puts
 * the old one back into the box, with a line of status text for most outcomes. Three entry
 * functions, one for each kind of setting, pick the handling by the parameter's address; numbers
 * pass through the two parsers, texts through handlers of their own. What the worker has to act on
 * is left as an atomic flag, or as a destination under a mutex, and lf_serveEditBoxRequests picks
 * up the range, the live maximum and the destination.
 */
#include "shell/option_edit_boxes.h"

#include "airports/parking_services.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/text_helpers.h"
#include "platform/system/foreign_path.h"
#include "platform/win32/utf_conversion.h"
#include "shell/final_exit.h"
#include "shell/main_loop.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "traffic/traffic_services.h"

#include <fmt/format.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <mutex>

namespace apx {

namespace {

constexpr std::string_view productName = "Apronix_P3D";
// The box texts as the number boxes and the text boxes read them, in UTF-16 units.
constexpr size_t numberBoxChars = 510;
constexpr size_t textBoxChars = 2046;
// Seconds before the restart with a new install path.
constexpr int32_t installPathRestartSeconds = 3;

// The request of the DESTINATION box for the park-airport list, served by the worker.
std::mutex destinationMutex;
// Holds one entry: a second destination entered before the worker comes replaces the first. Text
// and position belong together, hence a mutex rather than an atomic flag.
std::optional<std::pair<std::string, LatLon>> pendingDestination;

void lf_show(std::string_view text, bool log)
{
    mainWindow.showStatus(text, log);
}

// The box's text, at most maxChars long; nothing when it cannot be converted (logged).
std::optional<std::string> lf_boxText(const WindowControl& box, size_t maxChars)
{
    try {
        // A box without a window reads as empty, which is not the same as no result: empty text
        // resets a number to its default, no result leaves the value alone.
        std::u16string wide = box.window ? box.window->text() : std::u16string();
        if (wide.size() > maxChars)
            wide.resize(maxChars);
        return win32::Utf16ToUtf8(wide);
    } catch (const win32::Utf8ConversionException& e) {
        gf_logText(e.what());
        return std::nullopt;
    }
}

bool isBlank(char c)
{
    // The cast is needed because std::isspace is undefined for negative values, and bytes of
    // non-ASCII UTF-8 text are negative where char is signed.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

size_t lf_skipBlanks(std::string_view text)
{
    size_t at = 0;
    while (at < text.size() && isBlank(text[at]))
        ++at;
    return at;
}

// Counts a letter such as "É" once, where its UTF-8 form has two bytes, so the length checks see
// characters as the box holds them. Text that cannot be converted is measured in bytes.
size_t lf_utf16Length(const std::string& text)
{
    try {
        return win32::Utf8ToUtf16(text).size();
    } catch (const win32::Utf8ConversionException&) {
        return text.size();
    }
}

// The refusal of a text that gives no value: the box shows the value again.
bool lf_refuseIntText(IntEditParameter& parameter, NumberText kind, const std::string& text)
{
    // Text without a number is reported on the status line, a number out of range only in the log.
    if (kind == NumberText::invalid)
        lf_show(fmt::format("invalid input: {}", text), true);
    else
        gf_logWarning(fmt::format("procesTbInt exception {}, h={} ", "stoi", text));
    parameter.showValue();
    return false;
}

// The new value of a number box: stored, reported and shown.
bool lf_takeIntValue(IntEditParameter& parameter, int32_t newValue)
{
    // The wanted percentage holds for this run only.
    if (&parameter == &parking_percentage)
        parameter.value = newValue;
    else
        parameter.setAndSave(newValue);
    // The message takes the stored value, not the typed text, so the user sees when an entry was
    // clamped.
    lf_show(fmt::format("The new {} is {}", parameter.name, parameter.value.load()), false);
    parameter.showValue();
    return true;
}

// The new maximum fit: reported and shown.
bool lf_showNewMaxFit(FloatEditParameter& parameter)
{
    lf_show(fmt::format("The new {} is {:.1F}", parameter.name, parameter.value.load()), false);
    parameter.showValue();
    return true;
}

void lf_requestDestination(const std::string& icao, LatLon position)
{
    std::lock_guard lock(destinationMutex);
    pendingDestination.emplace(icao, position);
}

// What every new destination does on the window: stored, saved, shown; Re-read disabled.
void lf_showNewDestination(const std::string& icao)
{
    // The Re-read button is left to the callers, which disable it after this returns.
    DESTINATION.setAndSave(icao);
    DESTINATION.showValue();
    lf_show(fmt::format("New destination: {}", icao), true);
}

bool lf_pathExists(const std::string& text)
{
    std::error_code error;
    // With the error_code form a failing check, such as a denied access, does not throw; it is
    // logged and counts as a path that does not exist.
    const bool exists = std::filesystem::exists(sys::foreignPath(text), error);
    if (error)
        gf_logText(fmt::format("{}: {}", text, error.message()));
    return exists && !error;
}

} // namespace

// The value is written only when the result is NumberText::value; on a refusal the caller's
// variable keeps what it had.
NumberText lf_parseIntText(std::string_view text, int64_t& value)
{
    size_t at = lf_skipBlanks(text);
    const size_t numberStart = at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    const size_t digitsStart = at;
    int64_t number = 0;
    bool overflow = false;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        number = number * 10 + (text[at] - '0');
        // Holding the number at 2^32 keeps the next multiplication by ten far inside 64 bits
        // however many digits follow. The flag remembers the overflow: "99999999999" passes the
        // limit at its tenth digit and ends as outOfRange.
        if (number > int64_t{1} << 32) {
            overflow = true;
            number = int64_t{1} << 32;
        }
    }
    // Reached with "", "abc" or a lone "-".
    if (at == digitsStart)
        return NumberText::invalid;
    number = negative ? -number : number;
    if (overflow || number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max())
        return NumberText::outOfRange;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E' || text[at] == '.')) {
        // The digits begin a number in floating notation: one that no integer holds is refused.
        double asFloat = 0;
        // std::from_chars accepts a leading minus but no plus, so a plus is stepped over.
        const size_t from = text[numberStart] == '+' ? numberStart + 1 : numberStart;
        const auto [end, error] = std::from_chars(text.data() + from, text.data() + text.size(), asFloat);
        // "2.9" passes and gives 2, the digits before the point; "1e10" is refused because the
        // whole number exceeds 32 bits, though its leading digit alone would fit.
        if (error == std::errc::result_out_of_range || !std::isfinite(asFloat) ||
            std::fabs(asFloat) > std::numeric_limits<int32_t>::max())
            return NumberText::outOfRange;
    }
    value = number;
    return NumberText::value;
}

// As in the integer parser, a plus is skipped for std::from_chars. That function also reads "inf"
// and "nan", which the finite check turns into invalid. The decimal sign is a point in every
// locale, so "7,5" reads as 7.
NumberText lf_parseFloatText(std::string_view text, float& value)
{
    size_t at = lf_skipBlanks(text);
    if (at < text.size() && text[at] == '+')
        ++at;
    float number = 0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), number);
    if (error == std::errc::result_out_of_range)
        return NumberText::outOfRange;
    if (error != std::errc() || !std::isfinite(number))
        return NumberText::invalid;
    value = number;
    return NumberText::value;
}

bool procesTbInt(IntEditParameter& parameter)
{
    const std::optional<std::string> text = lf_boxText(parameter, numberBoxChars);
    if (!text) {
        parameter.showValue();
        return false;
    }
    // An empty box gives the setting its default back; the wanted percentage becomes 0.
    if (text->empty())
        return lf_takeIntValue(parameter,
                               &parameter == &parking_percentage ? 0 : parameter.clamped(parameter.defaultValue));
    int64_t number = 0;
    if (const NumberText kind = lf_parseIntText(*text, number); kind != NumberText::value)
        return lf_refuseIntText(parameter, kind, *text);
    // Compared before clamping, so a number beyond the limits counts as a change even when the
    // limit is already stored.
    if (number == parameter.value) {
        lf_show(fmt::format("Same {} value {}, no changes made", parameter.name, number), true);
        parameter.showValue();
        return false;
    }
    return lf_takeIntValue(parameter, parameter.clamped(number));
}

bool procesTbFloat(FloatEditParameter& parameter)
{
    const std::optional<std::string> text = lf_boxText(parameter, numberBoxChars);
    if (!text) {
        parameter.showValue();
        return false;
    }
    if (text->empty()) {
        parameter.value = std::clamp(parameter.defaultValue, parameter.minValue, parameter.maxValue);
        MAX_FIT.setAndSave(MAX_FIT.clamped(MAX_FIT.defaultValue));
        return lf_showNewMaxFit(parameter);
    }
    float number = 0;
    if (lf_parseFloatText(*text, number) != NumberText::value) {
        gf_logText(fmt::format("procesTbFloat exception {}, h={} ", "stof", *text));
        parameter.showValue();
        return false;
    }
    if (number == parameter.value) {
        lf_show(fmt::format("Same {} value {}, no changes made", parameter.name, number), true);
        parameter.showValue();
        return false;
    }
    const float hours = std::clamp(number, parameter.minValue, parameter.maxValue);
    // MAX_FIT counts half-hour steps and is the value that is saved; the shown hours are worked
    // out from it again, so both agree. Typing 7.3 gives 14.6, rounded 15, less one 14; back again
    // 14 * 0.5 + 0.5 shows 7.5.
    MAX_FIT.setAndSave(MAX_FIT.clamped(static_cast<int64_t>(std::round(2.0f * hours)) - 1));
    parameter.value = std::clamp(static_cast<float>(MAX_FIT.value) * 0.5f + 0.5f, parameter.minValue,
                                 parameter.maxValue);
    return lf_showNewMaxFit(parameter);
}

bool gf_showResponseTime()
{
    if (!parkAirport.standsLoaded)
        return false;
    parkChangesPending = true;
    // The change is already noted as pending, but with this option on no renewal is requested and
    // no waiting time shown.
    if (INITIAL_LOAD_ONLY.value) {
        mainWindow.clearStatus();
        return false;
    }
    // Runs from 15 down to 1 and never reaches 0: a counter of 44 leaves 1 second, 45 leaves 15.
    const int32_t seconds = 15 - g_secondsCounter % 15;
    lf_show(fmt::format("{} will respond in {} second{} ...", productName, seconds, seconds == 1 ? "" : "s"), false);
    return g_renewalPending.exchange(true);
}

void lf_intEditProc(IntEditParameter& parameter)
{
    mainWindow.clearStatus();
    if (&parameter == &CUSTOM_MAX_PARK || &parameter == &parking_percentage) {
        // Only after success, since the waiting time would otherwise overwrite the message that
        // explains the refusal.
        if (procesTbInt(parameter))
            gf_showResponseTime();
    } else if (&parameter == &LATERAL_RANGE) {
        if (procesTbInt(parameter)) {
            parkChangesPending = true;
            // The typed range is the user's range: an auto-range switch-off that the worker has not
            // served yet restores this one, not an older one.
            g_manualRange = LATERAL_RANGE.value.load();
            g_lateralRangeRequest = true;
        }
    } else if (&parameter == &MAX_LIVE) {
        if (procesTbInt(parameter)) {
            if (parkAirport.standsLoaded)
                parkChangesPending = true;
            else
                g_userMaxLive = MAX_LIVE.value.load();
            g_maxLiveRequest = true;
        }
    } else if (&parameter == &MATCHING_DEPTH) {
        // Read first because procesTbInt overwrites it. The request goes up only for a greater
        // depth: from 2 to 4, not from 4 to 2.
        const int32_t before = parameter.value;
        if (procesTbInt(parameter) && parameter.value > before)
            g_clearUnmatchedRequest = true;
    } else {
        procesTbInt(parameter);
    }
}

void lf_maxFitEditProc(FloatEditParameter& parameter)
{
    mainWindow.clearStatus();
    // Until the stands are loaded the text is not even read, so the setting stays as it is.
    if (parkAirport.standsLoaded && procesTbFloat(parameter))
        gf_showResponseTime();
}

void lf_stringEditProc(StringEditParameter& parameter)
{
    mainWindow.clearStatus();
    if (&parameter == &BLOCK_CALLSIGN)
        lf_blockCallsign();
    else if (&parameter == &DESTINATION)
        lf_enterDestination();
    else if (&parameter == &ALL_INSTALL_PATH)
        lf_setInstallPath(lf_readEditText(ALL_INSTALL_PATH.controlId));
}

// A missing box, unreadable text and blanks alone all come back as empty, and the callers handle
// them as a box the user has emptied.
std::string lf_readEditText(uint16_t controlId)
{
    gui::ControlWindow* window = gui::mainControlWindow();
    gui::Control* box = window ? window->child(controlId) : nullptr;
    if (!box)
        return {};
    try {
        std::u16string wide = box->text();
        if (wide.size() > textBoxChars)
            wide.resize(textBoxChars);
        return gf_trim(win32::Utf16ToUtf8(wide));
    } catch (const win32::Utf8ConversionException& e) {
        gf_logText(e.what());
        return {};
    }
}

void lf_setInstallPath(const std::string& text)
{
    mainWindow.emptyErrorText();
    mainWindow.clearStatus();
    if (text.empty()) {
        if (!SIM_INSTALL_PATH.getValue().empty())
            SIM_INSTALL_PATH.setAndSave("");
        return;
    }
    if (!lf_pathExists(text)) {
        lf_show(fmt::format("This install path does not exist: {}", text), true);
        return;
    }
    // Stored before the exit is started, so the setting is in place when the restart begins.
    // Emptying the box, by contrast, saves without a restart.
    SIM_INSTALL_PATH.setAndSave(text);
    lf_show(fmt::format("Install path exists, {} will restart", productName), true);
    gf_startFinalExit(ExitReason::RestartIpp, installPathRestartSeconds);
}

void lf_blockCallsign()
{
    const std::string text = lf_readEditText(BLOCK_CALLSIGN.controlId);
    if (text.empty()) {
        if (!BLOCK_CALLSIGN.getValue().empty())
            lf_unblockCallsign();
        return;
    }
    const size_t length = lf_utf16Length(text);
    if (length < 4 || length > 8) {
        lf_show(fmt::format("callsign \"{}\" is not valid", text), true);
        BLOCK_CALLSIGN.showValue();
        return;
    }
    // Upper case comes before the comparison, so typing "abc123" with "ABC123" stored is
    // recognised as no change.
    const std::string callsign = gf_upperAscii(text);
    if (callsign == BLOCK_CALLSIGN.getValue()) {
        lf_show(fmt::format("callsign \"{}\" was already set ...", callsign), true);
        BLOCK_CALLSIGN.showValue();
        return;
    }
    BLOCK_CALLSIGN.setAndSave(callsign);
    BLOCK_CALLSIGN.showValue();
    unblockButton.enable();
    lf_show(fmt::format("live aircraft with callsign \"{}\" will be blocked", callsign), true);
    g_blockRequest = true;
}

void lf_unblockCallsign()
{
    // Copied because the setting is emptied before the message names the old callsign.
    const std::string blocked = BLOCK_CALLSIGN.getValue();
    if (blocked.empty())
        return;
    BLOCK_CALLSIGN.setAndSave("");
    BLOCK_CALLSIGN.showValue();
    unblockButton.enable(false);
    lf_show(fmt::format("no more blocking of live aircraft \"{}\"", blocked), true);
    // Blocking and unblocking raise the same flag; the stored callsign, empty or not, tells them
    // apart and has to be set first.
    g_blockRequest = true;
}

void lf_enterDestination()
{
    const std::string text = lf_readEditText(DESTINATION.controlId);
    if (text.empty()) {
        // For this run only.
        DESTINATION.setValue("");
        rereadButton.enable();
        lf_show("destination set to empty", true);
        return;
    }
    if (lf_utf16Length(text) != 4) {
        lf_show(fmt::format("destination \"{}\" is not valid", text), true);
        DESTINATION.showValue();
        return;
    }
    const std::string icao = gf_upperAscii(text);
    if (icao == DESTINATION.getValue()) {
        lf_show(fmt::format("destination \"{}\" was already set ...", icao), true);
        DESTINATION.showValue();
        return;
    }
    // The lookup comes before anything is stored, so an unknown airport leaves the old destination
    // in place.
    const std::optional<Airport> airport = gf_findAirport(icao);
    if (!airport) {
        lf_show(fmt::format("destination \"{}\" is unknown ...", icao), true);
        DESTINATION.showValue();
        return;
    }
    lf_showNewDestination(icao);
    // The park-airport list belongs to the worker.
    lf_requestDestination(icao, {airport->latitude, airport->longitude});
    rereadButton.enable(false);
}

void gf_setDestination(const std::string& icao, LatLon position)
{
    lf_showNewDestination(icao);
    // Called directly, without the pending entry, because this function already runs on the
    // worker. The code is not checked here, unlike in lf_enterDestination.
    gf_putParkAirportFirst(icao, position);
    rereadButton.enable(false);
}

void lf_serveEditBoxRequests()
{
    // The flag is cleared before the value is read: a range typed in between raises it again and
    // is served at the next step.
    if (g_lateralRangeRequest.exchange(false)) {
        const int32_t range = LATERAL_RANGE.value;
        lateralRangeNm = range;
        lateralRangeMetres = range * 1852;
    }
    if (g_maxLiveRequest.exchange(false))
        gf_enforceMaxLive();
    std::optional<std::pair<std::string, LatLon>> destination;
    {
        std::lock_guard lock(destinationMutex);
        // The swap empties the pending entry, and the list is changed after the lock is released,
        // so the window thread never waits for that work.
        destination.swap(pendingDestination);
    }
    if (destination)
        gf_putParkAirportFirst(destination->first, destination->second);
}

} // namespace apx

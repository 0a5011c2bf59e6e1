/*
 * Paints the whole main window in one pass, back to front: bands and panels, lines, indicators,
 * option labels, parking panel and last the status field. MainWindow::paint holds the canvas in
 * paintDc for the length of the pass, and the other paint methods draw through that pointer, so
 * they belong inside it. What is shown comes from the window's fields, the parameter values and
 * the display copy of the park airport. Counters and indicators used in more than one place are
 * mostly copied into a local first, so that text and colour agree.
 */
#include "airports/parking_services.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/text_helpers.h"
#include "core/version.h"
#include "platform/win32/utf_conversion.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"

#include <fmt/format.h>

namespace apx {

namespace {

// The two boxes meet at x = 425, where paintIndicators draws a black line once both are filled.
constexpr gui::Rect simBox{397, 30, 425, 112};
constexpr gui::Rect rtBox{425, 30, 453, 112};
constexpr int32_t counterLine = 91;
// The status text's place in the status field.
constexpr gui::Point statusTextAt{3, 455};
// Reader indicator values.
constexpr int32_t dataArrives = 1;
// A reader with this value gets no label at all; other values than dataArrives give a yellow one.
constexpr int32_t notStarted = 3;

const char* plural(int64_t count)
{
    return count == 1 ? "" : "s";
}

gui::Rgb blackOr(bool highlighted, gui::Rgb highlight)
{
    return highlighted ? highlight : colourBlack;
}

// A label of a check box turns grey while the box is disabled; before the box exists it counts
// as enabled.
bool controlEnabled(const WindowControl& control)
{
    const gui::Window* window = mainWindow.hwnd;
    if (!window)
        return true;
    const auto state = window->control(control.controlId);
    // An id for which the window returns no state counts as enabled too.
    return !state || state->enabled;
}

// Green needs all three: the connection, a loaded flight and a user title. Connected with one of
// them missing is yellow, no connection is red.
gui::Rgb simColour(const MainWindow& window)
{
    if (window.simConnected && window.flightLoaded && !window.userTitle.empty())
        return colourGreen;
    return window.simConnected ? colourYellow : colourRed;
}

// The order of the tests matters: a feed that was not started is black whatever the other fields
// hold, and the traffic indicator counts just while the feed is shown.
gui::Rgb realTrafficColour(const MainWindow& window)
{
    if (window.feedNotStarted)
        return colourBlack;
    if (!window.feedShown)
        return colourRed;
    return window.trafficIndicator == dataArrives ? colourGreen : colourYellow;
}

gui::Rgb readerColour(int32_t indicator)
{
    return indicator == dataArrives ? colourGreen : colourYellow;
}

} // namespace

// Draws through paintDc, so outside paint the text is dropped without a message. Text that is not
// valid UTF-8 is logged and left out, and the rest of the window is still painted.
void MainWindow::drawText(int32_t x, int32_t y, std::string_view text, gui::Rgb colour)
{
    try {
        // The canvas takes UTF-8; the conversion only proves that the text is valid.
        win32::Utf8ToUtf16(text);
    } catch (const win32::Utf8ConversionException& e) {
        gf_logLine(fmt::format("{} conversion exception {}, error code: {}", text, e.what(), e.errorCode()));
        return;
    }
    if (paintDc)
        paintDc->text({x, y}, text, colour);
}

void MainWindow::paint(gui::Canvas& canvas)
{
    // Must be set before the helpers run: drawText would skip its text without it, and
    // paintIndicators uses the pointer without a test.
    paintDc = &canvas;
    canvas.fillRect(titleBand, blackBrush);
    canvas.fillRect(indicatorBand, blackBrush);
    canvas.fillRect(optionsPanel, panelBrush);
    canvas.fillRect(parkingBand, blackBrush);
    canvas.fillRect(statusField, greenBrush);
    for (const int32_t y : {28, 113, 449, 392})
        canvas.line({0, y}, {880, y}, whitePen);

    drawText(3, 7, fmt::format("Version {}.{}.{}", programVersion.major, programVersion.minor, programVersion.patch),
             colourGreen);
    drawText(390, 7, "Apronix_P3D", colourGreen);

    for (const auto& [from, to] : separatorLines)
        canvas.line(from, to, blackPen);
    canvas.line({642, 140}, {642, 308}, blackPen);

    paintIndicators();
    if (feedShown) {
        // Read once, so that both comparisons see the same value. The width of 4 keeps the digits
        // aligned: 998 becomes "qnh:  998", 1013 becomes "qnh: 1013".
        const int32_t weather = weatherIndicator;
        if ((weather == 1 || weather == 2) && qnh > 0)
            drawText(642, 63, fmt::format("qnh: {:4}", qnh.load()), colourGreen);
        const int32_t traffic = trafficIndicator;
        if (traffic == 1 || traffic == 2)
            drawText(642, 91, fmt::format("live: {:3}", liveMoving.load()), colourGreen);
    }
    paintOptionLabels();
    paintParkingPanel();

    {
        // The lock covers the choice and the drawing. showError empties statusText and sets
        // errorText under the same mutex, so the painter cannot meet a half-made change.
        std::lock_guard lock(statusMutex);
        if (!errorText.empty()) {
            // An error text wins over a status text, and its red fill covers the green one from
            // the start of the pass.
            canvas.fillRect(statusField, redBrush);
            drawText(statusTextAt.x, statusTextAt.y, errorText, colourYellow);
        } else {
            canvas.fillRect(statusField, greenBrush);
            if (!statusText.empty())
                drawText(statusTextAt.x, statusTextAt.y, statusText, colourYellow);
        }
    }
    // From here on drawText finds no canvas instead of a pointer to one whose painting is over.
    paintDc = nullptr;
}

void MainWindow::paintIndicators()
{
    // One colour for the box and the texts beside it, so they cannot differ if the connection
    // state changes during the pass.
    const gui::Rgb sim = simColour(*this);
    paintDc->fillRect(simBox, sim);
    drawText(398, 63, "Sim", colourBlack);
    if (simConnected) {
        std::string simText = simNameText.get();
        const std::string stand = userStand.get();
        // With the simulator name "P3D" and stand "A7" the line reads "P3D, user stand A7";
        // without a stand it is the name alone.
        if (!stand.empty())
            simText += ", user stand " + stand;
        drawText(5, 35, simText, sim);
        // A user model that is not an aircraft shows its title in yellow, even when the Sim box is
        // green.
        drawText(5, 63, userTitle.get(), userModelIsAircraft ? sim : colourYellow);
    }

    const int64_t liveries = liveryCount;
    // A count of zero is drawn as dots. For liveries the dots are red, for the two airport
    // counters below they are yellow.
    if (liveries > 0)
        drawText(5, counterLine, fmt::format("# liveries: {}", liveries), colourGreen);
    else
        drawText(5, counterLine, "# liveries: ...", colourRed);
    const int32_t orbx = orbxFileCount;
    // A positive count stays yellow until orbxAllDone is set; the thirdp counter has no such
    // middle state.
    if (orbx > 0)
        drawText(141, counterLine, fmt::format("# {}: {}", "ORBX", orbx), orbxAllDone ? colourGreen : colourYellow);
    else
        drawText(141, counterLine, std::string("# ") + "ORBX" + ": ...", colourYellow);
    const int32_t thirdp = thirdpFileCount;
    if (thirdp > 0)
        drawText(278, counterLine, fmt::format("# thirdp: {}", thirdp), colourGreen);
    else
        drawText(278, counterLine, "# thirdp: ...", colourYellow);

    paintDc->fillRect(rtBox, realTrafficColour(*this));
    drawText(430, 63, "RT", colourBlack);
    if (feedShown) {
        drawText(458, 35, realTrafficVersionText.get(), colourGreen);
        const int32_t weather = weatherIndicator;
        if (weather != notStarted)
            drawText(458, 63, "Weather", readerColour(weather));
        const int32_t traffic = trafficIndicator;
        if (traffic != notStarted)
            drawText(458, 91, "Traffic", readerColour(traffic));
    }
    // Drawn after both fills, because they share this edge and would cover the line.
    paintDc->line({425, 29}, {425, 112}, blackPen);
}

void MainWindow::paintOptionLabels()
{
    // Takes the row from a control and the x from the caller, so the labels of a row follow when
    // its rowY changes. The control gives just the row: "Scan for liveries" sits on the row of
    // LIG_AUTOMATIC but is coloured by SCAN_LIVERIES.
    const auto label = [this](std::string_view text, int32_t x, const WindowControl& rowOf, gui::Rgb colour) {
        drawText(x, rowOf.rowY, text, colour);
    };
    const auto greyWhenDisabled = [](const WindowControl& box) { return controlEnabled(box) ? colourBlack : colourGrey; };
    // The two height labels follow the value of AUTO_RANGE, not the enabled state of their
    // control.
    const gui::Rgb autoRangeColour = AUTO_RANGE.value ? colourBlack : colourGrey;

    label("Aerowinx", 672, AEROWINX, blackOr(AEROWINX.value, colourYellow));
    label("Log", 672, LOG, colourBlack);
    label("Stay on top", 768, ALWAYS_ON_TOP, blackOr(ALWAYS_ON_TOP.value, colourYellow));
    label("Learn Soft", 768, LEARN_SOFT, colourBlack);
    label("Nav lights", 672, NAV_LIGHTS_WHILE_PARKED, colourBlack);
    // Turned round against its neighbours: yellow marks this option when it is off.
    label("GUID changes", 768, GUID_CHANGES, blackOr(!GUID_CHANGES.value, colourYellow));
    label("Install path:", 5, ALL_INSTALL_PATH, colourBlack);
    label("Scan for liveries", 25, LIG_AUTOMATIC, blackOr(SCAN_LIVERIES.value, colourYellow));
    label("Automatic", 237, LIG_AUTOMATIC, colourBlack);
    label("Prioritize", 343, LIG_AUTOMATIC, colourBlack);
    label("STUB", 450, SUPPRESS_STUB, SUPPRESS_STUB.value ? colourBlack : colourGrey);
    label("Scan for addon airports", 25, SCAN_AIRPORTS, blackOr(SCAN_AIRPORTS.value, colourYellow));
    label("Automatic", 237, AFG_AUTOMATIC, colourBlack);
    // Drawn for a positive count: 1 gives "1 airport in", 3 gives "3 airports in", followed by the
    // folder text.
    if (const int32_t offline = offlineLearningCount; offline > 0)
        label(fmt::format("{} airport{} in {} folder", offline, plural(offline), gf_offlineLearningFolderText()), 323,
              SCAN_AIRPORTS, colourYellow);
    label("Max aircraft matching depth", 5, MATCHING_DEPTH, colourBlack);
    label("Optional:", 253, LIGHT_AIRCRAFT, colourBlack);
    label("Light aircraft", 343, LIGHT_AIRCRAFT, greyWhenDisabled(LIGHT_AIRCRAFT));
    label("Helicopters", 450, HELICOPTERS, greyWhenDisabled(HELICOPTERS));
    label("FighterJets", 556, HIGH_PERF_AIRCRAFT, greyWhenDisabled(HIGH_PERF_AIRCRAFT));
    label("Traffic injection", 5, LATERAL_RANGE, colourBlack);
    label("radius:", 167, LATERAL_RANGE, colourBlack);
    label("nm,  or", 260, LATERAL_RANGE, colourBlack);
    label("auto range", 343, AUTO_RANGE, colourBlack);
    label("ah:", 430, AUTO_RANGE_ABOVE_HEIGHT, autoRangeColour);
    label("ft", 510, AUTO_RANGE_ABOVE_HEIGHT, autoRangeColour);
    label("Callsigns", 5, BLOCK_CALLSIGN, colourBlack);
    label("block:", 172, BLOCK_CALLSIGN, colourBlack);
    label("Collision avoidance", 5, COLLISION_USER_GND, colourBlack);
    label("User ground", 237, COLLISION_USER_GND, colourBlack);
    label("User air", 343, COLLISION_USER_AIR, colourBlack);
    label("Live X parked", 450, COLLISION_LIVE_PARKED_GND, colourBlack);
    // Read once for the label, its colour and the renewal notice below, which must not appear
    // beside "active".
    const bool busy = parkingBusy;
    label(fmt::format("Airport parking{}", busy ? " active" : ""), 5, CUSTOM_MAX_PARK, blackOr(busy, colourYellow));
    // Grey means the default value, yellow a value that differs from it; "max live:" works the
    // same way.
    label("generic max park:", 217, CUSTOM_MAX_PARK,
          CUSTOM_MAX_PARK.value == CUSTOM_MAX_PARK.defaultValue ? colourGrey : colourYellow);
    label("max live:", 536, MAX_LIVE, MAX_LIVE.value == MAX_LIVE.defaultValue ? colourGrey : colourYellow);
    label("destination:", 139, DESTINATION, colourBlack);
    label("range:", 303, AIRPORT_RANGE, colourBlack);
    label("nm", 393, AIRPORT_RANGE, colourBlack);
    label("height above gnd:", 440, AIRPORT_HEIGHT, colourBlack);
    label("ft", 621, AIRPORT_HEIGHT, colourBlack);
    const int32_t minutes = minutesToRenewal;
    // The notice needs loaded stands, no parking work in progress, renewal not limited to the
    // initial load, and 1 to 19 minutes left. At 0 or 20 minutes nothing is drawn.
    if (parkAirport.standsLoaded && !busy && !INITIAL_LOAD_ONLY.value && minutes >= 1 && minutes <= 19)
        label(fmt::format("(next in {} min)", minutes), 5, AIRPORT_RANGE, colourBlack);
    label("Fake", 25, PARK_FAKE, colourBlack);
    label("Week", 91, WEEK, colourBlack);
    label("Soft", 171, PARK_SOFT, colourBlack);
    label("wanted: ", 264, parking_percentage, colourBlack);
    label("%", 363, parking_percentage, colourBlack);
    label("ILO", 450, INITIAL_LOAD_ONLY, blackOr(INITIAL_LOAD_ONLY.value, colourYellow));
    label("Max fit:", 506, MAX_FIT_FL, colourBlack);
}

// Works on one ParkAirportDisplay fetched at the start. Without an airport code the panel stays
// black; until the parking file is read it shows the airport's name in yellow and nothing else.
void MainWindow::paintParkingPanel()
{
    const ParkAirportDisplay park = gf_parkAirportDisplay();
    if (park.icao.empty())
        return;
    const int32_t y1 = parkPanelTop;
    const int32_t y2 = y1 + 28;
    const bool fileRead = parkFileRead;
    drawText(5, y1, park.displayName, fileRead ? colourGreen : colourYellow);
    if (!fileRead)
        return;
    drawText(85, y1,
             fmt::format(" {}, {}{}, wk={}", parkAirportName.get(), parkPublisher.get(), parkFileHandmade ? " (h)" : "",
                         park.trafficWeek),
             colourGreen);
    if (staticRenewalShown)
        drawText(370, y1, "*S*", colourGreen);
    drawText(430, y1, fmt::format("qf: {}", parkQualityText.get()), colourGreen);
    if (!park.reservedStand.empty())
        drawText(571, y1, fmt::format("reserved stand: {}", park.reservedStand),
                 reservedStandTaken ? colourGreen : colourRed);
    drawText(748, y1, fmt::format("# updates: {:4}", learnUpdates.load()), colourGreen);

    drawText(5, y2, fmt::format("# stands: {:3}", standCount.load()), colourGreen);
    drawText(111, y2, fmt::format("parked live: {:3}", parkedLive.load()), colourGreen);
    // A fit of zero means there is nothing to show, so the text is left out.
    if (const float fit = liveAverageFit; fit > 0)
        drawText(249, y2, fmt::format("average fit: {}", gf_floatToText(fit)), colourGreen);
    // Read once, because it decides about the static counters here and about the text at the end
    // of the row.
    const int32_t maximum = maxPark;
    if (maximum > 0) {
        drawText(430, y2, fmt::format("parked static: {:3}", parkedStatic.load()), colourGreen);
        // The average fit of the static aircraft is hidden while WEEK is on, whatever its value.
        if (const float fit = staticAverageFit; !WEEK.value && fit > 0)
            drawText(571, y2, fmt::format("average fit: {}", gf_floatToText(fit)), colourGreen);
    }
    // Zero has its own text. A maximum of 40 at 50 percent reads "max park:  40 (=50 %)".
    if (maximum == 0)
        drawText(708, y2, "no max park live", colourGreen);
    else
        drawText(708, y2, fmt::format("max park: {:3} (={} %)", maximum, maxParkPercent.load()), colourGreen);
}

} // namespace apx

/*
 * Paints the main window into a recording canvas and checks the recorded operations: fills probed
 * at a point, lines by their ends and colour, texts by wording, place and colour. The tests write
 * straight into the state that painting reads, such as mainWindow, parkAirport and the parameter
 * objects, and then paint again. That state outlives a single paint, so a test with several cases
 * resets it between them. Texts about the park airport need gf_publishParkAirportDisplay after its
 * fields are filled and before the paint.
 */
#include "airports/parking_services.h"
#include "core/parameter_catalogue.h"
#include "shell/control_layout.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"
#include "tests/shell/shell_fixture.h"

#include <fmt/format.h>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace apx::test {
namespace {

using gui::DrawOp;
using gui::Point;
using gui::Rgb;

class PaintingTest : public ShellTest {
protected:
    // Each call returns a new canvas that holds one paint only. A text that must have vanished is
    // therefore looked for on a later canvas, because the earlier one still holds it.
    gui::RecordingCanvas paint()
    {
        gui::RecordingCanvas canvas;
        mainWindow.paint(canvas);
        return canvas;
    }

    // The band is half open: a text starting at band.top counts, one starting at band.bottom does
    // not, so two adjoining bands cannot both claim it. Only y is compared, so a text counts
    // wherever it stands from left to right.
    static std::vector<DrawOp> textsIn(const gui::RecordingCanvas& canvas, const gui::Rect& band)
    {
        std::vector<DrawOp> texts;
        for (const DrawOp& op : canvas.ops())
            if (op.kind == DrawOp::Kind::Text && op.from.y >= band.top && op.from.y < band.bottom)
                texts.push_back(op);
        return texts;
    }

    // Both ends must match in the order given. A line drawn from right to left would cover the
    // same pixels but would not be found.
    static bool hasLine(const gui::RecordingCanvas& canvas, Point from, Point to, Rgb colour)
    {
        for (const DrawOp& op : canvas.ops())
            if (op.kind == DrawOp::Kind::Line && op.from == from && op.to == to && op.colour == colour)
                return true;
        return false;
    }
};

// A text drawn at its place in its colour.
void expectText(const gui::RecordingCanvas& canvas, const std::string& text, Point at, Rgb colour)
{
    // The place is part of the search because one wording can occur twice: "ft" stands at 510, 231
    // and at 621, 343. The first operation with the right wording and place decides the result.
    // Its colour is compared only then, so a wrong colour and a missing text give different
    // failure messages, and neither ends the test.
    for (const DrawOp& op : canvas.ops()) {
        if (op.kind == DrawOp::Kind::Text && op.text == text && op.from == at) {
            EXPECT_EQ(op.colour, colour) << text;
            return;
        }
    }
    ADD_FAILURE() << '"' << text << "\" not drawn at " << at.x << ", " << at.y;
}

TEST_F(PaintingTest, AFreshWindowShowsItsBandsLinesTitleAndPlaceholders)
{
    const gui::RecordingCanvas canvas = paint();
    // The five probes go down the left side at x = 10 with the horizontal lines at 28, 113, 392
    // and 449 between them, so each stretch of the window is probed once.
    EXPECT_EQ(canvas.fillAt({10, 10}), colourBlack);
    EXPECT_EQ(canvas.fillAt({10, 60}), colourBlack);
    EXPECT_EQ(canvas.fillAt({10, 200}), colourPanel);
    EXPECT_EQ(canvas.fillAt({10, 420}), colourBlack);
    EXPECT_EQ(canvas.fillAt({10, 460}), colourGreen);
    for (const int32_t y : {28, 113, 449, 392})
        EXPECT_TRUE(hasLine(canvas, {0, y}, {880, y}, colourWhite)) << y;
    // These row lines are 28 apart and stop at x = 642, where the upright line from 140 to 308
    // stands. The part to its right has no row lines, while the lines at 140 and 308 cross the
    // full width.
    for (const int32_t y : {168, 196, 224, 252, 280})
        EXPECT_TRUE(hasLine(canvas, {0, y}, {642, y}, colourBlack)) << y;
    for (const int32_t y : {140, 308})
        EXPECT_TRUE(hasLine(canvas, {0, y}, {880, y}, colourBlack)) << y;
    EXPECT_TRUE(hasLine(canvas, {642, 140}, {642, 308}, colourBlack));
    EXPECT_TRUE(hasLine(canvas, {425, 29}, {425, 112}, colourBlack));

    expectText(canvas, "Version 10.7.1", {3, 7}, colourGreen);
    expectText(canvas, "Apronix_P3D", {390, 7}, colourGreen);
    // Three dots stand in for a count that is not known yet. The liveries placeholder is red and
    // the other two are yellow, so the colours have to be checked one by one.
    expectText(canvas, "# liveries: ...", {5, 91}, colourRed);
    expectText(canvas, "# ORBX: ...", {141, 91}, colourYellow);
    expectText(canvas, "# thirdp: ...", {278, 91}, colourYellow);
    // No simulator link and no feed: both boxes red, no link or reader texts.
    EXPECT_EQ(canvas.fillAt({410, 50}), colourRed);
    EXPECT_EQ(canvas.fillAt({440, 50}), colourRed);
    expectText(canvas, "Sim", {398, 63}, colourBlack);
    expectText(canvas, "RT", {430, 63}, colourBlack);
    for (const char* absent : {"Weather", "Traffic"})
        EXPECT_FALSE(canvas.findText(absent)) << absent;
    // Only the fixed texts stand in the indicator band; nothing in the parking band or the status field.
    EXPECT_EQ(textsIn(canvas, indicatorBand).size(), 5u);
    EXPECT_TRUE(textsIn(canvas, parkingBand).empty());
    EXPECT_TRUE(textsIn(canvas, statusField).empty());
}

TEST_F(PaintingTest, TheSimAndRealTrafficBoxesFollowTheLinkAndTheReaders)
{
    // A case changes the state through set and names the colours of both boxes. The listed texts
    // are checked for wording and colour but not for their place, and those in absent must not be
    // drawn at all.
    struct Case {
        const char* what;
        std::function<void()> set;
        Rgb sim;
        Rgb realTraffic;
        std::vector<std::pair<std::string, Rgb>> texts;
        std::vector<std::string> absent;
    };
    const std::vector<Case> cases{
        {"link open, no flight",
         [] {
             // An open link without a loaded flight gives yellow for the box and for both texts.
             // The next case adds flightLoaded, which turns them green.
             mainWindow.simConnected = true;
             mainWindow.simNameText.set("Prepar3D (5.4.9.28482)");
             mainWindow.userTitle.set("Camera");
         },
         colourYellow,
         colourRed,
         {{"Prepar3D (5.4.9.28482)", colourYellow}, {"Camera", colourYellow}},
         {}},
        {"flight loaded with an aircraft at a stand",
         [] {
             mainWindow.simConnected = true;
             mainWindow.flightLoaded = true;
             mainWindow.userModelIsAircraft = true;
             mainWindow.simNameText.set("Prepar3D (6.0.0.1)");
             mainWindow.userStand.set("GATE 12");
             mainWindow.userTitle.set("Boeing 737-800");
         },
         colourGreen,
         colourRed,
         {{"Prepar3D (6.0.0.1), user stand GATE 12", colourGreen}, {"Boeing 737-800", colourGreen}},
         {}},
        {"the model is no aircraft",
         [] {
             mainWindow.simConnected = true;
             mainWindow.flightLoaded = true;
             // Only the title turns yellow for a model that is no aircraft; the Sim box stays
             // green because the flight is loaded.
             mainWindow.userModelIsAircraft = false;
             mainWindow.userTitle.set("Crew vessel");
         },
         colourGreen,
         colourRed,
         {{"Crew vessel", colourYellow}},
         {}},
        {"after a restart, before the readers",
         [] {
             // With feedShown off, this flag makes the difference between a black box and the red
             // one of the cases above.
             mainWindow.feedNotStarted = true;
             mainWindow.feedShown = false;
         },
         colourRed,
         colourBlack,
         {},
         {"Traffic", "Weather"}},
        {"readers run, traffic arrives, no new weather, no QNH yet",
         [] {
             mainWindow.feedShown = true;
             // An indicator of 1 draws its text in green and 2 draws it in yellow. The traffic
             // indicator also colours the RT box, so 1 makes it green here. A QNH of 0 counts as
             // unknown and is left out, although the weather text itself is drawn.
             mainWindow.trafficIndicator = 1;
             mainWindow.weatherIndicator = 2;
             mainWindow.qnh = 0;
             mainWindow.liveMoving = 7;
             mainWindow.realTrafficVersionText.set("RealTraffic 10.0");
         },
         colourRed,
         colourGreen,
         {{"Traffic", colourGreen}, {"Weather", colourYellow}, {"live:   7", colourGreen},
          {"RealTraffic 10.0", colourGreen}},
         {"qnh:    0"}},
        {"readers not started yet",
         [] {
             // Both indicators keep the 3 from the reset, so the RT box is yellow without reader
             // texts. The QNH of 1013 is known but still not drawn, which shows that a value alone
             // is not enough.
             mainWindow.feedShown = true;
             mainWindow.qnh = 1013;
         },
         colourRed,
         colourYellow,
         {},
         {"Traffic", "Weather", "qnh: 1013", "live:   0"}},
        {"traffic without new data, weather with QNH",
         [] {
             mainWindow.feedShown = true;
             mainWindow.trafficIndicator = 2;
             mainWindow.weatherIndicator = 1;
             // Numbers are padded to a fixed width: 998 takes four places after the space and
             // becomes "qnh:  998", with two spaces in all.
             mainWindow.qnh = 998;
         },
         colourRed,
         colourYellow,
         {{"Traffic", colourYellow}, {"Weather", colourGreen}, {"qnh:  998", colourGreen}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The reset comes before set, so a case states only what differs from a closed link and a
        // feed that is not shown. It does not touch qnh, so the cases that check the QNH text set
        // it themselves.
        mainWindow.simConnected = false;
        mainWindow.flightLoaded = false;
        mainWindow.userModelIsAircraft = false;
        mainWindow.userStand.set("");
        mainWindow.userTitle.set("");
        mainWindow.feedNotStarted = false;
        mainWindow.feedShown = false;
        // With 3 neither the traffic nor the weather text is drawn, even when the feed is shown.
        mainWindow.trafficIndicator = 3;
        mainWindow.weatherIndicator = 3;
        c.set();
        const gui::RecordingCanvas canvas = paint();
        EXPECT_EQ(canvas.fillAt({410, 50}), c.sim);
        EXPECT_EQ(canvas.fillAt({440, 50}), c.realTraffic);
        for (const auto& [text, colour] : c.texts) {
            const auto op = canvas.findText(text);
            // The result is dereferenced on the next line, so a missing text has to stop here.
            // This ends the whole test, including the cases still to come.
            ASSERT_TRUE(op) << text;
            EXPECT_EQ(op->colour, colour) << text;
        }
        for (const std::string& text : c.absent)
            EXPECT_FALSE(canvas.findText(text)) << text;
    }
}

TEST_F(PaintingTest, TheSimulatorTextsAreDrawnOnlyWithTheLinkOpen)
{
    mainWindow.simNameText.set("Prepar3D (5.4.9.28482)");
    mainWindow.userTitle.set("Boeing 737-800");
    // Both texts are already filled in at this point, so their absence can only come from the
    // closed link.
    EXPECT_FALSE(paint().findText("Prepar3D (5.4.9.28482)"));
    mainWindow.simConnected = true;
    expectText(paint(), "Prepar3D (5.4.9.28482)", {5, 35}, colourYellow);
    expectText(paint(), "Boeing 737-800", {5, 63}, colourYellow);
}

TEST_F(PaintingTest, CountersShowTheirValuesOnceKnown)
{
    mainWindow.liveryCount = 1234;
    mainWindow.orbxFileCount = 3;
    mainWindow.thirdpFileCount = 12;
    gui::RecordingCanvas canvas = paint();
    expectText(canvas, "# liveries: 1234", {5, 91}, colourGreen);
    // The ORBX counter stays yellow although its value is known. The second paint shows the same 3
    // and turns green through orbxAllDone alone, while the other two counters are green as soon as
    // they have a value.
    expectText(canvas, "# ORBX: 3", {141, 91}, colourYellow);
    expectText(canvas, "# thirdp: 12", {278, 91}, colourGreen);
    mainWindow.orbxAllDone = true;
    expectText(paint(), "# ORBX: 3", {141, 91}, colourGreen);
}

TEST_F(PaintingTest, LabelsStandOnTheRowsOfTheirSettingsInTheColoursOfTheirState)
{
    struct Case {
        const char* what;
        std::function<void()> set;
        std::string text;
        Point at;
        Rgb colour;
    };
    // The colours do not follow one scheme for on and off. Scanning is yellow when on and black
    // when off, GUID changes is yellow when off, and STUB turns grey when off. Number settings
    // such as max live go from grey to yellow once set. A new label therefore needs a case of its
    // own for each state.
    const std::vector<Case> cases{
        {"defaults", [] {}, "Install path:", {5, 119}, colourBlack},
        {"defaults", [] {}, "Scan for liveries", {25, 147}, colourYellow},
        {"defaults", [] {}, "STUB", {450, 147}, colourBlack},
        {"defaults", [] {}, "Stay on top", {768, 147}, colourBlack},
        {"defaults", [] {}, "GUID changes", {768, 203}, colourBlack},
        {"defaults", [] {}, "Aerowinx", {672, 203}, colourBlack},
        {"defaults", [] {}, "ah:", {430, 231}, colourBlack},
        {"defaults", [] {}, "max live:", {536, 315}, colourGrey},
        {"defaults", [] {}, "generic max park:", {217, 315}, colourGrey},
        {"defaults", [] {}, "Airport parking", {5, 315}, colourBlack},
        {"defaults", [] {}, "nm,  or", {260, 231}, colourBlack},
        {"defaults", [] {}, "wanted: ", {264, 371}, colourBlack},
        {"defaults", [] {}, "Max fit:", {506, 371}, colourBlack},
        {"defaults", [] {}, "ft", {621, 343}, colourBlack},
        {"scan off", [] { SCAN_LIVERIES.value = false; }, "Scan for liveries", {25, 147}, colourBlack},
        {"airport scan off", [] { SCAN_AIRPORTS.value = false; }, "Scan for addon airports", {25, 175}, colourBlack},
        {"stub off", [] { SUPPRESS_STUB.value = false; }, "STUB", {450, 147}, colourGrey},
        {"on top", [] { ALWAYS_ON_TOP.value = true; }, "Stay on top", {768, 147}, colourYellow},
        {"no GUID changes", [] { GUID_CHANGES.value = false; }, "GUID changes", {768, 203}, colourYellow},
        {"PSX mode", [] { AEROWINX.value = true; }, "Aerowinx", {672, 203}, colourYellow},
        {"auto range off", [] { AUTO_RANGE.value = false; }, "ah:", {430, 231}, colourGrey},
        {"auto range off", [] { AUTO_RANGE.value = false; }, "ft", {510, 231}, colourGrey},
        {"max live set", [] { MAX_LIVE.value = 150; }, "max live:", {536, 315}, colourYellow},
        {"max park set", [] { CUSTOM_MAX_PARK.value = 20; }, "generic max park:", {217, 315}, colourYellow},
        {"parking busy", [] { parkingBusy = true; }, "Airport parking active", {5, 315}, colourYellow},
        {"initial load only", [] { INITIAL_LOAD_ONLY.value = true; }, "ILO", {450, 371}, colourYellow},
        {"one offline airport", [] { offlineLearningCount = 1; }, "1 airport in TBLO folder", {323, 175}, colourYellow},
        {"offline airports", [] { offlineLearningCount = 4; }, "4 airports in TBLO folder", {323, 175}, colourYellow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set();
        expectText(paint(), c.text, c.at, c.colour);
        // The parameters keep their values from one case to the next, so each one that a case may
        // change goes back to its default here. A new case that sets another parameter needs a
        // line here too, or it would colour the labels of the cases after it.
        SCAN_LIVERIES.value = SCAN_LIVERIES.defaultValue;
        SCAN_AIRPORTS.value = SCAN_AIRPORTS.defaultValue;
        SUPPRESS_STUB.value = SUPPRESS_STUB.defaultValue;
        ALWAYS_ON_TOP.value = ALWAYS_ON_TOP.defaultValue;
        GUID_CHANGES.value = GUID_CHANGES.defaultValue;
        AEROWINX.value = AEROWINX.defaultValue;
        AUTO_RANGE.value = AUTO_RANGE.defaultValue;
        MAX_LIVE.value = MAX_LIVE.defaultValue;
        CUSTOM_MAX_PARK.value = CUSTOM_MAX_PARK.defaultValue;
        INITIAL_LOAD_ONLY.value = INITIAL_LOAD_ONLY.defaultValue;
        parkingBusy = false;
        offlineLearningCount = 0;
    }
    // The loop has left the count at 0. Zero draws no text at all, while 1 gives "1 airport" and 4
    // gives "4 airports".
    EXPECT_FALSE(paint().findText("0 airports in TBLO folder"));
}

TEST_F(PaintingTest, CategoryLabelsTurnGreyWhileTheirBoxesAreDisabled)
{
    // The grey here comes from the enabled state of a box and not from a parameter value, so this
    // test needs a window with its controls. They are created before the window is entered in
    // mainWindow.hwnd.
    gui::HeadlessWindow window;
    window.create("Apronix_P3D", {400, 20}, clientWidth, clientHeight, [](const gui::Event&) {});
    lf_createControls(window);
    mainWindow.hwnd = &window;
    expectText(paint(), "Helicopters", {450, 203}, colourBlack);
    HELICOPTERS.enable(false);
    const gui::RecordingCanvas canvas = paint();
    expectText(canvas, "Helicopters", {450, 203}, colourGrey);
    // The neighbours on the same row stay black, so the grey follows the single box and not the
    // whole row.
    expectText(canvas, "Light aircraft", {343, 203}, colourBlack);
    expectText(canvas, "FighterJets", {556, 203}, colourBlack);
}

TEST_F(PaintingTest, TheMinutesToTheRenewalShowOnlyWhileARenewalIsDue)
{
    // Each call paints afresh, so the lambda always answers for the state at that moment.
    const auto shown = [this] { return paint().findText("(next in 7 min)").has_value(); };
    mainWindow.minutesToRenewal = 7;
    // Minutes alone are not enough: the text appears once the stands are loaded. After that,
    // initial load only or busy parking each hide it, and each is taken back before the next check
    // so that only one condition acts at a time.
    EXPECT_FALSE(shown());
    parkAirport.standsLoaded = true;
    EXPECT_TRUE(shown());
    expectText(paint(), "(next in 7 min)", {5, 343}, colourBlack);
    INITIAL_LOAD_ONLY.value = true;
    EXPECT_FALSE(shown());
    INITIAL_LOAD_ONLY.value = false;
    parkingBusy = true;
    EXPECT_FALSE(shown());
    parkingBusy = false;
    // All other conditions are met again here, so the number alone hides the text: 7 is shown, 0
    // and 20 are not.
    for (const int32_t minutes : {0, 20}) {
        mainWindow.minutesToRenewal = minutes;
        EXPECT_TRUE(paint().findText(fmt::format("(next in {} min)", minutes)) == std::nullopt) << minutes;
    }
}

TEST_F(PaintingTest, AParkAirportWhoseFileWasNotReadShowsOnlyItsName)
{
    parkAirport.airport.icao = "EGLL";
    parkAirport.airport.iata = "LHR";
    gf_publishParkAirportDisplay();
    const gui::RecordingCanvas canvas = paint();
    const std::vector<DrawOp> texts = textsIn(canvas, parkingBand);
    // The first element is read below, so any other count has to end the test here.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "EGLL (LHR)");
    EXPECT_EQ(texts[0].from, (Point{5, 399}));
    EXPECT_EQ(texts[0].colour, colourYellow);
}

TEST_F(PaintingTest, TheParkingBandShowsTheParkAirportAndItsCounts)
{
    parkAirport.airport.icao = "EGLL";
    parkAirport.trafficWeek = 12;
    // The iata code is not set in this test, so the name is drawn as "EGLL" without the brackets
    // of "EGLL (LHR)".
    parkAirport.reservedStand = "511";
    gf_publishParkAirportDisplay();
    mainWindow.parkFileRead = true;
    mainWindow.parkAirportName.set("London Heathrow");
    mainWindow.parkPublisher.set("stock");
    mainWindow.parkFileHandmade = true;
    mainWindow.staticRenewalShown = true;
    mainWindow.parkQualityText.set("83");
    mainWindow.learnUpdates = 5;
    mainWindow.standCount = 120;
    mainWindow.parkedLive = 4;
    // The two fits show both ways a fraction is written: 2.5 keeps its decimal, 3.0 is drawn as
    // plain "3".
    mainWindow.liveAverageFit = 2.5f;
    mainWindow.maxPark = 60;
    mainWindow.maxParkPercent = 50;
    mainWindow.parkedStatic = 33;
    mainWindow.staticAverageFit = 3.0f;
    gui::RecordingCanvas canvas = paint();
    expectText(canvas, "EGLL", {5, 399}, colourGreen);
    // One text is built from four values: the name, the publisher, "(h)" for the handmade file and
    // the traffic week 12.
    expectText(canvas, " London Heathrow, stock (h), wk=12", {85, 399}, colourGreen);
    expectText(canvas, "*S*", {370, 399}, colourGreen);
    expectText(canvas, "qf: 83", {430, 399}, colourGreen);
    expectText(canvas, "reserved stand: 511", {571, 399}, colourRed);
    expectText(canvas, "# updates:    5", {748, 399}, colourGreen);
    expectText(canvas, "# stands: 120", {5, 427}, colourGreen);
    expectText(canvas, "parked live:   4", {111, 427}, colourGreen);
    expectText(canvas, "average fit: 2.5", {249, 427}, colourGreen);
    expectText(canvas, "parked static:  33", {430, 427}, colourGreen);
    expectText(canvas, "average fit: 3", {571, 427}, colourGreen);
    expectText(canvas, "max park:  60 (=50 %)", {708, 427}, colourGreen);

    // With WEEK on the static fit is not shown; a held reserved stand is green.
    WEEK.value = true;
    mainWindow.reservedStandTaken = true;
    canvas = paint();
    EXPECT_FALSE(canvas.findText("average fit: 3"));
    expectText(canvas, "reserved stand: 511", {571, 399}, colourGreen);
}

TEST_F(PaintingTest, TheMaximumOfParkedAircraftDecidesTheLastParkingTexts)
{
    parkAirport.airport.icao = "EDDF";
    gf_publishParkAirportDisplay();
    mainWindow.parkFileRead = true;
    // The static fit has a value, so its absence below does not come from missing data.
    mainWindow.staticAverageFit = 3.0f;
    mainWindow.maxPark = 0;
    gui::RecordingCanvas canvas = paint();
    expectText(canvas, "no max park live", {708, 427}, colourGreen);
    EXPECT_FALSE(canvas.findText("parked static:   0"));
    EXPECT_FALSE(canvas.findText("average fit: 3"));
    EXPECT_FALSE(canvas.findText("*S*"));
    EXPECT_FALSE(canvas.findText("reserved stand: "));
    // Only 0 is replaced by words. A negative maximum is drawn with its numbers as they are, and
    // the static count stays hidden for it as well.
    mainWindow.maxPark = -5;
    mainWindow.maxParkPercent = -2;
    canvas = paint();
    expectText(canvas, "max park:  -5 (=-2 %)", {708, 427}, colourGreen);
    EXPECT_FALSE(canvas.findText("parked static:   0"));
}

TEST_F(PaintingTest, AnErrorTextTurnsTheStatusFieldRed)
{
    mainWindow.showStatus("Scanning for liveries ...", false);
    gui::RecordingCanvas canvas = paint();
    EXPECT_EQ(canvas.fillAt({800, 460}), colourGreen);
    expectText(canvas, "Scanning for liveries ...", {3, 455}, colourYellow);
    // The error takes the place of the status text at the same point and in the same yellow; the
    // field behind it is what turns red.
    mainWindow.showError("151: P3D not found");
    canvas = paint();
    EXPECT_EQ(canvas.fillAt({800, 460}), colourRed);
    expectText(canvas, "151: P3D not found", {3, 455}, colourYellow);
    EXPECT_FALSE(canvas.findText("Scanning for liveries ..."));
}

TEST_F(PaintingTest, ATextThatIsNotUtf8IsLoggedAndNotDrawn)
{
    // The bytes ff and fe cannot occur in UTF-8, so the conversion of this title must fail. The
    // link is opened because without it no title is drawn, and the missing text would prove
    // nothing.
    const std::string broken = "Boeing \xff\xfe";
    mainWindow.simConnected = true;
    mainWindow.userTitle.set(broken);
    const gui::RecordingCanvas canvas = paint();
    EXPECT_FALSE(canvas.findText(broken));
    EXPECT_NE(log().find(broken + " conversion exception "), std::string::npos);
    EXPECT_NE(log().find(", error code: 1113"), std::string::npos);
}

} // namespace
} // namespace apx::test

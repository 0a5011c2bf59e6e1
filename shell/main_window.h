// The main window object: the window position, the status line, the values the window shows
// (written by any thread, painted on the window thread) and the window they are shown in.
#pragma once
#include "core/parameter_catalogue.h"
#include "platform/gui/window.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace apx {

inline constexpr uint32_t startWorkerMessage = gui::WM_APP + 1;
inline constexpr uint32_t endProgramMessage = gui::WM_APP + 2;

// The client area; every painted band lies inside it.
inline constexpr int clientWidth = 880;
inline constexpr int clientHeight = 476;

inline constexpr gui::Rect titleBand{0, 0, 880, 28};
inline constexpr gui::Rect indicatorBand{0, 28, 880, 112};
inline constexpr gui::Rect optionsPanel{0, 112, 880, 392};
inline constexpr gui::Rect parkingBand{0, 392, 880, 448};
inline constexpr gui::Rect statusField{0, 448, 880, 476};

inline constexpr gui::Rgb colourGreen{50, 205, 50};
inline constexpr gui::Rgb colourYellow{255, 255, 0};
inline constexpr gui::Rgb colourRed{255, 0, 0};
inline constexpr gui::Rgb colourBlack{0, 0, 0};
inline constexpr gui::Rgb colourWhite{255, 255, 255};
inline constexpr gui::Rgb colourGrey{160, 160, 160};
inline constexpr gui::Rgb colourPanel{153, 204, 255};

// A text of the window that other threads write while the window thread paints it; every
// such text shares one display mutex, held only while the text is copied in or out.
class DisplayText {
public:
    void set(std::string text);
    std::string get() const;
    bool empty() const;

private:
    std::string text_;
};

class MainWindow {
public:
    MainWindow();
    virtual ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // The settings themselves stand in the catalogue with the other integers of parameters.xml.
    IntParameter& MAIN_WINDOW_X;
    IntParameter& MAIN_WINDOW_Y;

    static constexpr gui::Rgb redBrush = colourRed;
    static constexpr gui::Rgb panelBrush = colourPanel;
    static constexpr gui::Rgb blackBrush = colourBlack;
    static constexpr gui::Rgb greenBrush = colourGreen;
    static constexpr gui::Rgb yellowBrush = colourYellow;
    static constexpr gui::Rgb blackPen = colourBlack;
    static constexpr gui::Rgb whitePen = colourWhite;
    std::array<std::pair<gui::Point, gui::Point>, 7> separatorLines;

    std::mutex statusMutex;
    // The canvas of the paint in progress (window thread).
    gui::Canvas* paintDc = nullptr;
    std::atomic<gui::Window*> hwnd{nullptr};

    // Under statusMutex.
    std::string statusText;
    std::string errorText;

    DisplayText userTitle;
    DisplayText parkAirportName;
    DisplayText parkPublisher;
    DisplayText parkQualityText;
    DisplayText simNameText;
    DisplayText realTrafficVersionText;
    DisplayText userStand;
    std::atomic<float> staticAverageFit{-1.0f};
    std::atomic<float> liveAverageFit{-1.0f};
    std::atomic<int64_t> liveryCount{-1};
    std::atomic<int32_t> parkPanelTop{399};
    std::atomic<int32_t> statusSeconds{0};
    int32_t statusStamp = 0; // under statusMutex
    std::atomic<int32_t> learnUpdates{0};
    std::atomic<int32_t> liveMoving{0};
    std::atomic<int32_t> orbxFileCount{0};
    std::atomic<int32_t> thirdpFileCount{0};
    std::atomic<int32_t> maxPark{0};
    std::atomic<int32_t> maxParkPercent{0};
    std::atomic<int32_t> parkedLive{0};
    std::atomic<int32_t> parkedStatic{0};
    std::atomic<int32_t> qnh{0};
    std::atomic<int32_t> standCount{0};
    std::atomic<int32_t> minutesToRenewal{0};
    std::atomic<bool> parkFileHandmade{false};
    std::atomic<bool> feedNotStarted{false};
    std::atomic<bool> feedShown{false};
    std::atomic<bool> parkFileRead{false};
    std::atomic<bool> simConnected{false};
    std::atomic<bool> flightLoaded{false};
    std::atomic<bool> userModelIsAircraft{false};
    std::atomic<bool> orbxAllDone{false};
    std::atomic<bool> staticRenewalShown{false};
    std::atomic<bool> reservedStandTaken{false};
    std::atomic<int32_t> trafficIndicator{3};
    std::atomic<int32_t> weatherIndicator{3};
    std::atomic<bool> ready{false};

    // Status line, from any thread. An error text blocks plain texts until it is replaced or
    // emptied; a plain text is cleared by the 25th per-second step after it was shown.
    void showStatus(std::string_view text, bool log);
    void showError(std::string_view text);
    void clearStatus();
    // The per-second step's advance of statusSeconds, clearing a plain text that is due.
    void stepStatusTimer();
    // The install-path box, the renewal of static parking and a restart empty the error text.
    void emptyErrorText();

    // What a restart empties: the texts, counters and indicators of the last run.
    void resetRunValues();

    // Window painting (window thread): the bands, lines and texts, in this order.
    void paint(gui::Canvas& canvas);
    void paintIndicators();
    void paintOptionLabels();
    void paintParkingPanel();
    // Draws the text with its top-left point at (x, y) on paintDc; a text that is not valid
    // UTF-8 is logged and not drawn.
    void drawText(int32_t x, int32_t y, std::string_view text, gui::Rgb colour);

    // The end of the position save: an axis now on its bound gets back its earlier value.
    void keepWindowPosition(int32_t earlierX, int32_t earlierY);

    // Have the window repaint a band; nothing before the window exists. Any thread.
    void invalidate(const gui::Rect& rect);
    void post(uint32_t message);

private:
    void setStatusLocked(std::string_view text, bool log);
};

extern MainWindow mainWindow;

} // namespace apx

/*
 * Keeps the values that worker threads write and the window thread paints, and passes repaint
 * requests and messages to the window. Display texts share one mutex, the status and error texts
 * have their own, and the numbers and flags are atomics, so each value is read whole but a group
 * may be seen half updated.
 */
#include "shell/main_window.h"


namespace apx {

MainWindow mainWindow;

namespace {
std::mutex displayMutex;

// With bounds 0 and 4000 and an earlier value of 300, a position of 0 goes back to 300 while 500
// stays. The earlier value is clamped too, as it may lie outside the bounds.
void restoreIfOnBound(IntParameter& position, int32_t earlier)
{
    if (position.value != position.minValue && position.value != position.maxValue)
        return;
    position.setAndSave(position.clamped(earlier));
}
} // namespace

void DisplayText::set(std::string text)
{
    std::lock_guard lock(displayMutex);
    text_ = std::move(text);
}

// Returns a copy, because a reference could change under the reader once the lock is released.
std::string DisplayText::get() const
{
    std::lock_guard lock(displayMutex);
    return text_;
}

bool DisplayText::empty() const
{
    std::lock_guard lock(displayMutex);
    return text_.empty();
}

MainWindow::MainWindow()
    : MAIN_WINDOW_X(apx::MAIN_WINDOW_X),
      MAIN_WINDOW_Y(apx::MAIN_WINDOW_Y),
      separatorLines{{{{0, 140}, {880, 140}},
                      {{0, 168}, {642, 168}},
                      {{0, 196}, {642, 196}},
                      {{0, 224}, {642, 224}},
                      {{0, 252}, {642, 252}},
                      {{0, 280}, {642, 280}},
                      {{0, 308}, {880, 308}}}}
{
    ready = true;
}

// Values not listed here, such as liveryCount and the file counts, survive a restart.
void MainWindow::resetRunValues()
{
    for (DisplayText* text :
         {&userTitle, &parkAirportName, &parkPublisher, &parkQualityText, &simNameText, &realTrafficVersionText, &userStand})
        text->set({});
    {
        // The texts and their stamp change under one lock, so no other thread sees a new text with
        // an old stamp.
        std::lock_guard lock(statusMutex);
        statusText.clear();
        errorText.clear();
        statusStamp = 0;
    }
    for (std::atomic<int32_t>* number :
         {&statusSeconds, &learnUpdates, &liveMoving, &maxPark, &parkedLive, &parkedStatic, &qnh, &standCount})
        *number = 0;
    staticAverageFit = -1.0f;
    liveAverageFit = -1.0f;
    feedNotStarted = true;
    userModelIsAircraft = true;
    for (std::atomic<bool>* flag :
         {&parkFileHandmade, &feedShown, &parkFileRead, &simConnected, &flightLoaded, &staticRenewalShown})
        *flag = false;
    trafficIndicator = 3;
    weatherIndicator = 3;
}

MainWindow::~MainWindow()
{
    userTitle.set({});
    parkAirportName.set({});
    parkPublisher.set({});
    parkQualityText.set({});
    simNameText.set({});
    realTrafficVersionText.set({});
    userStand.set({});
    hwnd = nullptr;
    paintDc = nullptr;
}

void MainWindow::keepWindowPosition(int32_t earlierX, int32_t earlierY)
{
    restoreIfOnBound(MAIN_WINDOW_X, earlierX);
    restoreIfOnBound(MAIN_WINDOW_Y, earlierY);
}

// The window pointer is read once, so the test and the call agree.
void MainWindow::invalidate(const gui::Rect& rect)
{
    if (gui::Window* window = hwnd)
        window->invalidate(rect);
}

void MainWindow::post(uint32_t message)
{
    if (gui::Window* window = hwnd)
        window->post(message);
}

} // namespace apx

/*
 * Stands in for a screen: native calls only record their values, and the test helpers feed input
 * into the same base class paths that real widgets use. run() alternates between posted tasks and
 * a repaint until stopLoop sets the quit code.
 */
#include "platform/gui/headless_window.h"

#include <utility>

namespace apx::gui {

namespace {
constexpr std::chrono::milliseconds idleWait{200};
}

void HeadlessWindow::show()
{
    shown_ = true;
}

int HeadlessWindow::run()
{
    while (!quitCode_) {
        mailbox().waitFor(idleWait);
        drainMailbox();
        // Paint what was invalidated, so that painting runs as it would on a screen.
        if (!quitCode_ && !invalidated_.empty()) {
            // Cleared before painting, so a region invalidated during the paint is kept for the
            // next round.
            invalidated_.clear();
            paint();
        }
    }
    return *quitCode_;
}

std::optional<Point> HeadlessWindow::framePosition() const
{
    return position_;
}

size_t HeadlessWindow::pump()
{
    size_t count = 0;
    // Looks again after each drain, as tasks may post more; it returns only once the mailbox is
    // empty.
    while (!mailbox().empty())
        count += drainMailbox();
    return count;
}

void HeadlessWindow::click(uint16_t id)
{
    // A disabled control ignores the user, as a real widget would.
    if (isEnabled(id))
        dispatch(EventKind::Command, id);
}

void HeadlessWindow::typeEnter(uint16_t id, const std::string& utf8)
{
    if (!isEnabled(id))
        return;
    // The text is noted before Enter, so that the Enter handler reads the new text.
    typeText(id, utf8);
    pressEnter(id);
}

void HeadlessWindow::typeText(uint16_t id, const std::string& utf8)
{
    if (isEnabled(id))
        noteTyped(id, utf8);
}

void HeadlessWindow::pressClose()
{
    dispatch(EventKind::Close);
}

RecordingCanvas HeadlessWindow::paint()
{
    RecordingCanvas canvas;
    dispatch(EventKind::Paint, 0, &canvas);
    return canvas;
}

std::vector<Rect> HeadlessWindow::takeInvalidated()
{
    return std::exchange(invalidated_, {});
}

bool HeadlessWindow::createNative(const std::string& title, Point framePosition, int32_t width, int32_t height)
{
    title_ = title;
    position_ = framePosition;
    clientSize_ = {width, height};
    created_ = true;
    return true;
}

void HeadlessWindow::createNativeControl(uint16_t, const ControlState&) {}

void HeadlessWindow::applyControl(uint16_t, const ControlState&) {}

void HeadlessWindow::applyInvalidate(const Rect& rect)
{
    invalidated_.push_back(rect);
}

void HeadlessWindow::applyTopmost(bool topmost)
{
    topmost_ = topmost;
}

void HeadlessWindow::stopLoop(int code)
{
    // Having a value is itself the stop sign, so code 0 ends the loop too.
    quitCode_ = code;
}

void HeadlessWindow::wake()
{
    // run() waits on the mailbox itself.
}

} // namespace apx::gui

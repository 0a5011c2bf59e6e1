/*
 * Puts the abstract window onto FLTK widgets. User input goes from the widgets through the on...
 * methods to the base class, and state comes back through the apply... methods, which leave the
 * native side alone once the window or display is gone. Work from other threads arrives through
 * the mailbox, drained after an awake or on a timer beat. run() first waits in FLTK and, if the
 * display is lost, goes on with the mailbox alone until stopLoop.
 */
#include "platform/gui/fltk_window.h"

#include "platform/gui/x_failures.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/fl_draw.H>
// Last: Xlib's macros must not reach the headers above.
#include <FL/x.H>

namespace apx::gui {

namespace {

constexpr Fl_Font textFont = FL_HELVETICA;
constexpr Fl_Fontsize paintTextSize = 13;
constexpr Fl_Fontsize controlTextSize = 12;
// Posted work is also drained on this beat, should a wake-up ever be refused.
constexpr double drainBeatSeconds = 0.25;
// How long the loop without a display waits for posted work at a time.
constexpr std::chrono::milliseconds mailboxWait{200};

Fl_Color flColour(Rgb colour)
{
    return fl_rgb_color(colour.r, colour.g, colour.b);
}

constexpr Rgb editBackground{153, 204, 255};

class FltkCanvas : public Canvas {
public:
    void fillRect(const Rect& rect, Rgb colour) override
    {
        fl_color(flColour(colour));
        fl_rectf(rect.left, rect.top, rect.width(), rect.height());
    }

    void line(Point from, Point to, Rgb colour) override
    {
        fl_color(flColour(colour));
        fl_line_style(FL_SOLID, 1);
        fl_line(from.x, from.y, to.x, to.y);
    }

    void text(Point topLeft, std::string_view utf8, Rgb colour) override
    {
        // The font must be set before fl_height and fl_descent are read, as both measure the
        // current font.
        fl_font(textFont, paintTextSize);
        fl_color(flColour(colour));
        // FLTK draws at the baseline.
        fl_draw(utf8.data(), static_cast<int>(utf8.size()), topLeft.x, topLeft.y + fl_height() - fl_descent());
    }
};

} // namespace

// The native frame: it lets the owner paint the background and then draws the controls on top.
class FltkFrame : public Fl_Double_Window {
public:
    FltkFrame(FltkWindow& owner, Point position, int width, int height, const char* title)
        : Fl_Double_Window(position.x, position.y, width, height, title), owner_(owner)
    {
    }

    void draw() override
    {
        // When only a control changed, the program's painting is skipped: the double buffer still
        // holds it, and draw_children redraws just the damaged controls.
        if (damage() & ~FL_DAMAGE_CHILD) {
            FltkCanvas canvas;
            owner_.onPaint(canvas);
        }
        draw_children();
    }

private:
    FltkWindow& owner_;
};

namespace {

// A plain check box: a click reports a command and the program sets the mark itself.
class FltkCheckBox : public Fl_Widget {
public:
    FltkCheckBox(FltkWindow& owner, uint16_t id, const Box& b)
        : Fl_Widget(b.x, b.y, b.width, b.height), owner_(owner), id_(id)
    {
    }

    void setChecked(bool checked)
    {
        // Redraws only on a real change, so applying the same state again costs nothing.
        if (checked_ != checked) {
            checked_ = checked;
            redraw();
        }
    }

    void draw() override
    {
        fl_color(active_r() ? FL_WHITE : fl_rgb_color(224, 224, 224));
        fl_rectf(x(), y(), w(), h());
        fl_color(active_r() ? FL_BLACK : fl_rgb_color(160, 160, 160));
        fl_rect(x(), y(), w(), h());
        if (checked_) {
            fl_line_style(FL_SOLID, 2);
            // The mark is two strokes through three points: in a 12 by 12 box at 0,0 they run from
            // 2,6 to 5,9 and up to 9,2.
            fl_line(x() + 2, y() + h() / 2, x() + w() / 2 - 1, y() + h() - 3, x() + w() - 3, y() + 2);
            // Line style is global in FLTK; without the reset later lines would also be 2 pixels
            // wide.
            fl_line_style(0);
        }
    }

    int handle(int event) override
    {
        switch (event) {
        case FL_PUSH:
            if (Fl::visible_focus())
                take_focus();
            // Accepting the push makes FLTK send the matching release here.
            return 1;
        case FL_RELEASE:
            // As with an ordinary button, letting go outside the box cancels the click.
            if (Fl::event_inside(this))
                owner_.onCommand(id_);
            return 1;
        case FL_FOCUS:
        case FL_UNFOCUS:
            // Accepting focus is what lets the space key reach the box.
            return 1;
        case FL_KEYBOARD:
            if (Fl::focus() == this && Fl::event_key() == ' ') {
                owner_.onCommand(id_);
                return 1;
            }
            return 0;
        default:
            return Fl_Widget::handle(event);
        }
    }

private:
    FltkWindow& owner_;
    uint16_t id_;
    bool checked_ = false;
};

// An edit box in which only Enter acts; Tab moves the focus on and focus loss does nothing.
// Every change the user types is noted at once, so that the text can be read from any thread.
class FltkEdit : public Fl_Input {
public:
    FltkEdit(FltkWindow& owner, uint16_t id, const Box& b)
        : Fl_Input(b.x, b.y, b.width, b.height), owner_(owner), id_(id)
    {
        box(FL_BORDER_BOX);
        color(flColour(editBackground));
        textfont(textFont);
        textsize(controlTextSize);
        // The callback runs at each change, not only when the focus leaves, so the noted text
        // keeps up with the typing.
        when(FL_WHEN_CHANGED);
        callback([](Fl_Widget* widget, void*) {
            auto* self = static_cast<FltkEdit*>(widget);
            self->owner_.onTyped(self->id_, std::string(self->value(), static_cast<size_t>(self->size())));
        });
    }

    // A disabled box keeps the panel's blue behind its text, which turns grey.
    void draw() override
    {
        if (active()) {
            Fl_Input::draw();
            return;
        }
        const Fl_Color text = textcolor();
        // Fl_Input would dim its background when inactive. set_active and clear_active flip only
        // the flag; activate() and deactivate() would also send events and ask for another redraw
        // from inside draw.
        set_active();
        textcolor(fl_rgb_color(160, 160, 160));
        Fl_Input::draw();
        textcolor(text);
        clear_active();
    }

    int handle(int event) override
    {
        if (event == FL_KEYBOARD && (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter)) {
            owner_.onEnter(id_);
            // Handled here, so Fl_Input sees neither of the two Enter keys.
            return 1;
        }
        return Fl_Input::handle(event);
    }

private:
    FltkWindow& owner_;
    uint16_t id_;
};

class FltkButton : public Fl_Button {
public:
    FltkButton(FltkWindow& owner, uint16_t id, const Box& b, const std::string& caption)
        : Fl_Button(b.x, b.y, b.width, b.height), owner_(owner), id_(id)
    {
        // The label is copied because the caption belongs to the caller and may be gone before the
        // button is drawn.
        copy_label(caption.c_str());
        labelfont(textFont);
        labelsize(controlTextSize);
        callback([](Fl_Widget*, void* data) {
            auto* self = static_cast<FltkButton*>(data);
            self->owner_.onCommand(self->id_);
        }, this);
    }

private:
    FltkWindow& owner_;
    uint16_t id_;
};

void setActive(Fl_Widget& widget, bool enabled)
{
    if (enabled)
        widget.activate();
    else
        widget.deactivate();
}

// Asks the window manager to keep the window above others, or to stop doing so. The request goes
// to the root window, where the manager listens, and needs a window that already has an X id.
void sendAboveState(Fl_Window& window, bool above)
{
    const ::Window xid = fl_xid(&window);
    if (!xid)
        return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = xid;
    event.xclient.message_type = XInternAtom(fl_display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = above ? 1 : 0; // add or remove
    event.xclient.data.l[1] = static_cast<long>(XInternAtom(fl_display, "_NET_WM_STATE_ABOVE", False));
    event.xclient.data.l[3] = 1; // from a normal application
    XSendEvent(fl_display, DefaultRootWindow(fl_display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    // Without the flush the request could sit in Xlib's buffer until some later call sends it.
    XFlush(fl_display);
}

} // namespace

FltkWindow::FltkWindow()
{
    // Enables Fl::awake from other threads; this thread then holds the lock while it runs.
    Fl::lock();
}

FltkWindow::~FltkWindow()
{
    unwatchWindow(*this);
    // The timer holds a bare pointer to this object and would otherwise fire after its end.
    Fl::remove_timeout(onDrainBeat, this);
}

void FltkWindow::nativeWindowGone(const std::string& reason)
{
    if (nativeGone_)
        return;
    // Set before the close is requested, so a second notice of the same loss is ignored and the
    // first reason stands.
    nativeGone_ = true;
    requestClose(reason);
}

bool FltkWindow::nativeUsable() const
{
    // Two separate causes: the flag covers a window destroyed while the display lives on,
    // displayLost() the connection itself.
    return !nativeGone_ && !displayLost();
}

unsigned long FltkWindow::xid() const
{
    return frame_ ? fl_xid(frame_.get()) : 0;
}

bool FltkWindow::createNative(const std::string& title, Point framePosition, int32_t width, int32_t height)
{
    frame_ = std::make_unique<FltkFrame>(*this, framePosition, width, height, nullptr);
    frame_->copy_label(title.c_str());
    frame_->xclass(frame_->label());
    // Equal minimum and maximum sizes keep the user from resizing the window.
    frame_->size_range(width, height, width, height);
    frame_->color(FL_BLACK);
    frame_->callback([](Fl_Widget*, void* data) {
        // FLTK also calls this for Escape; only the close box closes.
        if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape)
            return;
        static_cast<FltkWindow*>(data)->onClose();
    }, this);
    // Closes the group that the constructor opened, so widgets made later do not join it by
    // themselves; createNativeControl adds them.
    frame_->end();
    return true;
}

void FltkWindow::createNativeControl(uint16_t id, const ControlState& state)
{
    Fl_Widget* widget = nullptr;
    switch (state.kind) {
    case ControlKind::CheckBox:
        widget = new FltkCheckBox(*this, id, state.box);
        break;
    case ControlKind::Edit:
        widget = new FltkEdit(*this, id, state.box);
        break;
    case ControlKind::Button:
        widget = new FltkButton(*this, id, state.box, state.text);
        break;
    }
    // From here the frame owns the widget and deletes it with itself; widgets_ only points to it.
    frame_->add(widget);
    widgets_[id] = widget;
    // Comes after the map entry, because applyControl finds the widget through widgets_.
    applyControl(id, state);
}

void FltkWindow::applyControl(uint16_t id, const ControlState& state)
{
    if (!nativeUsable())
        return;
    const auto found = widgets_.find(id);
    if (found == widgets_.end())
        return;
    Fl_Widget& widget = *found->second;
    setActive(widget, state.enabled);
    switch (state.kind) {
    case ControlKind::CheckBox:
        static_cast<FltkCheckBox&>(widget).setChecked(state.checked);
        break;
    case ControlKind::Edit: {
        auto& edit = static_cast<FltkEdit&>(widget);
        // Setting a value moves the cursor to the end, so an equal text is left alone.
        if (state.text != edit.value())
            edit.value(state.text.c_str(), static_cast<int>(state.text.size()));
        break;
    }
    case ControlKind::Button:
        // A button's caption is fixed when it is made; only its enabled state changes.
        break;
    }
}

void FltkWindow::show()
{
    // First, since the X id that sendAboveState needs exists only once the window is shown.
    frame_->show();
    watchWindow(*this);
    // A topmost wish made before the window was shown was only stored; it is sent now.
    if (topmost_)
        sendAboveState(*frame_, true);
    // Fires once; onDrainBeat renews it each time.
    Fl::add_timeout(drainBeatSeconds, onDrainBeat, this);
}

int FltkWindow::run()
{
    running_ = true;
    // The timeout makes the loop look at both conditions again even when no event arrives.
    while (running_ && !displayLost())
        Fl::wait(1.0);
    // Still running means that the display was lost, not that the program quit. The close request
    // takes the usual way, and its tasks run in the loop below.
    if (running_)
        nativeWindowGone("The connection to the X display was lost");
    // Without a display only posted work runs, until the exit ends the loop.
    while (running_) {
        mailbox().waitFor(mailboxWait);
        drainMailbox();
    }
    return quitCode_;
}

std::optional<Point> FltkWindow::framePosition() const
{
    if (!nativeUsable())
        return std::nullopt;
    // FLTK places the client area; the window manager's frame lies around it.
    const int border = (frame_->decorated_w() - frame_->w()) / 2;
    // Takes the bottom border to be as wide as the side ones. A client area of 800 by 600 in a
    // frame of 810 by 630 gives a border of 5 and a title bar of 25; a client area at 105,125 then
    // means a frame at 100,100.
    const int titleBar = frame_->decorated_h() - frame_->h() - border;
    return Point{frame_->x() - border, frame_->y() - titleBar};
}

void FltkWindow::applyInvalidate(const Rect& region)
{
    if (!nativeUsable())
        return;
    // FLTK clips the next draw to this region, though onPaint is asked for the whole picture.
    frame_->damage(FL_DAMAGE_ALL, region.left, region.top, region.width(), region.height());
}

void FltkWindow::applyTopmost(bool topmost)
{
    // Kept even when nothing can be sent yet; show() makes up for it.
    topmost_ = topmost;
    if (frame_ && frame_->shown() && nativeUsable())
        sendAboveState(*frame_, topmost);
}

void FltkWindow::stopLoop(int code)
{
    quitCode_ = code;
    running_ = false;
    // Ends a wait that has already begun (a timer callback runs before the wait).
    Fl::awake(static_cast<void*>(nullptr));
}

void FltkWindow::wake()
{
    // Callable from any thread: FLTK queues the call, and the window thread runs onAwake.
    Fl::awake(onAwake, this);
}

void FltkWindow::onAwake(void* data)
{
    static_cast<FltkWindow*>(data)->drainMailbox();
}

void FltkWindow::onDrainBeat(void* data)
{
    onAwake(data);
    // Counts from the time the last beat was due, so the beat does not drift.
    Fl::repeat_timeout(drainBeatSeconds, onDrainBeat, data);
}

int32_t paintTextWidth(std::string_view utf8)
{
    // The same font and size as in FltkCanvas::text, so measured and painted widths agree.
    fl_font(textFont, paintTextSize);
    return static_cast<int32_t>(fl_width(utf8.data(), static_cast<int>(utf8.size())));
}

bool openDisplay()
{
    // A second call keeps the open connection.
    if (fl_display)
        return true;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    // Hands FLTK the connection just opened, so it does not try to open one itself.
    fl_open_display(display);
    watchDisplay(display);
    return true;
}

} // namespace apx::gui

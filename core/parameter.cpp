/*
 * Gives the settings their in-memory half: constructors that fix name, default and range, access
 * to the current value, and the link from a value to its control. Numbers and booleans go straight
 * through their atomics, while text passes through getValue and setValue under one shared mutex.
 * To show a value, the edit parameters format it as text and hand it to showInBox, which finds the
 * box by control id. A control must be created before enable has anything to act on, and showing a
 * value before the main window exists changes nothing.
 */
#include "core/parameter.h"

#include "core/log.h"
#include "core/text_helpers.h"
#include "platform/win32/utf_conversion.h"

#include <algorithm>
#include <fmt/format.h>
#include <mutex>

namespace apx {

namespace {

std::mutex& textValueMutex()
{
    // One mutex serves every StringParameter; as a function-local static it is constructed on
    // first use, whatever the order in which global objects are set up.
    static std::mutex mutex;
    return mutex;
}

// The options panel of the main window.
constexpr gui::Rect optionsPanel{0, 112, 880, 392};

// The text is converted before any window is touched, so text that fails to convert is logged and
// leaves the box as it was. An id without a box still gets the options panel repainted.
void showInBox(uint16_t controlId, const std::string& text)
{
    std::u16string wide;
    try {
        wide = win32::Utf8ToUtf16(text);
    } catch (const win32::Utf8ConversionException& e) {
        gf_logText(e.what());
        return;
    }
    gui::ControlWindow* main = gui::mainControlWindow();
    if (!main)
        return;
    if (gui::Control* box = main->child(controlId))
        box->setText(wide);
    main->invalidate(optionsPanel, true);
}

} // namespace

ParameterBase::ParameterBase(std::string key) : name(std::move(key)) {}
ParameterBase::~ParameterBase() = default;

BoolParameter::BoolParameter(std::string key, bool initial)
    : ParameterBase(std::move(key)), defaultValue(initial), minValue(initial), maxValue(initial), value(initial)
{
}

void BoolParameter::logValue() const { gf_logText(fmt::format("{}={}", name, value.load())); }

IntParameter::IntParameter(std::string key, int32_t initial, int32_t minimum, int32_t maximum)
    : ParameterBase(std::move(key)), defaultValue(initial), minValue(minimum), maxValue(maximum), value(initial)
{
}

// Takes 64 bits so that a number too large for int32_t is limited rather than truncated on the way
// in; the bounds are int32_t, so the cast back loses nothing. With a range of 2 to 100, 5000000000
// gives 100 and 0 gives 2.
int32_t IntParameter::clamped(int64_t number) const
{
    return static_cast<int32_t>(std::clamp<int64_t>(number, minValue, maxValue));
}

void IntParameter::logValue() const { gf_logText(fmt::format("{}={}", name, value.load())); }

FloatParameter::FloatParameter(std::string key, float initial, float minimum, float maximum)
    : ParameterBase(std::move(key)), defaultValue(initial), minValue(minimum), maxValue(maximum), value(initial)
{
}

StringParameter::StringParameter(std::string key, std::string initial)
    : ParameterBase(std::move(key)), defaultValue(initial), minValue(initial), maxValue(initial), value(initial)
{
}

std::string StringParameter::getValue() const
{
    // The returned copy is made before the lock is released, so a concurrent setValue cannot
    // change the text halfway through.
    std::lock_guard lock(textValueMutex());
    return value;
}

void StringParameter::setValue(std::string text)
{
    std::lock_guard lock(textValueMutex());
    // After the swap the old text sits in the function's argument, which outlives the lock, so its
    // memory is freed outside the mutex.
    value.swap(text);
}

void StringParameter::logValue() const { gf_logText(fmt::format("{}={}", name, getValue())); }

WindowControl::WindowControl(uint16_t id, int32_t row) : controlId(id), rowY(row) {}
WindowControl::~WindowControl() = default;

void WindowControl::createEdit(gui::ControlWindow& parent, int32_t x, int32_t width, gui::EnterHandler onEnter)
{
    window = parent.createEdit(controlId, {x, rowY, width, 16}, std::move(onEnter));
}

void WindowControl::enable(bool enabled)
{
    if (window)
        window->enable(enabled);
}

CheckBoxParameter::CheckBoxParameter(std::string key, bool initial, uint16_t id, int32_t row)
    : BoolParameter(std::move(key), initial), WindowControl(id, row)
{
}

void CheckBoxParameter::createCheckBox(gui::ControlWindow& parent, int32_t x)
{
    // Two below the row's top centres the 12-pixel box on a 16-pixel edit box: row 147 gives 149
    // to 161 inside 147 to 163.
    window = parent.createCheckBox(controlId, {x, rowY + 2, 12, 12});
    if (gui::Control* box = parent.child(controlId))
        box->setChecked(value.load());
}

void CheckBoxParameter::setCheckMark() const
{
    gui::ControlWindow* main = gui::mainControlWindow();
    if (!main)
        return;
    // Looked up by id at each call, so a box that does not exist is simply skipped.
    if (gui::Control* box = main->child(controlId))
        box->setChecked(value.load());
}

IntEditParameter::IntEditParameter(std::string key, int32_t initial, int32_t minimum, int32_t maximum, uint16_t id,
                                   int32_t row)
    : IntParameter(std::move(key), initial, minimum, maximum), WindowControl(id, row)
{
}

void IntEditParameter::showValue() const { showInBox(controlId, fmt::format("{}", value.load())); }

FloatEditParameter::FloatEditParameter(std::string key, float initial, float minimum, float maximum, uint16_t id,
                                       int32_t row)
    : FloatParameter(std::move(key), initial, minimum, maximum), WindowControl(id, row)
{
}

void FloatEditParameter::showValue() const { showInBox(controlId, gf_floatToText(value.load())); }

StringEditParameter::StringEditParameter(std::string key, std::string initial, uint16_t id, int32_t row)
    : StringParameter(std::move(key), std::move(initial)), WindowControl(id, row)
{
}

void StringEditParameter::showValue() const { showInBox(controlId, getValue()); }
void StringEditParameter::display() const { showValue(); }

PushButton::PushButton(std::string caption, uint16_t id, int32_t row)
    : ParameterBase(std::move(caption)), WindowControl(id, row)
{
}

void PushButton::createButton(gui::ControlWindow& parent, int32_t x, int32_t width)
{
    window = parent.createButton(controlId, {x, rowY, width, 20}, win32::Utf8ToUtf16(name));
}

} // namespace apx

// The settings: a named value with a default and, for numbers, a range, optionally with the
// check box or edit box that shows it in the main window; and the push buttons of the
// options panel. Every setting is one global object (core/parameter_catalogue.h).
//
// Boolean, integer and float values are atomics, read and written directly. Text values are
// copied in and out under one text-value mutex (getValue, setValue). Each save writes the
// value into parameters.xml at once (core/parameter_file.h); setAndSave changes and saves in
// one step.
#pragma once
#include "platform/gui/controls.h"

#include <atomic>
#include <cstdint>
#include <pugixml.hpp>
#include <string>

namespace apx {

class ParameterBase {
public:
    explicit ParameterBase(std::string key);
    virtual ~ParameterBase();
    ParameterBase(const ParameterBase&) = delete;
    ParameterBase& operator=(const ParameterBase&) = delete;

    // Removes the key's element from parameters.xml; true when one was removed.
    bool removeFromFile() const;

    // The key in parameters.xml, or the caption of a push button.
    const std::string name;
};

class BoolParameter : public ParameterBase {
public:
    BoolParameter(std::string key, bool initial);

    // From a loaded parameters.xml (the default when the key is missing); true when found.
    bool read(const pugi::xml_document& document);
    void appendDefault(pugi::xml_node parameters);
    void logValue() const;
    void save() const;
    // Sets the value and saves it in one step, so that a concurrent read of the file cannot
    // come between the two.
    void setAndSave(bool newValue);

    const bool defaultValue;
    const bool minValue;
    const bool maxValue;
    std::atomic<bool> value;
};

class IntParameter : public ParameterBase {
public:
    IntParameter(std::string key, int32_t initial, int32_t minimum, int32_t maximum);

    // Clamps the stored value to [minValue, maxValue].
    bool read(const pugi::xml_document& document, bool log);
    void appendDefault(pugi::xml_node parameters);
    void logValue() const;
    void save() const;
    void setAndSave(int32_t newValue);
    // The number limited to [minValue, maxValue].
    int32_t clamped(int64_t number) const;

    const int32_t defaultValue;
    const int32_t minValue;
    const int32_t maxValue;
    std::atomic<int32_t> value;
};

// Not stored in parameters.xml.
class FloatParameter : public ParameterBase {
public:
    FloatParameter(std::string key, float initial, float minimum, float maximum);

    const float defaultValue;
    const float minValue;
    const float maxValue;
    std::atomic<float> value;
};

class StringParameter : public ParameterBase {
public:
    StringParameter(std::string key, std::string initial);

    std::string getValue() const;
    void setValue(std::string text);
    bool read(const pugi::xml_document& document);
    // The same, logged only when not empty (lfolder0.. and afolder0..).
    bool readFolder(const pugi::xml_document& document);
    void appendDefault(pugi::xml_node parameters);
    void logValue() const;
    void save() const;
    void setAndSave(std::string text);

    const std::string defaultValue;
    const std::string minValue;
    const std::string maxValue;

private:
    std::string value;
};

// The window part of a setting or button shown in the main window.
class WindowControl {
public:
    WindowControl(uint16_t id, int32_t row);
    virtual ~WindowControl();
    WindowControl(const WindowControl&) = delete;
    WindowControl& operator=(const WindowControl&) = delete;

    // A bordered edit box at (x, rowY), width x 16, disabled; Enter goes to onEnter.
    void createEdit(gui::ControlWindow& parent, int32_t x, int32_t width, gui::EnterHandler onEnter);
    // Enables (or disables) the control; nothing before it exists.
    void enable(bool enabled = true);

    const uint16_t controlId;
    // Top of the control's row in the client area.
    const int32_t rowY;
    // Null until the control is created.
    gui::Control* window = nullptr;
};

class CheckBoxParameter : public BoolParameter, public WindowControl {
public:
    CheckBoxParameter(std::string key, bool initial, uint16_t id, int32_t row);

    // A 12 x 12 check box at (x, rowY + 2), checked exactly when value is true, enabled.
    void createCheckBox(gui::ControlWindow& parent, int32_t x);
    // Sets the check mark of the main window's box to value.
    void setCheckMark() const;
};

class IntEditParameter : public IntParameter, public WindowControl {
public:
    IntEditParameter(std::string key, int32_t initial, int32_t minimum, int32_t maximum, uint16_t id, int32_t row);
    // Writes the value into the main window's box and has the options panel repainted.
    void showValue() const;
};

class FloatEditParameter : public FloatParameter, public WindowControl {
public:
    FloatEditParameter(std::string key, float initial, float minimum, float maximum, uint16_t id, int32_t row);
    // "24" for a whole number, else one decimal ("0.5").
    void showValue() const;
};

class StringEditParameter : public StringParameter, public WindowControl {
public:
    StringEditParameter(std::string key, std::string initial, uint16_t id, int32_t row);
    void showValue() const;
    void display() const;
};

// A button of the options panel; never stored in parameters.xml.
class PushButton : public ParameterBase, public WindowControl {
public:
    PushButton(std::string caption, uint16_t id, int32_t row);
    // A default push button with the caption at (x, rowY), width x 20, disabled.
    void createButton(gui::ControlWindow& parent, int32_t x, int32_t width);
};

} // namespace apx

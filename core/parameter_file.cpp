/*
 * Moves settings between their global objects and parameters.xml. At start-up gf_readParameters
 * reads the file or writes one with defaults, then applies the steps of a version update, and last
 * derives the working lateral range from the loaded value. Later changes go through save or
 * setAndSave, which load the file afresh, alter one element and write the whole document back. One
 * mutex covers each such round trip; the helpers that work on a loaded document do not lock it
 * themselves and rely on their caller. Controls are updated after that mutex is released.
 */
#include "core/parameter_file.h"

#include "core/data_folders.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/version.h"
#include "core/xml_helpers.h"

#include <algorithm>
#include <fmt/format.h>
#include <limits>
#include <mutex>

namespace fs = std::filesystem;

namespace apx {

namespace {

// Held from loading to saving by every load-modify-save of parameters.xml.
std::mutex& parameterFileMutex()
{
    // A std::mutex must not be locked twice by one thread, so code running under it uses
    // saveLocked, read and appendDefault, and must not call save, setAndSave or removeFromFile.
    static std::mutex mutex;
    return mutex;
}

// Gives a null node when the key is missing, which callers test. A pugixml node is a handle into
// the document, so the result can be used to change or remove the element although the document is
// passed as const.
pugi::xml_node findParameter(const pugi::xml_document& document, const std::string& key)
{
    return document.select_node(gf_parameterXPath(key).c_str()).node();
}

// These overloads, and those of setAttribute, choose the writer by value type, so that saveLocked
// needs one body for bool, int32_t and text.
bool appendParameter(pugi::xml_node parent, const std::string& key, bool value)
{
    return gf_appendBoolParameter(parent, key, value);
}
bool appendParameter(pugi::xml_node parent, const std::string& key, int32_t value)
{
    return gf_appendIntParameter(parent, key, value);
}
bool appendParameter(pugi::xml_node parent, const std::string& key, const std::string& value)
{
    return gf_appendStringParameter(parent, key, value);
}

void setAttribute(pugi::xml_attribute attribute, bool value) { attribute.set_value(value); }
void setAttribute(pugi::xml_attribute attribute, int32_t value) { attribute.set_value(value); }
void setAttribute(pugi::xml_attribute attribute, const std::string& value) { attribute.set_value(value.c_str()); }

// Writes one value into the file; the caller holds the parameter-file mutex.
template <typename Value>
void saveLocked(const std::string& key, const Value& value)
{
    // Loaded anew for each save, so that the other elements are written back as the file now has
    // them.
    pugi::xml_document document;
    // Without a loaded document the value is only logged: writing here would replace the file with
    // one that holds a single setting. The value in memory stays in force.
    if (!gf_loadXmlFile(document, parametersFilePath)) {
        gf_logText(fmt::format("{}={}", key, value));
        return;
    }
    pugi::xml_node parameters = document.child("parameters");
    if (!parameters) {
        parameters = document.append_child("parameters");
        appendParameter(parameters, key, value);
    } else if (pugi::xml_node node = findParameter(document, key)) {
        // An element without a value attribute gets one: the value must not be lost.
        pugi::xml_attribute attribute = node.attribute("value");
        setAttribute(attribute ? attribute : node.append_attribute("value"), value);
    } else {
        appendParameter(parameters, key, value);
    }
    gf_logText(fmt::format("{}={}", key, value));
    // A failed write is logged and nothing is rolled back; the setting keeps its new value in
    // memory.
    if (!gf_writeXmlFile(document, parametersFilePath))
        gf_logText("saving xml did not work?");
}

// A file that exists but does not load is copied aside before defaults replace it. False when
// the copy failed: then the file must not be replaced.
bool keepUnreadableFile(const fs::path& path)
{
    std::error_code ec;
    // Only a file that is certainly absent skips the copy. If the check itself fails, the copy is
    // tried, and its failure then keeps the file from being replaced.
    if (!fs::exists(path, ec) && !ec)
        return true;
    const fs::path kept = path.string() + ".broken";
    // One copy is kept: a later unreadable file overwrites the earlier one.
    fs::copy_file(path, kept, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        gf_logWarning(fmt::format("\"{}\" cannot be read and could not be kept aside ({}); it is left as it is",
                                  path.string(), ec.message()));
        return false;
    }
    gf_logWarning(fmt::format("\"{}\" cannot be read; it is kept as \"{}\"", path.string(), kept.string()));
    return true;
}

void writeDefaultFile(const ParameterRegistry& registry)
{
    const fs::path& path = parametersFilePath;
    // Must come before the save at the end, which would otherwise destroy the only copy of the
    // unreadable file.
    const bool replaceable = keepUnreadableFile(path);
    gf_logText(path.string() + " not found, default values taken:");
    pugi::xml_document document;
    pugi::xml_node parameters = document.append_child("parameters");
    for (BoolParameter* p : registry.booleans)
        p->appendDefault(parameters);
    for (CheckBoxParameter* p : registry.checkBoxes)
        p->appendDefault(parameters);
    for (IntParameter* p : registry.integers)
        p->appendDefault(parameters);
    for (IntEditParameter* p : registry.intEdits)
        p->appendDefault(parameters);
    // Folder settings are left out because they are not stored empty; they keep the value they
    // already have.
    for (StringParameter* p : registry.texts)
        if (!gf_isFolderParameter(p->name))
            p->appendDefault(parameters);
    for (StringEditParameter* p : registry.textEdits)
        p->appendDefault(parameters);
    // If the old file could not be copied aside, the program runs on the defaults in memory and
    // the file stays untouched.
    if (replaceable)
        gf_saveXml(document, path);
}

void readBool(pugi::xml_document& document, pugi::xml_node parameters, BoolParameter& p)
{
    // The read stands first in the condition because it also sets the value: with the operands
    // swapped, a file without a parameters element would leave the setting unread. A missing key
    // is appended with the default just taken, so the saved file becomes complete.
    if (!p.read(document) && parameters)
        gf_appendBoolParameter(parameters, p.name, p.value.load());
}

// A number out of range is clamped in memory only: for LATERAL_RANGE a stored 500 becomes 100,
// while the element keeps 500 until the setting is next saved.
void readInt(pugi::xml_document& document, pugi::xml_node parameters, IntParameter& p)
{
    if (!p.read(document, true) && parameters)
        gf_appendIntParameter(parameters, p.name, p.value.load());
}

void readText(pugi::xml_document& document, pugi::xml_node parameters, StringParameter& p)
{
    if (!p.read(document) && parameters)
        gf_appendStringParameter(parameters, p.name, p.getValue());
}

// Folder parameters are never stored empty.
void readFolder(pugi::xml_document& document, StringParameter& p)
{
    p.readFolder(document);
    if (!p.getValue().empty())
        return;
    // Reached when the key is missing or its text is empty; only in the second case is there an
    // element to remove.
    if (pugi::xml_node node = findParameter(document, p.name)) {
        node.parent().remove_child(node);
        gf_logText("Parameter " + p.name + " removed");
    }
}

// The caller holds the file mutex. Missing keys are added and empty folders removed in the loaded
// document, and the file is written once at the end instead of once per setting.
void readLoadedFile(pugi::xml_document& document, const ParameterRegistry& registry)
{
    gf_logText(fmt::format("from \"{}\"", parametersFilePath.string()));
    const pugi::xml_node parameters = document.child("parameters");
    for (BoolParameter* p : registry.booleans)
        readBool(document, parameters, *p);
    for (CheckBoxParameter* p : registry.checkBoxes)
        readBool(document, parameters, *p);
    for (IntParameter* p : registry.integers)
        readInt(document, parameters, *p);
    for (IntEditParameter* p : registry.intEdits)
        readInt(document, parameters, *p);
    for (StringParameter* p : registry.texts) {
        if (gf_isFolderParameter(p->name))
            readFolder(document, *p);
        else
            readText(document, parameters, *p);
    }
    for (StringEditParameter* p : registry.textEdits)
        readText(document, parameters, *p);
    gf_saveXml(document, parametersFilePath);
}

// A banner's line breaks become log lines of their own, each with the log's line end.
void logBanner(const std::string& banner)
{
    // For "a", a line break and "b", the loop finds the break at 1, logs "a" and sets start to 2;
    // the last call logs "b". Text without a break goes to the last call whole, and a break at the
    // very end yields an empty last line.
    size_t start = 0;
    for (size_t end; (end = banner.find('\n', start)) != std::string::npos; start = end + 1)
        gf_logText(std::string_view(banner).substr(start, end - start));
    gf_logText(std::string_view(banner).substr(start));
}

void setAndSaveCheckBox(CheckBoxParameter& box, bool on)
{
    // setAndSave has released the file mutex by the time it returns, so the check mark is set
    // without holding it.
    box.setAndSave(on);
    box.setCheckMark();
}

} // namespace

// LOG gives /parameters/parameter[@name='LOG']. The key stands between single quotes, so it must
// not contain one itself.
std::string gf_parameterXPath(const std::string& key) { return "/parameters/parameter[@name='" + key + "']"; }

bool gf_isFolderParameter(const std::string& key)
{
    return key.find("lfolder") != std::string::npos || key.find("afolder") != std::string::npos;
}

// The new element goes last under parent, with no look for an existing one of the same name, so
// callers search first. Each step runs only if the one before succeeded; false can therefore leave
// an incomplete element behind.
bool gf_appendBoolParameter(pugi::xml_node parent, const std::string& key, bool value)
{
    pugi::xml_node node = parent.append_child("parameter");
    return node && node.append_attribute("name").set_value(key.c_str()) &&
           node.append_attribute("value").set_value(value);
}

bool gf_appendIntParameter(pugi::xml_node parent, const std::string& key, int32_t value)
{
    pugi::xml_node node = parent.append_child("parameter");
    return node && node.append_attribute("name").set_value(key.c_str()) &&
           node.append_attribute("value").set_value(value);
}

bool gf_appendStringParameter(pugi::xml_node parent, const std::string& key, const std::string& value)
{
    pugi::xml_node node = parent.append_child("parameter");
    return node && node.append_attribute("name").set_value(key.c_str()) &&
           node.append_attribute("value").set_value(value.c_str());
}

bool BoolParameter::read(const pugi::xml_document& document)
{
    const pugi::xml_node node = findParameter(document, name);
    // The default applies only when the element is missing; an element without a value attribute
    // reads as false.
    value.store(node ? node.attribute("value").as_bool() : defaultValue);
    logValue();
    return bool(node);
}

bool IntParameter::read(const pugi::xml_document& document, bool log)
{
    const pugi::xml_node node = findParameter(document, name);
    // An element without a value attribute reads as 0 and is then clamped, which for LATERAL_RANGE
    // gives 2, not the default 40.
    value.store(node ? clamped(node.attribute("value").as_int()) : defaultValue);
    if (log)
        logValue();
    return bool(node);
}

bool StringParameter::read(const pugi::xml_document& document)
{
    const pugi::xml_node node = findParameter(document, name);
    setValue(node ? node.attribute("value").as_string() : defaultValue);
    logValue();
    return bool(node);
}

bool StringParameter::readFolder(const pugi::xml_document& document)
{
    const pugi::xml_node node = findParameter(document, name);
    setValue(node ? node.attribute("value").as_string() : defaultValue);
    // The value is set either way; only the log line is left out, so that unused folders do not
    // fill the log.
    if (!getValue().empty())
        logValue();
    return bool(node);
}

void BoolParameter::appendDefault(pugi::xml_node parameters)
{
    if (!gf_appendBoolParameter(parameters, name, defaultValue))
        gf_logWarning(fmt::format("adding init xml parameter {} with {} failed!", name, value.load()));
    // The value is reset even if appending failed, so that memory holds the default whatever
    // happened to the document.
    value.store(defaultValue);
    logValue();
}

void IntParameter::appendDefault(pugi::xml_node parameters)
{
    if (!gf_appendIntParameter(parameters, name, defaultValue))
        gf_logWarning(fmt::format("adding init xml parameter {} with {} failed!", name, value.load()));
    value.store(defaultValue);
    logValue();
}

void StringParameter::appendDefault(pugi::xml_node parameters)
{
    if (!gf_appendStringParameter(parameters, name, defaultValue))
        gf_logWarning(fmt::format("adding init xml parameter {} with {} failed!", name, getValue()));
    setValue(defaultValue);
    logValue();
}

void BoolParameter::save() const
{
    std::lock_guard lock(parameterFileMutex());
    // The value is read after the lock is taken: of two threads saving the same setting, the later
    // one writes what is current then.
    saveLocked(name, value.load());
}

void BoolParameter::setAndSave(bool newValue)
{
    std::lock_guard lock(parameterFileMutex());
    value.store(newValue);
    saveLocked(name, newValue);
}

void IntParameter::save() const
{
    std::lock_guard lock(parameterFileMutex());
    saveLocked(name, value.load());
}

void IntParameter::setAndSave(int32_t newValue)
{
    std::lock_guard lock(parameterFileMutex());
    value.store(newValue);
    saveLocked(name, newValue);
}

void StringParameter::save() const
{
    std::lock_guard lock(parameterFileMutex());
    saveLocked(name, getValue());
}

void StringParameter::setAndSave(std::string text)
{
    std::lock_guard lock(parameterFileMutex());
    // The file mutex is already held when setValue briefly takes the text mutex. Keep that order;
    // taking them the other way round could deadlock.
    setValue(std::move(text));
    saveLocked(name, getValue());
}

bool ParameterBase::removeFromFile() const
{
    std::lock_guard lock(parameterFileMutex());
    pugi::xml_document document;
    if (!gf_loadXmlFile(document, parametersFilePath))
        return false;
    bool removed = false;
    if (pugi::xml_node node = findParameter(document, name)) {
        // Removal goes through the node's own parent, and the whole document is then written back,
        // also when no element matched.
        node.parent().remove_child(node);
        gf_logText("Parameter " + name + " removed");
        removed = true;
    }
    if (!gf_writeXmlFile(document, parametersFilePath))
        gf_logText("saving xml did not work?");
    return removed;
}

void gf_readParametersFile(const ParameterRegistry& registry)
{
    logBanner(gf_starBanner(70, 0, true, false, "parameters"));
    {
        std::lock_guard lock(parameterFileMutex());
        pugi::xml_document document;
        if (gf_loadXmlFile(document, parametersFilePath))
            readLoadedFile(document, registry);
        else
            writeDefaultFile(registry);
    }
    // The window thread may itself wait for the file mutex: touch the controls only now.
    for (CheckBoxParameter* p : registry.checkBoxes)
        p->setCheckMark();
    for (IntEditParameter* p : registry.intEdits)
        p->showValue();
    for (StringEditParameter* p : registry.textEdits)
        p->showValue();
    logBanner(gf_starBanner(70, 10, false, true, ""));
}

// Needs PROGRAM_VERSION already read from the file. While the stored text still equals the
// default, the current version is saved and the update steps are skipped. Otherwise any difference
// in version is saved, but only a lower stored version goes on to the steps below; after a
// downgrade the function ends there.
void gf_updateParametersVersion()
{
    const std::string stored = PROGRAM_VERSION.getValue();
    const std::string current = programVersion.toString();
    if (stored == PROGRAM_VERSION.defaultValue) {
        PROGRAM_VERSION.setAndSave(current);
        return;
    }
    const Version old = Version::parse(stored);
    if (old != programVersion)
        PROGRAM_VERSION.setAndSave(current);
    if (old >= programVersion)
        return;
    gf_logText(fmt::format("This is a version update from {} -> {}", old.toString(), current));
    if (fs::exists(installerFile))
        fs::remove(installerFile);
    // An update from 9.5.0 switches both scans on again, whatever the user had chosen; one from
    // 10.2.0 leaves them alone.
    if (old < Version{10, 0, 0}) {
        setAndSaveCheckBox(SCAN_LIVERIES, true);
        setAndSaveCheckBox(SCAN_AIRPORTS, true);
    }
    // Keys without a global object here: a temporary ParameterBase carries the name, and each call
    // loads and writes the file under its own lock.
    for (const char* key : {"ARCHIVE_VERSION", "AIG_VERSION", "DBASE_VERSION", "DATA_CHECKED_AT_DATE",
                            "AUTO_RANGE_FLIGHT_LEVEL", "DEFAULT_PARKING_PERCENTAGR"})
        ParameterBase(key).removeFromFile();
    // 300 is still the upper bound, so reading leaves it as it is and turns any larger stored
    // number into it. The new -1 is the lower bound, so clamped returns it unchanged.
    if (MAX_LIVE.value.load() == 300) {
        MAX_LIVE.setAndSave(MAX_LIVE.clamped(-1));
        MAX_LIVE.showValue();
        gf_logText("Changed the old default Max Live value 300 into the new default value of -1");
    }
}

void gf_readParameters()
{
    // The order matters: the version step compares what the file held and may change settings, and
    // the working range is derived last from the loaded LATERAL_RANGE.
    const ParameterRegistry registry;
    gf_readParametersFile(registry);
    gf_updateParametersVersion();
    gf_setLateralRange(LATERAL_RANGE.clamped(LATERAL_RANGE.value.load()));
}

// Changes the values in memory only; nothing is written to parameters.xml.
void gf_setLateralRange(int32_t rangeNm)
{
    LATERAL_RANGE.value.store(LATERAL_RANGE.clamped(rangeNm));
    lateralRangeNm.store(rangeNm);
    // The product is formed in 64 bits and limited before the cast, so a huge range stops at the
    // int32_t limit instead of overflowing: 40 gives 74080, and from 1159549 upwards the result is
    // 2147483647.
    lateralRangeMetres.store(static_cast<int32_t>(std::clamp<int64_t>(
        int64_t(rangeNm) * 1852, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())));
}

} // namespace apx

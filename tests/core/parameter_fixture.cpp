/*
 * Gives each file test its own data folder and log, and offers helpers that write the settings
 * file and parse it afresh, independently of the settings in memory.
 */
#include "tests/core/parameter_fixture.h"

#include "tests/support/program_state.h"

#include <cstdlib>

namespace fs = std::filesystem;

namespace apx::test {

void ParameterFileTest::SetUp()
{
    // The environment must be set before the paths are computed, and the data folder must exist
    // before a test writes into it.
    resetProgramState();
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    gf_locateDataFolder();
    fs::create_directories(dataFolder);
    gf_openLog();
}

void ParameterFileTest::TearDown()
{
    gf_closeLog();
    // The recorded controls end with the test.
    forgetWindowControls();
}

std::string ParameterFileTest::log()
{
    // Lines may still be buffered, so reading without the flush could miss the latest ones.
    gf_flushLog();
    return readFile(dir / "Log.txt");
}

void ParameterFileTest::writeParameters(const std::string& elements)
{
    writeFile(parametersFilePath, "<?xml version=\"1.0\"?>\n<parameters>\n" + elements + "</parameters>\n");
}

// The bracketed results keep an unreadable file, a missing element and a missing attribute apart
// from an empty value. The text is copied before the document that owns it is destroyed.
std::string ParameterFileTest::storedValue(const std::string& key)
{
    pugi::xml_document document;
    if (!document.load_file(parametersFilePath.c_str()))
        return "<unreadable>";
    const pugi::xml_node node = document.select_node(gf_parameterXPath(key).c_str()).node();
    if (!node)
        return "<none>";
    const pugi::xml_attribute value = node.attribute("value");
    return value ? value.value() : "<no value>";
}

// Keys come in file order with duplicates kept; an unreadable file gives an empty list.
std::vector<std::string> ParameterFileTest::storedKeys()
{
    pugi::xml_document document;
    document.load_file(parametersFilePath.c_str());
    std::vector<std::string> keys;
    for (const pugi::xml_node node : document.child("parameters").children("parameter"))
        keys.emplace_back(node.attribute("name").value());
    return keys;
}

void ParameterFileTest::createControls()
{
    // The registry is local, but the controls attach to the global settings and so outlast this
    // call.
    const ParameterRegistry registry;
    for (auto* p : registry.checkBoxes)
        p->createCheckBox(window, 5);
    for (auto* p : registry.intEdits)
        p->createEdit(window, 100, 40, nullptr);
    for (auto* p : registry.textEdits)
        p->createEdit(window, 100, 80, nullptr);
}

std::string logLine(const std::string& text) { return text + "\r\n"; }

} // namespace apx::test

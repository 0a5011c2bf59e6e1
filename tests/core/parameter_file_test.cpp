/*
 * Tests how the settings are read from, completed in and saved to parameters.xml, including
 * version updates and damaged files. A test usually writes a file, calls gf_readParameters or a
 * save method, and compares three things: the global values, the file parsed afresh, and the log.
 * Reading fills in missing settings and may create the file, while saving changes an existing
 * file. Where boxes are checked, createControls has to run before the reading.
 */
#include "tests/core/parameter_fixture.h"

#include "core/data_folders.h"

#include <fmt/format.h>

namespace fs = std::filesystem;

namespace apx::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The texts go in unescaped, so key and value must not contain quotes, ampersands or angle
// brackets. The line end lets several elements be joined with +.
std::string element(const std::string& key, const std::string& value)
{
    return fmt::format("\t<parameter name=\"{}\" value=\"{}\" />\n", key, value);
}

TEST_F(ParameterFileTest, MissingFileIsWrittenWithEveryDefaultInListOrder)
{
    createControls();
    gf_readParameters();

    // New files list the booleans first, then the integers, then the texts. Folder settings are
    // left out because they are empty.
    const std::vector<std::string> expectedKeys = {
        "RANDOM", "AEROWINX", "AFG_AUTOMATIC", "COLLISION_USER_AIR", "COLLISION_USER_GND",
        "COLLISION_LIVE_PARKED_GND", "SUPPRESS_STUB", "LOG", "ALWAYS_ON_TOP", "SCAN_LIVERIES", "LIG_AUTOMATIC",
        "LIG_PRIORITIZE", "SCAN_AIRPORTS", "LIGHT_AIRCRAFT", "HELICOPTERS", "HIGH_PERF_AIRCRAFT",
        "NAV_LIGHTS_WHILE_PARKED", "AUTO_RANGE", "LEARN_SOFT", "PARK_SOFT", "PARK_FAKE", "WEEK", "INITIAL_LOAD_ONLY",
        "GUID_CHANGES", "CUSTOM_PARKING_PERCENTAGE", "MAIN_WINDOW_X", "MAIN_WINDOW_Y", "LAST_EPOCH_TIME",
        "P3D_VERSION", "MATCHING_DEPTH", "LATERAL_RANGE", "MAX_FIT", "AUTO_RANGE_ABOVE_HEIGHT", "MAX_LIVE",
        "AIRPORT_RANGE", "AIRPORT_HEIGHT", "CUSTOM_MAX_PARK", "PROGRAM_VERSION", "SIM_INSTALL_PATH", "PORT_NUMBER",
        "PROGRAM_INSTALL_PATH", "DESTINATION", "BLOCK_CALLSIGN"};
    EXPECT_EQ(storedKeys(), expectedKeys);

    // PROGRAM_VERSION is the one value here that differs from its catalogue default: that is
    // empty, but reading stores the running version.
    const std::pair<const char*, const char*> values[] = {
        {"RANDOM", "true"},          {"AEROWINX", "false"},    {"LOG", "true"},
        {"MAIN_WINDOW_X", "400"},    {"MAX_LIVE", "-1"},       {"AUTO_RANGE_ABOVE_HEIGHT", "40000"},
        {"PORT_NUMBER", "10747"},    {"SIM_INSTALL_PATH", ""}, {"PROGRAM_VERSION", "10.7.1"},
        {"CUSTOM_MAX_PARK", "-1"},   {"BLOCK_CALLSIGN", ""},   {"COLLISION_LIVE_PARKED_GND", "false"},
    };
    for (const auto& [key, value] : values)
        EXPECT_EQ(storedValue(key), value) << key;

    const std::string text = readFile(parametersFilePath);
    // rfind with start position 0 can match only at the very beginning, so this is a test of how
    // the file starts, including its tabs and line ends.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\"?>\n<parameters>\n\t<parameter name=\"RANDOM\" value=\"true\" />\n", 0),
              0u);
    const std::string logged = log();
    EXPECT_THAT(logged, HasSubstr(logLine(parametersFilePath.string() + " not found, default values taken:")));
    EXPECT_THAT(logged, HasSubstr(logLine("MATCHING_DEPTH=4")));
    EXPECT_THAT(logged, HasSubstr(logLine(fmt::format("\"{}\" saved", parametersFilePath.string()))));
    EXPECT_THAT(logged, Not(HasSubstr("broken")));
    // A missing file is no damaged file, so no copy may be kept aside.
    EXPECT_FALSE(fs::exists(parametersFilePath.string() + ".broken"));

    // The boxes show what was read.
    EXPECT_TRUE(window.control(LOG.controlId)->isChecked());
    EXPECT_FALSE(window.control(AEROWINX.controlId)->isChecked());
    EXPECT_EQ(window.control(LATERAL_RANGE.controlId)->text(), u"40");
    EXPECT_EQ(window.control(MAX_LIVE.controlId)->text(), u"-1");
}

TEST_F(ParameterFileTest, StoredValuesAreConvertedAndClampedOnReading)
{
    struct Case {
        const char* key;
        const char* stored; // nullptr: element without value attribute
        const char* expected;
    };
    // Integers are converted first and clamped afterwards: abc becomes 0 and then the minimum 2,
    // not the default 40. Hexadecimal text and leading blanks are accepted, and a number too large
    // for the type ends at the maximum. Yes and 1 count as true. An element without a value is not
    // the same as a missing element: LOG becomes false and PORT_NUMBER empty, instead of their
    // defaults true and 10747.
    const Case cases[] = {
        {"LATERAL_RANGE", "500", "100"},
        {"LATERAL_RANGE", "abc", "2"},
        {"LATERAL_RANGE", "0x10", "16"},
        {"LATERAL_RANGE", " 7", "7"},
        {"LAST_EPOCH_TIME", "2147483647", "2147483647"},
        {"LAST_EPOCH_TIME", "-1", "0"},
        {"LAST_EPOCH_TIME", "99999999999", "2147483647"},
        {"P3D_VERSION", "4", "5"},
        {"P3D_VERSION", "7", "6"},
        {"AUTO_RANGE_ABOVE_HEIGHT", "350", "18000"},
        {"MAX_LIVE", "-5", "-1"},
        {"LOG", "Yes", "true"},
        {"AEROWINX", "1", "true"},
        {"LOG", "no", "false"},
        {"LOG", "", "false"},
        {"LOG", nullptr, "false"},
        {"PORT_NUMBER", "49003", "49003"},
        {"PORT_NUMBER", nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{}={}", c.key, c.stored ? c.stored : "<no value>"));
        writeParameters(c.stored ? element(c.key, c.stored)
                                 : fmt::format("\t<parameter name=\"{}\" />\n", c.key));
        // This call reads the file alone, so the steps of a version update do not mix with the
        // conversion.
        gf_readParametersFile(ParameterRegistry());
        // A new registry refers to the same global settings as the one just used for reading. The
        // lists are searched in turn because a case names its setting only by key, and the lists
        // differ in value type.
        const ParameterRegistry registry;
        std::string read;
        for (auto* p : registry.checkBoxes)
            if (p->name == c.key)
                read = fmt::format("{}", p->value.load());
        for (auto* p : registry.integers)
            if (p->name == c.key)
                read = fmt::format("{}", p->value.load());
        for (auto* p : registry.intEdits)
            if (p->name == c.key)
                read = fmt::format("{}", p->value.load());
        for (auto* p : registry.texts)
            if (p->name == c.key)
                read = p->getValue();
        EXPECT_EQ(read, c.expected);
        // Every missing setting was appended, the stored one kept.
        EXPECT_EQ(storedKeys().size(), 43u);
        // The missing 42 settings come after the stored one, so a file keeps its existing order
        // even where the list order differs.
        EXPECT_EQ(storedKeys().front(), c.key);
    }
}

TEST_F(ParameterFileTest, SavedValuesAreInTheFileAtOnce)
{
    gf_readParameters();
    // Assigning changes memory only; save then writes that one element. setAndSave, further down,
    // does both in one call.
    MAX_LIVE.value = 150;
    MAX_LIVE.save();
    EXPECT_EQ(storedValue("MAX_LIVE"), "150");
    LOG.value = false;
    LOG.save();
    EXPECT_EQ(storedValue("LOG"), "false");
    DESTINATION.setAndSave("EHAM");
    EXPECT_EQ(storedValue("DESTINATION"), "EHAM");
    EXPECT_EQ(DESTINATION.getValue(), "EHAM");
    SIM_INSTALL_PATH.setAndSave("/opt/sim \xc3\xa9t\xc3\xa9");
    EXPECT_EQ(storedValue("SIM_INSTALL_PATH"), "/opt/sim \xc3\xa9t\xc3\xa9");
    AIRPORT_RANGE.setAndSave(12);
    EXPECT_EQ(storedValue("AIRPORT_RANGE"), "12");
    EXPECT_THAT(log(), HasSubstr(logLine("MAX_LIVE=150")));
    EXPECT_THAT(log(), HasSubstr(logLine("LOG=false")));

    // A missing element is appended; one without a value attribute gets one.
    writeParameters(element("LOG", "true") + "\t<parameter name=\"RANDOM\" />\n");
    LATERAL_RANGE.value = 33;
    LATERAL_RANGE.save();
    RANDOM.value = false;
    RANDOM.save();
    // RANDOM keeps its place and gets its value there, while LATERAL_RANGE goes to the end. Saving
    // one setting does not add the others that are missing, so three keys remain.
    EXPECT_EQ(storedKeys(), (std::vector<std::string>{"LOG", "RANDOM", "LATERAL_RANGE"}));
    EXPECT_EQ(storedValue("LATERAL_RANGE"), "33");
    EXPECT_EQ(storedValue("RANDOM"), "false");

    // Removal takes the element out and says so.
    EXPECT_TRUE(LOG.removeFromFile());
    EXPECT_FALSE(LOG.removeFromFile());
    EXPECT_EQ(storedValue("LOG"), "<none>");
    EXPECT_THAT(log(), HasSubstr(logLine("Parameter LOG removed")));
}

TEST_F(ParameterFileTest, SaveIntoAFileOfAnotherRootAddsASecondParametersElement)
{
    // The file is valid XML but has no parameters element, so save has to add one without touching
    // the foreign content.
    writeFile(parametersFilePath, "<?xml version=\"1.0\"?>\n<settings><x/></settings>\n");
    MATCHING_DEPTH.value = 2;
    MATCHING_DEPTH.save();
    pugi::xml_document document;
    ASSERT_TRUE(document.load_file(parametersFilePath.c_str()));
    std::vector<std::string> tops;
    // pugixml accepts several top-level elements, and its default parsing skips the XML
    // declaration, so just the two elements appear here.
    for (const pugi::xml_node node : document.children())
        tops.emplace_back(node.name());
    EXPECT_EQ(tops, (std::vector<std::string>{"settings", "parameters"}));
    EXPECT_EQ(storedValue("MATCHING_DEPTH"), "2");
}

TEST_F(ParameterFileTest, SaveWithoutAFileWritesNothing)
{
    gf_readParameters();
    // Reading creates a missing file, but saving does not: after the removal the new value lives
    // in memory and in the log, and no file comes back.
    fs::remove(parametersFilePath);
    MAX_LIVE.value = 77;
    MAX_LIVE.save();
    BLOCK_CALLSIGN.setAndSave("KLM1234");
    EXPECT_FALSE(LOG.removeFromFile());
    EXPECT_FALSE(fs::exists(parametersFilePath));
    EXPECT_EQ(MAX_LIVE.value.load(), 77);
    EXPECT_THAT(log(), HasSubstr(logLine("MAX_LIVE=77")));
}

TEST_F(ParameterFileTest, FolderParametersAreNeverStoredEmpty)
{
    // The file has two empty and two filled folder entries. Its version is the current one, so no
    // update steps interfere.
    writeParameters(element("lfolder3", "") + element("lfolder0", "/data/liveries") + element("afolder9", "") +
                    element("afolder1", "/data/airports") + element("PROGRAM_VERSION", "10.7.1"));
    gf_readParameters();
    EXPECT_EQ(storedValue("lfolder3"), "<none>");
    EXPECT_EQ(storedValue("afolder9"), "<none>");
    EXPECT_EQ(storedValue("lfolder0"), "/data/liveries");
    EXPECT_EQ(storedValue("afolder1"), "/data/airports");
    // A folder setting missing from the file is not appended with an empty value, unlike the
    // ordinary settings.
    EXPECT_EQ(storedValue("lfolder1"), "<none>");
    EXPECT_EQ(lfolder0.getValue(), "/data/liveries");
    EXPECT_EQ(lfolder3.getValue(), "");
    const std::string logged = log();
    EXPECT_THAT(logged, HasSubstr(logLine("Parameter lfolder3 removed")));
    EXPECT_THAT(logged, HasSubstr(logLine("Parameter afolder9 removed")));
    EXPECT_THAT(logged, HasSubstr(logLine("lfolder0=/data/liveries")));
    // The removed entry is logged as removed but not listed with a value, and a folder that was
    // never stored is not mentioned at all.
    EXPECT_THAT(logged, Not(HasSubstr("lfolder3=")));
    EXPECT_THAT(logged, Not(HasSubstr("lfolder5")));
    // Any folder key other than the two filled ones would mean that an empty folder had been
    // written.
    for (const std::string& key : storedKeys())
        EXPECT_TRUE(key == "lfolder0" || key == "afolder1" || !gf_isFolderParameter(key)) << key;
}

TEST_F(ParameterFileTest, VersionUpdateFromAnOldVersion)
{
    createControls();
    writeFile(installerFile, "old installer");
    // Version 9.5.0 triggers all the update steps: the scans are switched on, MAX_LIVE 300 becomes
    // -1, and obsolete keys go. The keys are matched by their exact spelling, so PERCENTAGR has to
    // stay as it is.
    writeParameters(element("PROGRAM_VERSION", "9.5.0") + element("SCAN_LIVERIES", "false") +
                    element("SCAN_AIRPORTS", "false") + element("MAX_LIVE", "300") +
                    element("AUTO_RANGE_ABOVE_HEIGHT", "350") + element("ARCHIVE_VERSION", "3") +
                    element("AIG_VERSION", "4") + element("DBASE_VERSION", "5") +
                    element("DATA_CHECKED_AT_DATE", "x") + element("AUTO_RANGE_FLIGHT_LEVEL", "180") +
                    element("DEFAULT_PARKING_PERCENTAGR", "20"));
    gf_readParameters();

    EXPECT_EQ(storedValue("PROGRAM_VERSION"), "10.7.1");
    EXPECT_EQ(PROGRAM_VERSION.getValue(), "10.7.1");
    EXPECT_EQ(storedValue("SCAN_LIVERIES"), "true");
    EXPECT_EQ(storedValue("SCAN_AIRPORTS"), "true");
    EXPECT_TRUE(SCAN_LIVERIES.value && SCAN_AIRPORTS.value);
    // The update changes values after they were stored as false or 300, so the boxes must show the
    // updated state and not what the file held.
    EXPECT_TRUE(window.control(SCAN_LIVERIES.controlId)->isChecked());
    EXPECT_TRUE(window.control(SCAN_AIRPORTS.controlId)->isChecked());
    EXPECT_EQ(storedValue("MAX_LIVE"), "-1");
    EXPECT_EQ(MAX_LIVE.value.load(), -1);
    EXPECT_EQ(window.control(MAX_LIVE.controlId)->text(), u"-1");
    // This results from ordinary clamping: 350 lies below the minimum of 18000.
    EXPECT_EQ(AUTO_RANGE_ABOVE_HEIGHT.value.load(), 18000);
    for (const char* key : {"ARCHIVE_VERSION", "AIG_VERSION", "DBASE_VERSION", "DATA_CHECKED_AT_DATE",
                            "AUTO_RANGE_FLIGHT_LEVEL", "DEFAULT_PARKING_PERCENTAGR"})
        EXPECT_EQ(storedValue(key), "<none>") << key;
    EXPECT_FALSE(fs::exists(installerFile));
    const std::string logged = log();
    EXPECT_THAT(logged, HasSubstr(logLine("This is a version update from 9.5.0 -> 10.7.1")));
    EXPECT_THAT(logged, HasSubstr(logLine("Changed the old default Max Live value 300 into the new default value of -1")));
}

TEST_F(ParameterFileTest, VersionUpdateByStoredVersion)
{
    struct Case {
        const char* stored;
        bool update; // the whole update of an older version
    };
    // A newer version such as 11.0.0 causes no update, yet the stored version is still set to
    // 10.7.1. The version 10.6.9 gets the general steps but keeps its scans off.
    const Case cases[] = {{"10.7.1", false}, {"11.0.0", false}, {"10.5", true}, {"10.6.9", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        writeParameters(element("PROGRAM_VERSION", c.stored) + element("SCAN_LIVERIES", "false") +
                        element("MAX_LIVE", "300") + element("AIG_VERSION", "4"));
        gf_readParameters();
        EXPECT_EQ(storedValue("PROGRAM_VERSION"), "10.7.1");
        EXPECT_EQ(storedValue("MAX_LIVE"), c.update ? "-1" : "300");
        EXPECT_EQ(storedValue("AIG_VERSION"), c.update ? "<none>" : "4");
        // Only versions before 10 switch the scans on again.
        EXPECT_EQ(storedValue("SCAN_LIVERIES"), std::string(c.stored) == "10.5" ? "true" : "false");
    }
    EXPECT_THAT(log(), HasSubstr(logLine("This is a version update from 0.0.0 -> 10.7.1")));
}

TEST_F(ParameterFileTest, UnreadableFileIsKeptAsideBeforeDefaultsReplaceIt)
{
    // The text breaks off inside a tag, so parsing fails although the value of LOG could still be
    // made out.
    const std::string broken = "<?xml version=\"1.0\"?>\n<parameters>\n\t<parameter name=\"LOG\" value=\"false\"";
    writeFile(parametersFilePath, broken);
    gf_readParameters();
    const fs::path kept = parametersFilePath.string() + ".broken";
    EXPECT_EQ(readFile(kept), broken);
    EXPECT_EQ(storedKeys().size(), 43u);
    // Nothing is salvaged from the damaged text: it says false, but LOG has its default true.
    EXPECT_TRUE(LOG.value);
    EXPECT_THAT(log(), HasSubstr(fmt::format("===> \"{}\" cannot be read; it is kept as \"{}\"\r\n",
                                             parametersFilePath.string(), kept.string())));
}

TEST_F(ParameterFileTest, UnreadableFileThatCannotBeKeptAsideIsNotReplaced)
{
    const std::string broken = "<parameters><parameter name=\"LOG\"";
    writeFile(parametersFilePath, broken);
    // A folder in the way of the copy.
    fs::create_directories(parametersFilePath.string() + ".broken/x");
    // The damaged file is the sole copy of the user's settings here, so it must stay byte for byte
    // the same. The program carries on with defaults in memory.
    gf_readParameters();
    EXPECT_EQ(readFile(parametersFilePath), broken);
    EXPECT_TRUE(LOG.value);
    EXPECT_THAT(log(), HasSubstr("could not be kept aside"));
}

TEST_F(ParameterFileTest, LateralRangeFollowsTheStoredRange)
{
    writeParameters(element("LATERAL_RANGE", "25") + element("PROGRAM_VERSION", "10.7.1"));
    gf_readParameters();
    EXPECT_EQ(LATERAL_RANGE.value.load(), 25);
    EXPECT_EQ(lateralRangeNm.load(), 25.0);
    // 25 nautical miles give 46300 metres; reading must update both derived ranges and not just
    // the setting.
    EXPECT_EQ(lateralRangeMetres.load(), 25 * 1852);

    // The setting is clamped to its maximum of 100, but the derived ranges take the full 120,
    // which is 222240 metres.
    gf_setLateralRange(120);
    EXPECT_EQ(LATERAL_RANGE.value.load(), 100);
    EXPECT_EQ(lateralRangeNm.load(), 120.0);
    EXPECT_EQ(lateralRangeMetres.load(), 120 * 1852);
    // Setting the range does not save it.
    EXPECT_EQ(storedValue("LATERAL_RANGE"), "25");
}

TEST_F(ParameterFileTest, DataFolderFollowsTheApplicationDataFolder)
{
    EXPECT_EQ(dataFolder, dir / "config" / "Apronix_P3D");
    EXPECT_EQ(parametersFilePath, dir / "config" / "Apronix_P3D" / "parameters.xml");

    // The letters outside ASCII check that the path survives unchanged from the environment to the
    // file name.
    const std::string unusual = (dir / "cönfig ü").string();
    ::setenv("XDG_CONFIG_HOME", unusual.c_str(), 1);
    // The paths are globals computed by this call, so it has to be repeated after each change of
    // the environment.
    gf_locateDataFolder();
    EXPECT_EQ(parametersFilePath.string(), unusual + "/Apronix_P3D/parameters.xml");
    fs::create_directories(dataFolder);
    gf_readParameters();
    EXPECT_TRUE(fs::exists(unusual + "/Apronix_P3D/parameters.xml"));

    // Without any application-data folder the data folder lies in the working folder.
    const char* home = std::getenv("HOME");
    // A copy is needed because unsetenv may invalidate the pointer from getenv, and a null pointer
    // must not be turned into a string.
    const std::string savedHome = home ? home : "";
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("HOME");
    gf_locateDataFolder();
    EXPECT_EQ(gf_appDataFolder(), fs::path());
    EXPECT_EQ(parametersFilePath, fs::path("Apronix_P3D") / "parameters.xml");
    // HOME is put back for later tests because SetUp does not set it, whereas XDG_CONFIG_HOME is
    // set anew there. The checks above use EXPECT, so a failure still gets to this point.
    if (home)
        ::setenv("HOME", savedHome.c_str(), 1);
}

} // namespace
} // namespace apx::test

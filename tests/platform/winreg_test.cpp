/*
 * Writes a registry export as text into a temporary folder, opens keys in it and checks the values
 * they give or the errors they raise. The fixture points XDG_CONFIG_HOME at that folder before a
 * key is opened, and writeStore() puts the text where the store of HKEY_LOCAL_MACHINE is looked
 * for. Failing calls go through errorOf(), which turns an exception into its code for comparison.
 */
#include "platform/winreg/winreg.h"

#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <gtest/gtest.h>

using apx::test::TempDir;
using winreg::RegException;
using winreg::RegKey;
using winreg::RootKey;

namespace {

constexpr winreg::Access readAccess = winreg::KEY_READ | winreg::KEY_WOW64_64KEY;

class WinRegStore : public testing::Test {
protected:
    // dir is constructed before this body runs, although it is declared last, so its path exists
    // here. The final 1 replaces a value already in the environment.
    WinRegStore() { setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1); }

    void writeStore(const std::string& text) { apx::test::writeFile(dir / "winreg/HKEY_LOCAL_MACHINE.reg", text); }

    // The error code of the exception that the call raised, or 0.
    template <typename Call>
    static int32_t errorOf(Call&& call, const char* expectedMessage)
    {
        try {
            call();
        } catch (const RegException& e) {
            EXPECT_STREQ(e.what(), expectedMessage);
            return e.ErrorCode();
        }
        // Zero stands for a call that did not throw; the message is compared only when one did.
        return 0;
    }

    TempDir dir;
};

// The lines mix the forms a reader must cope with: a byte order mark, CR LF and later bare LF, a
// value named twice and one whose closing quote is missing. Both sections hold a SetupPath, so a
// lookup in the wrong section shows.
const char* const sampleStore = "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
                                "\r\n"
                                "[SOFTWARE\\Lockheed Martin\\Prepar3D v6]\r\n"
                                "\"SetupPath\"=\"/opt/Prepar3D v6/\"\r\n"
                                "\"Expand\"=str(2):\"%ProgramFiles%\\\\P3D\"\r\n"
                                "\"Counter\"=dword:00000001\r\n"
                                "\"Quoted\"=\"C:\\\\Sims\\\\\\\"P3D\\\"\"\r\n"
                                "@=\"default text\"\r\n"
                                "\"Twice\"=\"first\"\r\n"
                                "\"Twice\"=\"second\"\n"
                                "\"Broken\"=\"no end\n"
                                "\n"
                                "[SOFTWARE\\Other]\n"
                                "\"SetupPath\"=\"/elsewhere\"\n";

} // namespace

TEST_F(WinRegStore, ReadsStringValuesOfAKey)
{
    writeStore(sampleStore);
    const RegKey key(RootKey::HKEY_LOCAL_MACHINE, "software\\lockheed martin\\PREPAR3D V6", readAccess);
    EXPECT_TRUE(key.IsValid());
    EXPECT_EQ(key.GetStringValue("SetupPath"), "/opt/Prepar3D v6/");
    EXPECT_EQ(key.GetStringValue("setuppath"), "/opt/Prepar3D v6/");
    // In the store each backslash and inner quote has a backslash before it, and reading takes
    // these away: C:\\Sims\\\"P3D\" becomes C:\Sims\"P3D".
    EXPECT_EQ(key.GetStringValue("Quoted"), "C:\\Sims\\\"P3D\"");
    EXPECT_EQ(key.GetStringValue(""), "default text");
    EXPECT_EQ(key.GetStringValue("Twice"), "second");
}

TEST_F(WinRegStore, RefusesValuesThatAreMissingOrOfAnotherType)
{
    writeStore(sampleStore);
    const RegKey key(RootKey::HKEY_LOCAL_MACHINE, "SOFTWARE\\Lockheed Martin\\Prepar3D v6", readAccess);
    // Expand is text too, but of the expandable type, and a value without its closing quote counts
    // as a wrong type, not as missing.
    const struct {
        const char* name;
        int32_t code;
    } cases[] = {
        {"Missing", winreg::ERROR_FILE_NOT_FOUND},
        {"Expand", winreg::ERROR_UNSUPPORTED_TYPE},
        {"Counter", winreg::ERROR_UNSUPPORTED_TYPE},
        {"Broken", winreg::ERROR_UNSUPPORTED_TYPE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf([&] { key.GetStringValue(c.name); }, "RegGetValueW failed."), c.code) << c.name;
}

TEST_F(WinRegStore, OpensKeysThatASectionNamesOrImplies)
{
    writeStore(sampleStore);
    // Whole path parts must match: Prepar3D is only the start of the part Prepar3D v6 and so names
    // no key, while a trailing backslash changes nothing.
    const struct {
        const char* key;
        bool opens;
    } cases[] = {
        {"SOFTWARE\\Lockheed Martin\\Prepar3D v6", true},
        {"SOFTWARE\\Lockheed Martin\\Prepar3D v6\\", true},
        {"SOFTWARE\\Lockheed Martin", true},
        {"SOFTWARE", true},
        {"SOFTWARE\\Lockheed Martin\\Prepar3D v5", false},
        {"SOFTWARE\\Lockheed Martin\\Prepar3D", false},
        {"SOFTWARE\\Lockheed Martin\\Prepar3D v6\\Sub", false},
    };
    for (const auto& c : cases) {
        const int32_t code = errorOf([&] { RegKey(RootKey::HKEY_LOCAL_MACHINE, c.key, readAccess); }, "RegOpenKeyExW failed.");
        EXPECT_EQ(code, c.opens ? 0 : winreg::ERROR_FILE_NOT_FOUND) << c.key;
    }
    // A key implied by a section below it holds none of that section's values.
    const RegKey parent(RootKey::HKEY_LOCAL_MACHINE, "SOFTWARE\\Lockheed Martin", readAccess);
    EXPECT_EQ(errorOf([&] { parent.GetStringValue("SetupPath"); }, "RegGetValueW failed."), winreg::ERROR_FILE_NOT_FOUND);
}

TEST_F(WinRegStore, HasNoKeysWithoutAStoreFile)
{
    EXPECT_EQ(winreg::storePath(RootKey::HKEY_LOCAL_MACHINE), dir / "winreg/HKEY_LOCAL_MACHINE.reg");
    EXPECT_EQ(errorOf([] { RegKey(RootKey::HKEY_LOCAL_MACHINE, "SOFTWARE", readAccess); }, "RegOpenKeyExW failed."),
              winreg::ERROR_FILE_NOT_FOUND);
}

TEST_F(WinRegStore, AClosedKeyReadsNothing)
{
    writeStore(sampleStore);
    RegKey key(RootKey::HKEY_LOCAL_MACHINE, "SOFTWARE\\Other", readAccess);
    EXPECT_EQ(key.GetStringValue("SetupPath"), "/elsewhere");
    // The read before it worked, so the invalid handle error below comes from Close() alone.
    key.Close();
    EXPECT_FALSE(key.IsValid());
    EXPECT_EQ(errorOf([&] { key.GetStringValue("SetupPath"); }, "RegGetValueW failed."), winreg::ERROR_INVALID_HANDLE);
}

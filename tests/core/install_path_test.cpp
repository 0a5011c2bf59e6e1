/*
 * Writes a registry text into a configuration folder of its own, runs gf_noteInstalledSimulators
 * and checks the two installed flags and the paths from gf_p3dSetupPath. The flags outlive a
 * single test, so each test runs the scan before it reads them.
 */
#include "core/install_path.h"

#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <gtest/gtest.h>

using apx::test::TempDir;

namespace {

class SimulatorRegistry : public testing::Test {
protected:
    SimulatorRegistry() { setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1); }

    void writeStore(const std::string& text)
    {
        // The store has to be in place before the scan, which sets the flags from it.
        apx::test::writeFile(dir / "winreg/HKEY_LOCAL_MACHINE.reg", text);
        apx::gf_noteInstalledSimulators();
    }

    TempDir dir;
};

} // namespace

TEST_F(SimulatorRegistry, FindsOnlyVersionSix)
{
    // C3 9C is one accented letter in UTF-8, and the path must come back byte for byte. Lines end
    // in CR LF here and in LF in the other tests.
    writeStore("[SOFTWARE\\Lockheed Martin\\Prepar3D v6]\r\n\"SetupPath\"=\"/mnt/d/Prepar3D v6 \xC3\x9C/\"\r\n");
    EXPECT_FALSE(apx::p3dV5Installed);
    EXPECT_TRUE(apx::p3dV6Installed);
    EXPECT_EQ(apx::gf_p3dSetupPath(6).native(), "/mnt/d/Prepar3D v6 \xC3\x9C/");
    EXPECT_TRUE(apx::gf_p3dSetupPath(5).empty());
}

TEST_F(SimulatorRegistry, AnUnreadableSetupPathLeavesTheVersionInstalled)
{
    // The key alone makes a version installed. A missing value, another string type, a number or
    // another name only leaves the path empty.
    const char* const values[] = {
        "",
        "\"SetupPath\"=str(2):\"/opt/p3d5\"\n",
        "\"SetupPath\"=dword:00000005\n",
        "\"InstallPath\"=\"/opt/p3d5\"\n",
    };
    for (const char* value : values) {
        writeStore(std::string("[SOFTWARE\\Lockheed Martin\\Prepar3D v5]\n") + value);
        EXPECT_TRUE(apx::p3dV5Installed) << value;
        EXPECT_FALSE(apx::p3dV6Installed) << value;
        EXPECT_TRUE(apx::gf_p3dSetupPath(5).empty()) << value;
    }
}

TEST_F(SimulatorRegistry, FindsBothVersionsEachWithItsOwnPath)
{
    writeStore("[SOFTWARE\\Lockheed Martin\\Prepar3D v5]\n\"SetupPath\"=\"/opt/p3d5\"\n"
               "[SOFTWARE\\Lockheed Martin\\Prepar3D v6]\n\"SetupPath\"=\"/opt/p3d6\"\n");
    EXPECT_TRUE(apx::p3dV5Installed);
    EXPECT_TRUE(apx::p3dV6Installed);
    EXPECT_EQ(apx::gf_p3dSetupPath(5), "/opt/p3d5");
    EXPECT_EQ(apx::gf_p3dSetupPath(6), "/opt/p3d6");
}

TEST_F(SimulatorRegistry, NoRegistryMeansNothingInstalled)
{
    // With no store written, the scan must also clear flags that an earlier test left set.
    apx::gf_noteInstalledSimulators();
    EXPECT_FALSE(apx::p3dV5Installed);
    EXPECT_FALSE(apx::p3dV6Installed);
    EXPECT_TRUE(apx::gf_p3dSetupPath(5).empty());
    EXPECT_TRUE(apx::gf_p3dSetupPath(6).empty());
}

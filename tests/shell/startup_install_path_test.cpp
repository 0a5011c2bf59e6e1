/*
 * Checks how the simulator's install path and version are settled. The fixture writes a registry
 * text file below the test's config folder and has gf_noteInstalledSimulators read it;
 * lf_chooseInstallPath then fills the path settings or raises a numbered user error. The version
 * tests leave the registry out and set SIM_INSTALL_PATH and P3D_VERSION directly before they call
 * gf_getP3DVersion.
 */
#include "core/errors.h"
#include "core/install_path.h"
#include "core/parameter_catalogue.h"
#include "shell/install_path_choice.h"
#include "shell/main_window.h"
#include "tests/shell/shell_fixture.h"

#include <gmock/gmock.h>

#include <optional>

namespace apx::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The simulator's registry entries in a store of the test's own.
class InstallPathTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        writeParameters("");
        SIM_INSTALL_PATH.setValue("");
        // A marker: it tells a setting that was left alone from one that was cleared.
        ALL_INSTALL_PATH.setValue("unchanged");
        for (StringParameter* folder : liveryFolderParameters)
            folder->setValue("");
        for (StringParameter* folder : airportFolderParameters)
            folder->setValue("");
    }
    void TearDown() override
    {
        // What was detected is remembered outside the fixture, so an empty registry is read once
        // more, while the folder still exists, or the next test would find this one's simulators.
        writeFile(dir / "config/winreg/HKEY_LOCAL_MACHINE.reg", "");
        gf_noteInstalledSimulators();
        ShellTest::TearDown();
    }

    void installSimulators(const std::string& entries)
    {
        writeFile(dir / "config/winreg/HKEY_LOCAL_MACHINE.reg", entries);
        // Has to follow the write, as the path choice works from what was noted here and not from
        // the file.
        gf_noteInstalledSimulators();
    }

    // The code of the user error raised, or none.
    static std::optional<std::string> choiceError()
    {
        try {
            lf_chooseInstallPath();
        } catch (const UserErrorException& e) {
            return std::string(e.what());
        }
        return std::nullopt;
    }
};

const std::string v5Key = "[SOFTWARE\\Lockheed Martin\\Prepar3D v5]\r\n";
const std::string v6Key = "[SOFTWARE\\Lockheed Martin\\Prepar3D v6]\r\n";

TEST_F(InstallPathTest, TheOneInstalledSimulatorGivesBothInstallPathSettings)
{
    installSimulators(v6Key + "\"SetupPath\"=\"/sims/Prepar3D v6/\"\r\n");
    EXPECT_EQ(choiceError(), std::nullopt);
    EXPECT_EQ(ALL_INSTALL_PATH.getValue(), "/sims/Prepar3D v6/");
    EXPECT_EQ(SIM_INSTALL_PATH.getValue(), "/sims/Prepar3D v6/");
    EXPECT_EQ(storedValue("SIM_INSTALL_PATH"), "/sims/Prepar3D v6/");
    EXPECT_THAT(log(), HasSubstr("P3Dv6detected\r\n"));
}

// Two usable paths give error 153 and leave the shown path alone; no path gives error 151 and
// clears it. A registry key without SetupPath counts as no path. With an lfolder set, the missing
// path is accepted without an error.
TEST_F(InstallPathTest, WithoutAUsablePathTheUserMustTypeOne)
{
    struct Case {
        std::string name;
        std::string registry;
        std::string lfolder;
        std::optional<std::string> error;
    };
    const std::string more = "153: More than one P3D version detected, type full Install Path to wanted version "
                             "above and press Enter";
    const std::string none = "151: No P3D install path detected, type full Install Path above, and press Enter";
    for (const Case& c : {Case{"both installed", v5Key + "\"SetupPath\"=\"/p5\"\r\n" + v6Key +
                                                     "\"SetupPath\"=\"/p6\"\r\n",
                               "", more},
                          Case{"v5 without a path", v5Key, "", none},
                          Case{"none, no extra folder", "", "", none},
                          Case{"none, lfolder0 set", "", "/liveries", std::nullopt}}) {
        SCOPED_TRACE(c.name);
        installSimulators(c.registry);
        lfolder0.setValue(c.lfolder);
        // Put back in each round, since a round with error 151 clears it.
        ALL_INSTALL_PATH.setValue("unchanged");
        EXPECT_EQ(choiceError(), c.error);
        EXPECT_EQ(storedValue("SIM_INSTALL_PATH"), "<none>") << "nothing saved";
        EXPECT_EQ(ALL_INSTALL_PATH.getValue(), c.error == none ? "" : "unchanged");
    }
    EXPECT_THAT(log(), HasSubstr("P3D not detected?\r\n"));
}

TEST_F(InstallPathTest, TheVersionComesFromThePathElseFromTheHiddenSetting)
{
    struct Case {
        std::string path;
        int32_t setting;
        std::string version;
    };
    // A v5 or v6 in the path, in either case, wins over the setting: P3DV6 with setting 5 gives 6.
    // A path holding both gives 5 here. A bare 6 without the v does not count, so setting 5
    // decides.
    for (const Case& c : {Case{"D:\\Sims\\Prepar3D v5", 5, "5"}, Case{"D:\\P3DV6", 5, "6"},
                          Case{"D:\\v6\\v5", 5, "5"}, Case{"/sims/V5", 6, "5"}, Case{"E:\\Sim", 5, "5"},
                          Case{"E:\\Sim", 6, "6"}, Case{"6", 5, "5"}, Case{"", 6, "6"}}) {
        SCOPED_TRACE(c.path);
        SIM_INSTALL_PATH.setValue(c.path);
        P3D_VERSION.value = c.setting;
        EXPECT_EQ(gf_getP3DVersion(), c.version);
    }
}

TEST_F(InstallPathTest, NoVersionAtAllIsUserError77)
{
    SIM_INSTALL_PATH.setValue("E:\\Sim");
    // A value other than 5 or 6 is not accepted as a version, so neither source gives one.
    P3D_VERSION.value = 4;
    try {
        gf_getP3DVersion();
        FAIL() << "no error";
    } catch (const UserErrorException& e) {
        EXPECT_STREQ(e.what(),
                     "77: P3D install path does not contain v5 or v6? Use hidden parameter P3D_VERSION, set it at 5 or 6");
    }
}

} // namespace
} // namespace apx::test

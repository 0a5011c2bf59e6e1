/*
 * Runs the start-up version check against a local server folder, and the online version reader
 * against a loopback HTTP server. The fixture points the download base at the folder, opens the
 * log and records the status texts. A test then serves a version file and perhaps an installer
 * archive, calls runCheck, and compares notice, status texts, log and remaining files. A newer
 * version with a good installer ends in a UserErrorException that carries the notice; the old,
 * missing and damaged cases return normally.
 */
#include "core/update_check.h"

#include "core/download.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/status_sink.h"
#include "tests/support/loopback_http.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_maker.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using apx::test::readFile;
using apx::test::TempDir;
using apx::test::writeFile;

namespace {

// The explicit length of 16 keeps the zero byte and what follows it; without it the text would end
// after MZ.
const std::string installerBytes = std::string("MZ\0\x90 installer\r\n", 16) + std::string(600000, 'i');

// A server folder of its own; the log open and the status line recorded.
class UpdateCheck : public testing::Test {
protected:
    // The members are built before this body runs, so the folder exists and the sink can write to
    // statusTexts. The environment variable stays set after the test, and the next fixture
    // overwrites it.
    UpdateCheck()
    {
        setenv("APX_DOWNLOAD_BASE", ("file://" + (dir / "server").string()).c_str(), 1);
        fs::create_directories(dir / "server/release");
        // Records each status text, but passes it to the log only when the caller asks for that,
        // so the log checks see the lines a user would find there.
        apx::gf_setStatusSink([this](std::string_view text, bool log) {
            statusTexts.emplace_back(text);
            if (log)
                apx::gf_logText(text);
        });
        apx::gf_openLog();
    }
    // Runs before the members are destroyed, so the sink never refers to a vector that is gone.
    ~UpdateCheck() override { apx::gf_setStatusSink({}); }

    void serveVersion(const std::string& text) { writeFile(dir / "server/release/version_P3D.json", text); }
    // The version is part of the file name, so a check that asks for another version finds no
    // archive.
    fs::path installerArchive(const char* version) const
    {
        return dir / "server/release" / (std::string("setup_Apronix_P3D_d_v") + version + ".zip");
    }

    // The notice's text when the check raised it.
    std::optional<std::string> runCheck()
    {
        // Only the user notice is turned into a result. Another exception type would pass on and
        // fail the test.
        try {
            apx::gf_checkForNewVersion();
        } catch (const apx::UserErrorException& e) {
            return e.what();
        }
        return std::nullopt;
    }

    // What the check logged, without the header line.
    std::string logged()
    {
        // Closes the log so that its lines can be read from the file. Call it once, after the last
        // check of a test.
        apx::gf_closeLog();
        const std::string log = readFile("Log.txt");
        return log.substr(log.find("\r\n") + 2);
    }

    // An unpacked installer is allowed here, so tests that expect none check for it separately.
    // Archives and version files left in the working folder fail.
    void expectNoLeftovers()
    {
        for (const fs::directory_entry& entry : fs::directory_iterator(dir.path()))
            EXPECT_TRUE(entry.path().filename() == "server" || entry.path().filename() == "Log.txt"
                        || entry.path().filename() == "install_new_version.exe")
                << entry.path();
    }

    TempDir dir;
    std::vector<std::string> statusTexts;
};

} // namespace

TEST_F(UpdateCheck, ANewerVersionUnpacksItsInstallerAndStopsTheStartUp)
{
    serveVersion("{\"major\": 10, \"minor\": 8, \"patch\": 0}\r\n");
    // A trailing folder entry must not replace the installer with nothing.
    apx::test::writeZip(installerArchive("10.8.0"), {{"setup.exe", installerBytes}, {"extras/", ""}});

    const auto notice = runCheck();
    // The notice gives the full path, built from the working folder of the test.
    const std::string installer = (fs::current_path() / "install_new_version.exe").string();
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(*notice, "New version 10.8.0 available. Exit here, and run as administrator:   \"" + installer + "\"");
    EXPECT_EQ(readFile("install_new_version.exe"), installerBytes);
    EXPECT_EQ(logged(), "downloaded setup_Apronix_P3D_d_v10.8.0.zip\r\n"
                        "setup_Apronix_P3D_d_v10.8.0.zip unzipped to install_new_version.exe\r\n");
    // The success is told by the exception alone, and nothing goes to the status line.
    EXPECT_TRUE(statusTexts.empty());
    expectNoLeftovers();
}

TEST_F(UpdateCheck, AnEqualOrOlderVersionChangesNothing)
{
    // The numbers are compared as numbers: 9.99.99 is older than 10.7.1 although its text sorts
    // higher. An object without patch counts as 10.7.0 and is older too.
    for (const char* version : {"10.7.1", "{\"major\":10,\"minor\":7,\"patch\":1}", "10.6.9", "9.99.99",
                                "{\"major\":10,\"minor\":7}"}) {
        serveVersion(version);
        EXPECT_EQ(runCheck(), std::nullopt) << version;
    }
    EXPECT_EQ(logged(), "");
    EXPECT_TRUE(statusTexts.empty());
    EXPECT_FALSE(fs::exists("install_new_version.exe"));
    expectNoLeftovers();
}

TEST_F(UpdateCheck, AnEmptyOrMissingVersionFileOnlyWarns)
{
    serveVersion("");
    EXPECT_EQ(runCheck(), std::nullopt);
    fs::remove(dir / "server/release/version_P3D.json");
    EXPECT_EQ(runCheck(), std::nullopt);
    const std::string url = "file://" + (dir / "server/release/version_P3D.json").string();
    // The first line comes from the empty file. The missing file adds the other two, a failed
    // download and the same warning.
    EXPECT_EQ(logged(), "===> Program Version file not found?\r\n"
                        "===> downloading \"" + url + "\" failed\r\n"
                        "===> Program Version file not found?\r\n");
    EXPECT_TRUE(statusTexts.empty());
    expectNoLeftovers();
}

TEST_F(UpdateCheck, AFailedInstallerIsReportedAndLeavesNoInstaller)
{
    const std::string failed = "The downloading/unzipping of the new version failed? Try manually via velmora website";
    // Each case has a way to place the archive and the status texts to expect. Only the missing
    // archive gives two texts, one for the download and one for the whole update; the others
    // download well and fail on unpacking.
    const struct {
        const char* what;
        std::function<void(const fs::path&)> serve;
        std::vector<std::string> status;
    } cases[] = {
        {"missing", [](const fs::path&) {}, {"Downloading program installer file version 10.8.0 failed", failed}},
        {"not a zip", [](const fs::path& p) { writeFile(p, "<html>moved</html>"); }, {failed}},
        {"folders only", [](const fs::path& p) { apx::test::writeZip(p, {{"setup/", ""}}); }, {failed}},
        {"damaged",
         [](const fs::path& p) {
             // The sound entry comes first, so this also shows that its content is not left behind
             // as the installer when the next entry proves damaged.
             apx::test::writeZip(p, {{"old.exe", "an older installer"}, {"setup.exe", installerBytes}});
             apx::test::damageStoredContent(p, installerBytes);
         },
         {failed}},
    };
    serveVersion("10.8.0");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Takes away the archive of the previous case, and does nothing when there is none.
        fs::remove(installerArchive("10.8.0"));
        c.serve(installerArchive("10.8.0"));
        statusTexts.clear();
        EXPECT_EQ(runCheck(), std::nullopt);
        EXPECT_EQ(statusTexts, c.status);
        EXPECT_FALSE(fs::exists("install_new_version.exe"));
        expectNoLeftovers();
    }
    // Read after the loop, since the log is shared by all four cases and closed by this call.
    const std::string log = logged();
    EXPECT_NE(log.find("===> could not open setup_Apronix_P3D_d_v10.8.0.zip\r\n"), std::string::npos);
    EXPECT_NE(log.find("===> unzipping error code : 7\r\n"), std::string::npos);
}

TEST(OnlineVersion, ReadsTheFirstLineOnly)
{
    TempDir dir;
    apx::test::LoopbackHttp server;
    // A blank first line or an object broken over two lines gives zeros, since later lines are not
    // looked at. A missing patch counts as 0.
    const struct {
        const char* file;
        apx::Version expected;
    } cases[] = {
        {"{\"major\": 10, \"minor\": 8, \"patch\": 0}\r\n{\"major\": 99, \"minor\": 0, \"patch\": 0}\r\n", {10, 8, 0}},
        {"{\"major\": 11, \"minor\": 2}\n", {11, 2, 0}},
        {"\n10.9.9\n", {0, 0, 0}},
        {"12.0.3", {12, 0, 3}},
        {"{\"major\": 10,\n \"minor\": 8, \"patch\": 0}", {0, 0, 0}},
    };
    for (const auto& c : cases) {
        server.serve("/release/version_P3D.json", c.file);
        const apx::CurlHandle handle;
        EXPECT_EQ(apx::gf_readOnlineVersion(handle.get(), server.url("/release/version_P3D.json")), c.expected) << c.file;
        EXPECT_FALSE(fs::exists("version.json"));
    }
    const apx::CurlHandle handle;
    // A failed request gives the same zero version as an unreadable line, so the result alone does
    // not tell them apart.
    EXPECT_EQ(apx::gf_readOnlineVersion(handle.get(), server.url("/missing.json")), apx::Version{});
    EXPECT_FALSE(fs::exists("version.json"));
}

#include "core/download.h"

#include "core/log.h"
#include "tests/support/loopback_http.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_maker.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using apx::test::readFile;
using apx::test::TempDir;
using apx::test::writeFile;

namespace {

std::string bigContent()
{
    std::string bytes;
    // 7 and 256 share no factor, so the bytes run through all 256 values. Zero bytes and lone line
    // ends therefore occur, and a text conversion or a copy that stops at zero would show.
    for (int i = 0; i < 300000; ++i)
        bytes += static_cast<char>(i * 7 % 256);
    return bytes + "\r\nend\n";
}

std::string fileUrl(const fs::path& path) { return "file://" + fs::absolute(path).string(); }

// The log of what the call wrote, without the header line.
std::string logOf(const std::function<void()>& call)
{
    apx::gf_openLog();
    call();
    // Lines may still be buffered until the log is closed, so the file is read only after this.
    apx::gf_closeLog();
    const std::string log = readFile("Log.txt");
    // The 2 skips the CR LF that ends the header; a call that logs nothing gives an empty string.
    return log.substr(log.find("\r\n") + 2);
}

} // namespace

TEST(Download, FetchesAWholeFileOverHttpAndFromAFolder)
{
    TempDir dir;
    const std::string content = bigContent();
    apx::test::LoopbackHttp server;
    server.serve("/data/big.bin", content);
    writeFile("server/big.bin", content);

    for (const std::string& url : {server.url("/data/big.bin"), fileUrl("server/big.bin")}) {
        // The flag must make no difference to the bytes that arrive.
        for (const bool binary : {true, false}) {
            const apx::CurlHandle handle;
            // If the download appended instead of replacing, this text would spoil the comparison.
            writeFile("local.bin", "old and longer content than nothing");
            EXPECT_TRUE(apx::gf_downloadToFile(handle.get(), url, "local.bin", binary)) << url;
            EXPECT_EQ(readFile("local.bin"), content) << url;
        }
    }
}

TEST(Download, AMissingRemoteFileGivesFalseAndAnEmptyFile)
{
    TempDir dir;
    apx::test::LoopbackHttp server;
    for (const std::string& url : {server.url("/nothing.zip"), fileUrl("server/nothing.zip")}) {
        const apx::CurlHandle handle;
        // A failed transfer still empties its target, so the old text must be gone while the file
        // itself remains.
        writeFile("local.zip", "stale");
        EXPECT_FALSE(apx::gf_downloadToFile(handle.get(), url, "local.zip", true)) << url;
        EXPECT_TRUE(fs::exists("local.zip"));
        EXPECT_EQ(readFile("local.zip"), "") << url;
    }
    EXPECT_EQ(server.requestedPaths(), std::vector<std::string>{"/nothing.zip"});
}

TEST(Download, RefusesANullHandleAndAnUnwritableFile)
{
    TempDir dir;
    writeFile("server/a.txt", "a");
    EXPECT_FALSE(apx::gf_downloadToFile(nullptr, fileUrl("server/a.txt"), "a.txt", true));
    // A null handle is refused before the target is created, unlike the failed transfers above,
    // which leave an empty file.
    EXPECT_FALSE(fs::exists("a.txt"));

    const std::string log = logOf([] {
        const apx::CurlHandle handle;
        EXPECT_FALSE(apx::gf_downloadToFile(handle.get(), fileUrl("server/a.txt"), "no/such/folder/a.txt", true));
    });
    EXPECT_EQ(log, "could not open output file: no/such/folder/a.txt\r\n");
}

TEST(Download, AStalledServerEndsTheDownload)
{
    TempDir dir;
    apx::test::LoopbackHttp server;
    server.serveStalled("/slow.zip", std::string(5000, 'x'), 1);
    const apx::test::SilentListener silent;
    // The program's own limits, with seconds short enough for a test.
    const apx::StallLimits limits{1, 1, 2};

    for (const std::string& url : {server.url("/slow.zip"), silent.url("/any.zip")}) {
        const apx::CurlHandle handle;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(apx::gf_downloadToFile(handle.get(), url, "slow.zip", true, limits)) << url;
        // This is reached only once the call has returned, so it bounds how late the download
        // gives up. The margin over the limits of one and two seconds leaves room for a slow
        // machine.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15)) << url;
    }
}

TEST(Download, TheBaseAddressEndsInASlash)
{
    // A value left in the environment, for instance by another test in this process, would hide
    // the default.
    unsetenv("APX_DOWNLOAD_BASE");
    EXPECT_EQ(apx::gf_downloadBaseUrl(), apx::downloadBaseDefault);
    EXPECT_TRUE(apx::gf_downloadBaseUrl().starts_with("https://"));
    EXPECT_TRUE(apx::gf_downloadBaseUrl().ends_with("/"));

    setenv("APX_DOWNLOAD_BASE", "file:///srv/server", 1);
    // A missing slash is added here, while the address below that already has one does not get a
    // second.
    EXPECT_EQ(apx::gf_downloadBaseUrl(), "file:///srv/server/");
    EXPECT_EQ(apx::gf_getOnlineP3dUrl(), "file:///srv/server/P3D/");
    setenv("APX_DOWNLOAD_BASE", "file:///srv/other/", 1);
    EXPECT_EQ(apx::gf_downloadBaseUrl(), "file:///srv/other/");
}

namespace {

struct DataDownload {
    bool (*download)(const fs::path&);
    const char* archive;
    // Both texts hold the complete log of a failure, arrow and line end included, because
    // expectFailure compares for equality.
    const char* downloadFailed;
    const char* unzipFailed;
};

const DataDownload dataDownloads[] = {
    {apx::gf_downloadDbase, "dbase.zip", "===> downloading dbase failed?\r\n", "===> unzipping dbase failed?\r\n"},
    {apx::gf_downloadAigRegcodes, "AIG-regcodes.zip", "===> downloading AIG-regcodes failed?\r\n",
     "===> unzipping AIG-regcodes failed?\r\n"},
};

// A server folder of its own, a stale target from an earlier run.
class DataDownloadTest : public testing::Test {
protected:
    DataDownloadTest()
    {
        // dir is declared last but is constructed before this body runs, so its path can be used
        // here.
        setenv("APX_DOWNLOAD_BASE", fileUrl(dir / "server").c_str(), 1);
        fs::create_directories(dir / "server");
    }

    void expectFailure(const DataDownload& data, const char* expectedLog)
    {
        // Planted so that its absence afterwards proves that the download removed it, and not
        // merely that nothing was written.
        writeFile("input/temp.xml", "stale");
        const std::string log = logOf([&] { EXPECT_FALSE(data.download("input/temp.xml")) << data.archive; });
        EXPECT_EQ(log, expectedLog) << data.archive;
        EXPECT_FALSE(fs::exists("input/temp.xml")) << data.archive;
        EXPECT_FALSE(fs::exists(data.archive)) << data.archive;
    }

    // The base address is this server folder, so an archive placed here under its own name is the
    // one the download fetches.
    fs::path served(const DataDownload& data) const { return dir / "server" / data.archive; }

    TempDir dir;
};

} // namespace

TEST_F(DataDownloadTest, UnpacksTheFileEntryAndSkipsFolders)
{
    for (const DataDownload& data : dataDownloads) {
        // The entry's folder and name inside the archive play no part: data/codes.xml ends up at
        // the path the caller gave.
        apx::test::writeZip(served(data), {{"data/", ""}, {"data/codes.xml", "<codes>\r\n<a/>\r\n</codes>"}});
        // At 37 characters against 23, a target overwritten without being cut short would keep a
        // tail of this text.
        writeFile("input/temp.xml", "stale and longer than the new content");
        const std::string log = logOf([&] { EXPECT_TRUE(data.download("input/temp.xml")) << data.archive; });
        EXPECT_EQ(readFile("input/temp.xml"), "<codes>\r\n<a/>\r\n</codes>") << data.archive;
        EXPECT_EQ(log, "") << data.archive;
        EXPECT_FALSE(fs::exists(data.archive)) << data.archive;
    }
}

TEST_F(DataDownloadTest, TheLastOfTwoFilesRemains)
{
    // No stale target is written in this test, so it makes the folder itself.
    fs::create_directory("input");
    for (const DataDownload& data : dataDownloads) {
        // Both entries are unpacked to the one target path, so the later one replaces the earlier.
        apx::test::writeZip(served(data), {{"first.xml", "<first/>"}, {"second.xml", "<second/>"}});
        EXPECT_TRUE(data.download("input/temp2.xml"));
        EXPECT_EQ(readFile("input/temp2.xml"), "<second/>");
    }
}

TEST_F(DataDownloadTest, NoStaleTargetSurvivesAFailure)
{
    const struct {
        const char* what;
        std::function<void(const fs::path&)> serve;
        // Separates an archive that never arrives from one that arrives but cannot be unpacked,
        // and so picks which of the two log texts is expected.
        bool downloads;
    } cases[] = {
        {"not on the server", [](const fs::path&) {}, false},
        {"not a zip", [](const fs::path& p) { writeFile(p, "<html>moved</html>"); }, true},
        {"no entry", [](const fs::path& p) { apx::test::writeEmptyZip(p); }, true},
        {"folders only", [](const fs::path& p) { apx::test::writeZip(p, {{"a/", ""}, {"a/b/", ""}}); }, true},
        {"an unreadable entry",
         [](const fs::path& p) {
             // The intact entry stands first, so this also checks that its content does not stay
             // behind as a result once the second entry fails.
             apx::test::writeZip(p, {{"one.xml", "<one/>"}, {"two.xml", "<two>damaged</two>"}});
             apx::test::damageStoredContent(p, "<two>damaged</two>");
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const DataDownload& data : dataDownloads) {
            // Clears the archive of the case before, so that the serve function alone decides what
            // the download finds.
            fs::remove(served(data));
            c.serve(served(data));
            expectFailure(data, c.downloads ? data.unzipFailed : data.downloadFailed);
        }
    }
}

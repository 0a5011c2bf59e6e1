#include "core/dbase.h"

#include "core/dbase_lookups.h"
#include "core/errors.h"
#include "core/log.h"
#include "tests/core/dbase_test_data.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_maker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using namespace apx;
using apx::test::readFile;
using apx::test::writeFile;

namespace {

// A server folder of its own as the download base, and the folder input.
class DbaseDownload : public ::testing::Test {
protected:
    void SetUp() override
    {
        dbase = Dbase{};
        fs::create_directories(dir_ / "server");
        fs::create_directory("input");
        // The variable outlives a test, so it is overwritten each time with the folder of the
        // current one.
        setenv("APX_DOWNLOAD_BASE", ("file://" + (dir_ / "server").string()).c_str(), 1);
        gf_openLog();
    }
    void TearDown() override
    {
        gf_closeLog();
        dbase = Dbase{};
    }

    fs::path served() const { return dir_ / "server" / "dbase.zip"; }

    static std::string sysErrorOfRead()
    {
        // Only SysErrorException is turned into text; an exception of another type leaves the
        // helper and fails the test.
        try {
            gf_readDbase();
        } catch (const SysErrorException& error) {
            return error.what();
        }
        return "(nothing raised)";
    }

    apx::test::TempDir dir_;
};

} // namespace

TEST_F(DbaseDownload, ReadsTheServersDatabaseAndLeavesNoFileBehind)
{
    const std::string sample = readFile(fs::path(APX_SOURCE_DIR) / "sample/dbase/dbase.xml");
    // The file lies in a folder inside the archive here and at the top level in the last test;
    // both times it has to arrive as input/temp2.xml.
    apx::test::writeZip(served(), {{"dbase/", ""}, {"dbase/dbase.xml", apx::test::storedDatabase(sample)}});
    ASSERT_TRUE(gf_readDbase());
    EXPECT_EQ(dbase.dbRegistrations.size(), 120u);
    EXPECT_EQ(gf_typeOfRegistration("GEUPA"), "A319");
    EXPECT_FALSE(fs::exists("input/temp2.xml"));
    EXPECT_FALSE(fs::exists("dbase.zip"));
}

TEST_F(DbaseDownload, AFailedDownloadOrUnpackingIsError23)
{
    const std::string expected = "sys error 23: data base could not be read from on-line?";
    EXPECT_EQ(sysErrorOfRead(), expected); // nothing on the server
    writeFile(served(), "<html>not a zip</html>");
    // A readable file is planted here. If the failed unpacking left it in place and it were read,
    // dbKnownTypes would be filled.
    writeFile("input/temp2.xml", apx::test::storedDatabase(apx::test::requiredSections));
    EXPECT_EQ(sysErrorOfRead(), expected);
    EXPECT_FALSE(fs::exists("input/temp2.xml")); // an earlier file is never read as if new
    EXPECT_TRUE(dbase.dbKnownTypes.empty());
    gf_flushLog();
    const std::string log = readFile("Log.txt");
    EXPECT_NE(log.find("===> downloading dbase failed?"), std::string::npos);
    EXPECT_NE(log.find("===> unzipping dbase failed?"), std::string::npos);
}

TEST_F(DbaseDownload, ABrokenDownloadedFileIsError60AndStays)
{
    // The closing tag does not match the opening one, so parsing fails although download and
    // unpacking work.
    apx::test::writeZip(served(), {{"dbase.xml", "<aircrafts><aircraft types=\"x\" /></aircraft>"}});
    try {
        gf_readDbase();
        FAIL() << "nothing raised";
    } catch (const UserErrorException& error) {
        // Searching back from position 0 can match only at the very start, so this tests the
        // beginning of the message.
        EXPECT_EQ(std::string(error.what()).rfind("60: \"input/temp2.xml\" not read because of ", 0), 0u)
            << error.what();
    }
    EXPECT_TRUE(fs::exists("input/temp2.xml"));
}

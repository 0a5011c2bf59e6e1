// A fresh working folder with an open log, a download server folder beside it, and small
// parking files written as text.
#pragma once
#include "airports/stand_table.h"
#include "core/log.h"
#include "tests/support/program_state.h"
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace apx::test {

inline const std::string metaBlock = "<meta>\n"
                                     "\t<info name=\"author\" value=\"test\" />\n"
                                     "\t<info name=\"version\" value=\"1.0\" />\n"
                                     "\t<info name=\"date\" value=\"2026-01-01\" />\n"
                                     "\t<info name=\"copyright\" value=\"test\" />\n"
                                     "</meta>\n";

// A parking file: the meta block, the parameter elements and the parkpos elements as given.
inline std::string parkingXml(const std::string& parameters, const std::string& parkpositions)
{
    // Both arguments go in unchanged, so a test can pass broken elements too; each element brings
    // its own line end.
    return "<?xml version=\"1.0\"?>\n" + metaBlock + "<parameters>\n" + parameters + "</parameters>\n<parkpositions>\n" +
           parkpositions + "</parkpositions>\n";
}

// Name and value are not escaped, so quotes or ampersands in them would break the XML.
inline std::string parameter(const std::string& name, const std::string& value)
{
    return "\t<parameter name=\"" + name + "\" value=\"" + value + "\" />\n";
}

class AirportFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetProgramState();
        gf_openLog();
        // writeStock creates no folders, so this one must exist before a test calls it.
        std::filesystem::create_directories(server / "P3D" / "archive" / "stock");
        // A file URL makes the download base a local folder. The last argument replaces the value
        // left by the previous test, whose folder was a different one.
        setenv("APX_DOWNLOAD_BASE", ("file://" + server.string()).c_str(), 1);
    }
    void TearDown() override { gf_closeLog(); }

    std::string logText()
    {
        // Flushed first, so that lines still held in a buffer are in the file when it is read.
        gf_flushLog();
        return readFile(dir.path() / "Log.txt");
    }
    void writeStock(const std::string& icao, const std::string& xml)
    {
        writeFile(server / "P3D" / "archive" / "stock" / (icao + ".xml"), xml);
    }
    void writeLocal(const std::filesystem::path& path, const std::string& text)
    {
        std::filesystem::create_directories(path.parent_path());
        writeFile(path, text);
    }

    TempDir dir;
    // Must stay below dir: members are initialised in the order of declaration, and this one reads
    // dir.path().
    std::filesystem::path server = dir.path() / "server";
};

} // namespace apx::test

/*
 * Checks how Windows path texts are turned into paths on this system and how names are then found
 * without regard to case. foreignPath works on the text alone, using folder variables that the
 * fixture sets; findWithoutCase looks at real folders, which the tests build in a TempDir.
 * FolderEntries answers the same questions from one listing, so its results are compared with
 * those of the file system.
 */
#include "platform/system/foreign_path.h"

#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using apx::sys::findWithoutCase;
using apx::sys::foreignPath;
using apx::test::TempDir;
using apx::test::writeFile;

namespace {

// The Windows folder variables pointed at known places for one test.
class ForeignPathTest : public ::testing::Test {
protected:
    // Fixed folders make the expected paths independent of the user's own settings; the last
    // argument overwrites values already present.
    void SetUp() override
    {
        setenv("APX_DRIVES", "/drives", 1);
        setenv("APX_PROGRAMDATA", "/pd", 1);
        setenv("XDG_CONFIG_HOME", "/roaming", 1);
        setenv("XDG_DOCUMENTS_DIR", "/docs", 1);
    }
};

} // namespace

TEST_F(ForeignPathTest, PathTextsOfWindowsBecomePathsHere)
{
    struct Case {
        const char* text;
        const char* path;
    };
    // Known folders win over the drive rule: "C:\ProgramData" becomes /pd, and the user name drops
    // out of the Roaming and Documents paths. AppData\Local has no mapping and stays under
    // /drives/c. A folder must match as a whole name, so ProgramDataX is not ProgramData, and "1:"
    // is no drive because a drive needs a letter.
    const Case cases[] = {
        {"D:\\AI\\PackA", "/drives/d/AI/PackA"},
        {"d:/AI/PackA\\", "/drives/d/AI/PackA"},
        {"C:", "/drives/c"},
        {"SimObjects\\AI Traffic", "SimObjects/AI Traffic"},
        {"\\AI\\x", "/AI/x"},
        {"C:\\ProgramData\\Lockheed Martin\\Prepar3D v5\\simobjects.cfg", "/pd/Lockheed Martin/Prepar3D v5/simobjects.cfg"},
        {"C:\\PROGRAMDATA", "/pd"},
        {"C:\\Users\\Bob\\AppData\\Roaming\\Lockheed Martin\\x", "/roaming/Lockheed Martin/x"},
        {"c:\\users\\Bob\\documents\\Prepar3D v5 Add-ons\\Pack", "/docs/Prepar3D v5 Add-ons/Pack"},
        {"C:\\Users\\Bob\\AppData\\Local\\x", "/drives/c/Users/Bob/AppData/Local/x"},
        {"C:\\ProgramDataX\\y", "/drives/c/ProgramDataX/y"},
        {"1:\\x", "1:/x"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(foreignPath(c.text), fs::path(c.path)) << c.text;
}

TEST_F(ForeignPathTest, NamesAreFoundWhateverTheirCaseAsWindowsWould)
{
    TempDir dir;
    writeFile(dir / "SimObjects/Airplanes/AI_B738/Aircraft.CFG", "x");
    fs::create_directories(dir / "SimObjects/Airplanes/AI_B738/model");
    fs::create_directories(dir / "SimObjects/Airplanes/AI_B738/Texture.AAL");

    const fs::path cfg = dir / "SimObjects/Airplanes/AI_B738/Aircraft.CFG";
    // Each part below the temporary folder differs in case from the disk, so the search has to
    // correct folder by folder.
    EXPECT_EQ(findWithoutCase(dir / "simobjects/AIRPLANES/ai_b738/aircraft.cfg"), cfg);
    EXPECT_EQ(findWithoutCase(cfg), cfg);
    const fs::path aircraft = dir / "SimObjects/Airplanes/AI_B738";
    // The folder itself is taken as given; only the part below it is searched.
    EXPECT_EQ(findWithoutCase(aircraft, "texture.aal"), aircraft / "Texture.AAL");
    // Windows ignores dots and spaces at the end of a name, so "model." and "MODEL. " both mean
    // the folder model.
    EXPECT_EQ(findWithoutCase(aircraft, "model."), aircraft / "model");
    EXPECT_EQ(findWithoutCase(aircraft, "MODEL. "), aircraft / "model");
    // What is not there stays as written, and is then not found.
    EXPECT_EQ(findWithoutCase(aircraft, "texture.DLH/x.bmp"), aircraft / "texture.DLH/x.bmp");
    EXPECT_FALSE(fs::exists(findWithoutCase(dir / "simobjects/boats")));
}

TEST_F(ForeignPathTest, ExactNameWinsAndOtherwiseTheFirstInNameOrder)
{
    TempDir dir;
    // Three names that differ only in case can exist side by side only on a file system that
    // respects case.
    fs::create_directories(dir / "Texture");
    fs::create_directories(dir / "TEXTURE");
    fs::create_directories(dir / "texture");
    EXPECT_EQ(findWithoutCase(dir.path(), "Texture"), dir / "Texture");
    // No exact match exists, so name order decides: capitals sort before small letters, which puts
    // TEXTURE ahead of Texture and texture.
    EXPECT_EQ(findWithoutCase(dir.path(), "tEXTURE"), dir / "TEXTURE");
}

TEST_F(ForeignPathTest, RelativePathsStayRelative)
{
    TempDir dir; // the working folder
    fs::create_directories("Input/My_Regcodes");
    // The result must not gain the working folder in front; an empty base folder behaves the same
    // way.
    EXPECT_EQ(findWithoutCase("input/my_regcodes"), fs::path("Input/My_Regcodes"));
    EXPECT_EQ(findWithoutCase(fs::path(), "INPUT"), fs::path("Input"));
}

TEST_F(ForeignPathTest, OneListingAnswersAsTheFileSystemWould)
{
    TempDir dir;
    const fs::path aircraft = dir / "AI_B738";
    fs::create_directories(aircraft / "model");
    fs::create_directories(aircraft / "Texture.AAL");
    fs::create_directories(aircraft / "TEXTURE.aal");
    fs::create_directories(aircraft / "texture.dots.");
    writeFile(aircraft / "AI.air", "a");
    writeFile(aircraft / "Aircraft.CFG", "x");
    fs::create_symlink(aircraft / "model", aircraft / "linked");

    // Built after all the entries exist, since it answers from the listing rather than from later
    // looks at the disk.
    const apx::sys::FolderEntries entries(aircraft);
    for (const char* name : {"model", "model.", "MODEL. ", "texture.aal", "Texture.AAL", "texture.dots.", "TEXTURE.DOTS",
                             "ai.AIR", "AI.air", "aircraft.cfg", "texture.DLH", "none.air", "..."}) {
        // typeOf takes the name exactly as written, typeWithoutCase as findWithoutCase would
        // resolve it. Missing names must give the same type as fs::status does, not an empty
        // answer.
        EXPECT_EQ(entries.typeOf(name), fs::status(aircraft / name).type()) << name;
        EXPECT_EQ(entries.typeWithoutCase(name), fs::status(findWithoutCase(aircraft, name)).type()) << name;
    }
    // What only the file system can tell is left to it.
    for (const char* name : {"linked", "LINKED", "model/x", "."}) {
        EXPECT_EQ(entries.typeWithoutCase(name), std::nullopt) << name;
    }
    // A folder that can't be listed gives no answer, which differs from saying that the name is
    // not there.
    EXPECT_EQ(apx::sys::FolderEntries(dir / "missing").typeOf("model"), std::nullopt);
}

// Folders from the simulator's add-on registrations: add-ons.cfg packages with their
// add-on.xml components, and simobjects.cfg entries.
#include "core/parameter_catalogue.h"
#include "liveries/addon_packages.h"
#include "tests/liveries/scan_fixture.h"

#include <gmock/gmock.h>

namespace fs = std::filesystem;
using namespace apx;
using namespace apx::test;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

// The lines are joined with CRLF under the root element. An entry may itself span several lines:
// simObjectsComponent returns four without a final line end, and the one added here closes the
// last.
std::string addOnXml(const std::vector<std::string>& componentLines)
{
    std::string xml = "<?xml version=\"1.0\"?>\r\n<SimBase.Document Type=\"AddOnXml\">\r\n";
    for (const auto& line : componentLines)
        xml += line + "\r\n";
    return xml + "</SimBase.Document>\r\n";
}

std::string simObjectsComponent(const std::string& path)
{
    return "  <AddOn.Component>\r\n    <Category>SimObjects</Category>\r\n    <Path>" + path +
           "</Path>\r\n  </AddOn.Component>";
}

class AddonPackages : public ScanTest {
protected:
    // Starts from an empty list, so the result holds just what this call appended; the reader
    // itself adds to the list it is given.
    std::vector<std::string> readAddOns(const std::string& cfg)
    {
        writeFile(addOnsCfg(), cfg);
        std::vector<std::string> folders;
        lf_readAddOnsCfg(folders);
        return folders;
    }
    std::vector<std::string> readSimObjects(const std::string& cfg)
    {
        writeFile(simObjectsCfg(), cfg);
        std::vector<std::string> folders;
        lf_readSimObjectsCfg(folders);
        return folders;
    }
    // Writes to the folder that stands for D:\AI in the registration texts, so name has to match
    // the PATH used there. A slash in name makes a subfolder: "AI Packages/PackC" is D:\AI\AI
    // Packages\PackC.
    void package(const std::string& name, const std::vector<std::string>& lines, const char* fileName = "add-on.xml")
    {
        writeFile(drive('d') / "AI" / name / fileName, addOnXml(lines));
    }
};

TEST_F(AddonPackages, ActivePackagesInFileOrderAndTheirSimObjectsComponents)
{
    package("PackA", {simObjectsComponent("D:\\AI\\PackA\\SimObjects\\Airplanes")});
    package("PackB", {simObjectsComponent("D:\\AI\\PackB\\SimObjects\\Airplanes")});
    // Found without regard to case, as the simulator finds it; a relative path lies in the package.
    package("AI Packages/PackC", {simObjectsComponent("SimObjects\\Airplanes"), simObjectsComponent("Lights Reborn\\x")},
            "Add-on.XML");
    // Package.0 and Package.2 count. The DiscoveryPath block is active but is no package,
    // Package.1 is inactive although its add-on.xml names a folder, and Package.3 is active
    // without an add-on.xml. Package.2 also has its title before the path, blanks around the
    // equals sign and another letter case.
    const auto folders = readAddOns("[Package.0]\r\nPATH=D:\\AI\\PackA\r\nACTIVE=true\r\nREQUIRED=false\r\n\r\n"
                                    "[DiscoveryPath.0]\r\nPATH=D:\\AI\r\nACTIVE=true\r\n\r\n"
                                    "[Package.1]\r\nPATH=D:\\AI\\PackB\r\nTITLE=Pack B\r\nACTIVE=false\r\n\r\n"
                                    "[Package.2]\r\nTITLE=Pack C\r\nPath = D:\\AI\\AI Packages\\PackC \r\nActive=True\r\n"
                                    "[Package.3]\r\nPATH=D:\\AI\\NoAddOnXml\r\nACTIVE=true\r\n");
    // An absolute path comes back as it was written, with backslashes, while a relative one comes
    // back as a local path below the package folder. PackC's second component, "Lights Reborn\x",
    // adds no folder.
    EXPECT_THAT(folders, ElementsAre("D:\\AI\\PackA\\SimObjects\\Airplanes",
                                     (drive('d') / "AI/AI Packages/PackC/SimObjects/Airplanes").string()));
    const auto log = logLines();
    // The blank at the end of the Path line is still in the logged text, yet the package folder is
    // found.
    EXPECT_THAT(log, Contains("path found: D:\\AI\\AI Packages\\PackC "));
    EXPECT_THAT(log, Contains("      Simobjects found:D:\\AI\\PackA\\SimObjects\\Airplanes"));
    EXPECT_THAT(log, Contains("2 AI add-on packages found"));
}

// The word SimObjects in the Name of a scenery component must not turn that component's Path into
// a result.
TEST_F(AddonPackages, OnlyACategoryLineNamesASimObjectsComponent)
{
    package("PackA", {"  <AddOn.Component>", "    <Category>Scenery</Category>", "    <Name>Gates with SimObjects</Name>",
                      "    <Path>D:\\AI\\PackA\\Scenery</Path>", "  </AddOn.Component>",
                      simObjectsComponent("D:\\AI\\PackA\\SimObjects\\AI")});
    // Bare LF line ends here, CRLF in the test above: both have to be read.
    EXPECT_THAT(readAddOns("[Package.0]\nPATH=D:\\AI\\PackA\nACTIVE=true\n"), ElementsAre("D:\\AI\\PackA\\SimObjects\\AI"));
    EXPECT_THAT(logLines(), Contains("1 AI add-on package found"));
}

TEST_F(AddonPackages, ActiveWordsInATitleMakeAPackageActive)
{
    package("PackA", {simObjectsComponent("D:\\AI\\PackA\\SimObjects\\AI")});
    EXPECT_THAT(readAddOns("[Package.0]\nTITLE=Active True AI\nPATH=D:\\AI\\PackA\nACTIVE=false\n"),
                ElementsAre("D:\\AI\\PackA\\SimObjects\\AI"));
}

TEST_F(AddonPackages, SimObjectsEntries)
{
    // Relative entry paths are resolved against this folder: SimObjects\AI Traffic becomes
    // Prepar3D v5/SimObjects/AI Traffic on drive d.
    SIM_INSTALL_PATH.setValue("D:\\Prepar3D v5");
    const auto folders = readSimObjects(
        "[Entry.0]\r\nTitle=Default Airplanes\r\nPath=SimObjects\\Airplanes\r\nRequired=False\r\nActive=True\r\n"
        "[Entry.1]\r\nPath=SimObjects\\AI Traffic\r\nActive=True\r\n"
        "[Entry.2]\r\nPath=E:\\AI Traffic\r\nActive=True\r\n"
        "[Entry.3]\r\nPath=E:\\MyAI\\SimObjects\\Airplanes\r\nActive=True\r\n"
        // A title with the words Active and True is not a line of the block.
        "[Entry.4]\r\nTitle=Active True AI\r\nPath=E:\\Old AI\r\nActive=False\r\n"
        "[Entry.5]\r\nTitle=Entry level AI\r\nPath=E:\\Entry AI\r\nActive=True\r\n");
    // Three of six entries remain. Entry.0 and Entry.3 are active, but their paths end in
    // SimObjects\Airplanes and give nothing, on E: as well; Entry.4 is inactive. The word Entry in
    // the title of Entry.5 does not start a new block.
    EXPECT_THAT(folders, ElementsAre((drive('d') / "Prepar3D v5/SimObjects/AI Traffic").string(), "E:\\AI Traffic",
                                     "E:\\Entry AI"));
    EXPECT_THAT(logLines(), Contains("3 AI add-on packages found"));
}

TEST_F(AddonPackages, MissingRegistrationFilesCostOnlyTheirFolders)
{
    // An entry put in beforehand shows that a missing file neither clears the list nor throws.
    std::vector<std::string> folders{"kept"};
    lf_readAddOnsCfg(folders);
    lf_readSimObjectsCfg(folders);
    EXPECT_THAT(folders, ElementsAre("kept"));
    const auto log = logLines();
    EXPECT_THAT(log, Contains(addOnsCfg().string() + " not found!"));
    EXPECT_THAT(log, Contains(simObjectsCfg().string() + " not found!"));
    // The count is of folders found, not of the list, which has one entry at this point.
    EXPECT_THAT(log, Contains("0 AI add-on packages found"));
}

} // namespace

// Set-up of the registration-code tests: a livery index of given liveries, the AIG data served
// from a file-URL server of the test's own, the user's code files, and the results read back.
#pragma once
#include "liveries/livery_data.h"
#include "tests/liveries/index_fixture.h"
#include "tests/liveries/liveries_fixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace apx::test {

// One livery element of the AIG data; the codes are given plain and stored scrambled.
struct AigLivery {
    std::string title;
    std::vector<std::string> codes{};
    std::string special{}; // the attribute's text; none when empty
};

class RegcodeTest : public LiveryIndexTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The AIG data as the server's AIG-regcodes.zip.
    static std::string aigXml(const std::vector<AigLivery>& liveries);
    void serveAig(const std::vector<AigLivery>& liveries);
    void serveAigZipEntry(const std::string& content);
    // A file below input/my_regcodes.
    void writeUserFile(const std::string& name, const std::vector<std::string>& lines,
                       CfgEncoding encoding = CfgEncoding::plain);

    // The index of the liveries (in the scan's order), with the registration step of its build.
    void registerCodes(std::vector<LiveryData> liveries);
    // The title that holds the code; "-" when none does.
    static std::string titleOf(const std::string& code);
    static std::vector<std::string> specialTitles();
    static std::vector<std::string> fileLines(const std::filesystem::path& path);

    std::filesystem::path server;
};

} // namespace apx::test

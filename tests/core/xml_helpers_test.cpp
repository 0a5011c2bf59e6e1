/*
 * Feeds small XML literals and generated values through the XML helpers and compares the results
 * with exact text, sets, status codes and file bytes. Reading tests go through parse, which hands
 * back an owned document; the escaping test takes pugixml's own output as its reference. Load and
 * save tests run in a temporary folder, where directory listings reveal leftover files. Tests that
 * read the log open it once the folder exists and flush or close it before reading. The meta tests
 * share the global metaAuthor, metaVersion, metaDate and metaCopyright, which a later read
 * overwrites, so their steps depend on order.
 */
#include "core/errors.h"
#include "core/log.h"
#include "core/time.h"
#include "core/xml_helpers.h"
#include "core/xml_meta.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace apx {
namespace {

using ::testing::HasSubstr;
using test::readFile;
using test::TempDir;
using test::writeFile;

// The caller must keep the returned document alive, since pugi::xml_node handles point into it.
// Malformed text is recorded as a failure but does not stop the test.
pugi::xml_document parse(const std::string& text)
{
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(text.c_str()));
    return document;
}

std::vector<std::string> filesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted to compare with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(XmlAttributes, ReadAsTextNumberAndBoolean)
{
    const auto document = parse(R"(<a yes="yes" no="no" zero="0" empty="" t="True" one="1" Y="Y"
                                      num="12.5abc" neg=" -3e2" plus="+4" dot=".5" word="abc"/>)");
    const pugi::xml_node a = document.child("a");
    // An empty and a missing attribute both read as false, so a caller can't tell them apart
    // through this helper.
    const std::pair<const char*, bool> booleans[] = {{"yes", true}, {"t", true},     {"one", true},
                                                     {"Y", true},   {"no", false},   {"zero", false},
                                                     {"empty", false}, {"missing", false}};
    for (const auto& [name, expected] : booleans)
        EXPECT_EQ(gf_attributeAsBool(a, name), expected) << name;
    // A number is read up to the first character that doesn't fit: "12.5abc" gives 12.5, and "
    // -3e2" skips its blank and gives -3 * 100 = -300. Text without a leading number gives 0, like
    // an empty or missing attribute.
    const std::pair<const char*, double> numbers[] = {{"num", 12.5}, {"neg", -300}, {"plus", 4},   {"dot", 0.5},
                                                      {"word", 0},   {"empty", 0},  {"missing", 0}};
    for (const auto& [name, expected] : numbers)
        EXPECT_EQ(gf_attributeAsDouble(a, name), expected) << name;
    EXPECT_EQ(gf_attributeAsString(a, "num"), "12.5abc");
    EXPECT_EQ(gf_attributeAsString(a, "missing"), "");
    // A default-constructed node stands for an element that was not found; the helpers must answer
    // with the same defaults as for a missing attribute.
    EXPECT_EQ(gf_attributeAsString(pugi::xml_node(), "num"), "");
    EXPECT_EQ(gf_attributeAsDouble(pugi::xml_node(), "num"), 0);
}

// What pugixml's own save writes for one attribute of an element.
std::string printedAttribute(const std::string& value)
{
    pugi::xml_document document;
    document.append_child("e").append_attribute("a") = value.c_str();
    std::string text = gf_xmlText(document);
    // Cuts from the attribute's name to the last quote, which closes the value because quotes
    // inside it are escaped. For "plain" the element <e a="plain" /> yields a="plain", so the
    // helper under test must add no blank around it.
    const size_t start = text.find("a=");
    return text.substr(start, text.rfind('"') + 1 - start);
}

TEST(XmlAttributes, AppendedAsTheSaveOfADocumentWritesThem)
{
    // The explicit length 7 keeps the NUL inside the string. The reference takes c_str() and ends
    // at "cut", so the appending helper has to stop at the NUL as well.
    std::vector<std::string> values = {"", "plain", "a & b < c > d \" e ' f", std::string("cut\0off", 7),
                                       "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC", "\t\r\n"};
    // Each byte value except NUL is tried between two letters, including control characters and
    // bytes above 127 that are not valid UTF-8 on their own.
    for (int byte = 1; byte < 256; ++byte)
        values.push_back(std::string("x") + static_cast<char>(byte) + "y");
    // The fixed seed repeats the same 200 strings in each run, so a failure can be reproduced.
    std::mt19937 random(7);
    for (int n = 0; n < 200; ++n) {
        std::string value;
        for (int i = 0; i < 12; ++i)
            value += static_cast<char>(1 + random() % 255);
        values.push_back(value);
    }
    for (const std::string& value : values) {
        std::string appended;
        gf_appendXmlAttribute(appended, "a", value);
        EXPECT_EQ(appended, printedAttribute(value)) << value;
    }
}

TEST(XmlSection, ReadsTheFirstSectionsListsIntoTheSet)
{
    // Blanks around codes are dropped and the repeated B738 merges in the set. The code X sits in
    // an element of another name and SECOND in a second section, so neither may appear.
    const auto document = parse(R"(<root/>
        <types><t codes="B738, A320,B738"/><other codes="X"/><t codes=" A388 ,,C172"/><t/></types>
        <types><t codes="SECOND"/></types>)");
    std::set<std::string> set;
    gf_readXmlSection(document, "types", set, "t", "codes");
    EXPECT_EQ(set, (std::set<std::string>{"", "A320", "A388", "B738", "C172"}));
}

TEST(XmlSection, EmptySectionRaisesError61)
{
    // Four ways to end up without codes: empty lists, no matching element, no such section, and a
    // section that is not at the top level. They share one message, so the error alone does not
    // tell which it was.
    const char* files[] = {
        R"(<types><t codes=""/><t codes=""/></types>)",
        R"(<types><u codes="A"/></types>)",
        R"(<other><t codes="A"/></other>)",
        R"(<root><types><t codes="A"/></types></root>)",
    };
    for (const char* file : files) {
        const auto document = parse(file);
        std::set<std::string> set;
        try {
            gf_readXmlSection(document, "types", set, "t", "codes");
            // Reached when nothing was thrown; without it a silent return would pass the test.
            ADD_FAILURE() << file;
        } catch (const UserErrorException& e) {
            EXPECT_STREQ(e.what(), "61: In an xml file section types t codes is empty ");
        }
    }
}

TEST(XmlLoad, OnlyARegularFileOrNothingReachesTheLoader)
{
    TempDir dir;
    writeFile("file.xml", "<parameters />");
    fs::create_directory("folder.xml");
    // Opening a FIFO for reading blocks until a writer appears, so a loader that got this path
    // would hang instead of failing.
    ASSERT_EQ(::mkfifo("fifo.xml", 0600), 0);
    struct Case {
        const char* path;
        pugi::xml_parse_status status;
    };
    for (const Case& c : {Case{"file.xml", pugi::status_ok}, Case{"missing.xml", pugi::status_file_not_found},
                          Case{"folder.xml", pugi::status_io_error}, Case{"fifo.xml", pugi::status_io_error},
                          Case{"file.xml/below.xml", pugi::status_file_not_found}}) {
        SCOPED_TRACE(c.path);
        pugi::xml_document document;
        EXPECT_EQ(gf_loadXmlFile(document, c.path).status, c.status);
        // A missing path may go on to the loader, which reports it as not found itself. The folder
        // and the FIFO must be refused beforehand.
        EXPECT_EQ(gf_mayLoadXmlFrom(c.path), c.status != pugi::status_io_error);
    }
}

TEST(XmlSave, WritesDefaultOutputAndLogs)
{
    TempDir dir;
    gf_openLog();
    auto document = parse("<parameters><parameter name=\"LOG\" value=\"true\"/></parameters>");
    EXPECT_TRUE(gf_saveXml(document, dir / "out.xml"));
    // The input has no declaration and no line breaks; the save adds the declaration, tab
    // indentation and a blank before "/>".
    EXPECT_EQ(readFile(dir / "out.xml"),
              "<?xml version=\"1.0\"?>\n<parameters>\n\t<parameter name=\"LOG\" value=\"true\" />\n</parameters>\n");
    EXPECT_FALSE(gf_saveXml(document, dir / "missing" / "out.xml"));
    gf_closeLog();
    const std::string logged = readFile(dir / "Log.txt");
    EXPECT_THAT(logged, HasSubstr(fmt::format("\"{}\" saved\r\n", (dir / "out.xml").string())));
    EXPECT_THAT(logged, HasSubstr(fmt::format("could not save to \"{}\"\r\n", (dir / "missing" / "out.xml").string())));
    // Neither the good nor the failed save may leave a temporary file behind.
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"Log.txt", "out.xml"}));
}

TEST(XmlSave, FailedSaveLeavesTheOldFileWhole)
{
    TempDir dir;
    const fs::path target = dir / "learned.xml";
    const std::string old = "<?xml version=\"1.0\"?>\n<old />\n";
    writeFile(target, old);
    ::chmod(target.c_str(), 0640);

    pugi::xml_document big;
    pugi::xml_node root = big.append_child("stands");
    // Each stand takes at least 20 bytes with its tab and line break, so 2000 of them need over
    // 40000 bytes and cannot fit under the 4096 byte limit.
    for (int i = 0; i < 2000; ++i)
        root.append_child("stand").append_attribute("name").set_value(i);

    // The limit is confined to the lambda, so it is gone before the checks and before the second
    // save, which must succeed.
    const bool saved4k = [&] {
        const test::FileSizeLimit fullDisk(4096);
        return gf_writeXmlFile(big, target);
    }();

    EXPECT_FALSE(saved4k);
    EXPECT_EQ(readFile(target), old);
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"learned.xml"}));

    // A save that works replaces the file and keeps its permissions.
    EXPECT_TRUE(gf_writeXmlFile(big, target));
    EXPECT_THAT(readFile(target), HasSubstr("<stand name=\"1999\" />"));
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"learned.xml"}));
}

class MetaBlock : public ::testing::Test {
protected:
    void SetUp() override { gf_openLog(); }
    void TearDown() override { gf_closeLog(); }
    std::string log()
    {
        gf_flushLog();
        return readFile(dir / "Log.txt");
    }
    // As a member it is constructed before SetUp opens the log and destroyed after TearDown closes
    // it.
    TempDir dir;
};

TEST_F(MetaBlock, IsWrittenBesideTheFilesOwnTopLevelElement)
{
    pugi::xml_document document;
    document.append_child("LiveriesScanned");
    ASSERT_TRUE(gf_writeMeta(document));
    std::ostringstream text;
    document.save(text, "", pugi::format_raw | pugi::format_no_declaration);
    EXPECT_EQ(text.str(), fmt::format("<LiveriesScanned/><meta><info name=\"author\" value=\"Apronix_P3D\"/>"
                                      "<info name=\"version\" value=\"10.7.1\"/><info name=\"date\" value=\"{}\"/>"
                                      "<info name=\"copyright\" value=\"{}\"/></meta>",
                                      gf_utcDateText(), metaCopyright.getValue()));
    EXPECT_FALSE(metaCopyright.getValue().empty());

    // Only a document or an element takes the block.
    EXPECT_FALSE(gf_writeMeta(pugi::xml_node()));
    EXPECT_FALSE(gf_writeMeta(document.child("LiveriesScanned").append_child(pugi::node_pcdata)));
}

TEST_F(MetaBlock, ReaderNeedsAuthorDateAndVersionOnly)
{
    pugi::xml_document written;
    written.append_child("airport");
    ASSERT_TRUE(gf_writeMeta(written));
    std::ostringstream text;
    written.save(text);
    const std::string file = text.str();

    EXPECT_TRUE(gf_readMeta(parse(file)));
    EXPECT_EQ(metaAuthor.getValue(), "Apronix_P3D");
    EXPECT_EQ(metaVersion.getValue(), "10.7.1");
    EXPECT_EQ(metaDate.getValue(), gf_utcDateText());

    // Other values pass: nothing is compared.
    EXPECT_TRUE(gf_readMeta(parse(R"(<meta><info name="version" value="1.0.0"/><info name="date" value="x"/>
                                     <info name="author" value="someone"/></meta>)")));
    EXPECT_EQ(metaAuthor.getValue(), "someone");

    auto withoutCopyright = parse(file);
    withoutCopyright.child("meta").remove_child(
        withoutCopyright.select_node("/meta/info[@name='copyright']").node());
    EXPECT_TRUE(gf_readMeta(withoutCopyright));
    // Has to come before the read without a date, because the log keeps growing and that read adds
    // the message.
    EXPECT_THAT(log(), ::testing::Not(HasSubstr("meta data incorrect?")));

    auto withoutDate = parse(file);
    withoutDate.child("meta").remove_child(withoutDate.select_node("/meta/info[@name='date']").node());
    EXPECT_FALSE(gf_readMeta(withoutDate));
    // The earlier successful read had filled the date; a failed one must clear it, not leave the
    // old value standing.
    EXPECT_EQ(metaDate.getValue(), "");
    const std::string logged = log();
    EXPECT_THAT(logged, HasSubstr("===> meta data incorrect?\r\n"));
    // First and last position agree only if the message occurs exactly once.
    EXPECT_EQ(logged.find("meta data incorrect?"), logged.rfind("meta data incorrect?"));

    // All three required entries are present, but the path is absolute from the document, so a
    // meta block below another root is not found.
    EXPECT_FALSE(gf_readMeta(parse(R"(<root><meta><info name="author" value="a"/><info name="date" value="d"/>
                                      <info name="version" value="v"/></meta></root>)")));
    EXPECT_EQ(lf_metaInfoXPath("date"), "/meta/info[@name='date']");
}

} // namespace
} // namespace apx

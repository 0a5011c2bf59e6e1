/*
 * Reads and writes small text files in a temporary working folder and compares lines and bytes.
 * Each input goes through the string reader and the view reader, which must agree on the UTF-8
 * lines whatever the encoding of the file. The line writers must end each line in CR LF, add no
 * byte order mark and leave the old file alone when a write fails. Errors are observed through the
 * status sink and through Log.txt, which is read after gf_closeLog.
 */
#include "core/text_files.h"

#include "core/log.h"
#include "core/status_sink.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using apx::test::readFile;
using apx::test::TempDir;
using apx::test::writeFile;
using Lines = std::vector<std::string>;

namespace {
// Puts the byte order mark first and then two bytes per unit: U+00E9 becomes 00 E9 in big endian
// and E9 00 in little endian.
std::string utf16(const std::u16string& text, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        // The braces build a string of exactly two characters, so a zero byte stays in. A C string
        // would end at it.
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// Overwrites input.txt in the working folder, so the calling test needs its TempDir first.
Lines readAny(const std::string& bytes)
{
    writeFile("input.txt", bytes);
    Lines lines;
    EXPECT_TRUE(apx::gf_readExtTextFileToStringVector("input.txt", lines));
    return lines;
}

// The lines that the view reader gives of the file, as strings.
Lines readViews(const std::filesystem::path& path, apx::TextFileRead expected)
{
    // The lines are copied into strings before this object and the text it holds go out of scope.
    apx::TextLines text;
    EXPECT_EQ(apx::gf_readTextFileLines(path, text), expected);
    return {text.lines().begin(), text.lines().end()};
}
} // namespace

TEST(TextFiles, ReadsEveryEncodingAndLineEnd)
{
    TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        int32_t kind;
        Lines lines;
    };
    // A line end closes its line and opens no further one, so "a\nb" and "a\r\nb\r\n" both give
    // two lines. Only the one CR directly before an LF is dropped: "a\r\r\nb" keeps the first CR
    // and gives "a\r" and "b".
    const Case cases[] = {
        {"empty", "", apx::encodingPlain, {}},
        {"one byte", "x", apx::encodingPlain, {"x"}},
        {"plain LF, last line open", "a\nb", apx::encodingPlain, {"a", "b"}},
        {"plain CR LF", "a\r\n\r\nb\r\n", apx::encodingPlain, {"a", "", "b"}},
        {"plain CR CR LF", "a\r\r\nb", apx::encodingPlain, {"a\r", "b"}},
        {"utf-8 mark", "\xEF\xBB\xBFx\r\n", apx::encodingUtf8Bom, {"x"}},
        {"utf-16 LE CR LF", utf16(u"a\r\nb\r\n", false), apx::encodingUtf16Le, {"a", "b"}},
        {"utf-16 LE LF, empty line, open end", utf16(u"\u00e9t\u00e9\n\nlast", false), apx::encodingUtf16Le,
         {"\xC3\xA9t\xC3\xA9", "", "last"}},
        {"utf-16 BE", utf16(u"A\r\nB", true), apx::encodingUtf16Be, {"A", "B"}},
        {"utf-16 CR CR LF", utf16(u"a\r\r\nb", false), apx::encodingUtf16Le, {"a\r", "b"}},
    };
    for (const auto& c : cases) {
        writeFile("input.txt", c.bytes);
        EXPECT_EQ(apx::gf_detectTextEncoding("input.txt"), c.kind) << c.name;
        EXPECT_EQ(readAny(c.bytes), c.lines) << c.name;
        EXPECT_EQ(readViews("input.txt", apx::TextFileRead::read), c.lines) << c.name;
    }
}

TEST(TextFiles, BrokenUtf16ReportsFailureOnTheStatusLine)
{
    TempDir dir;
    std::vector<std::string> shown;
    // The sink refers to the local vector, so it has to be taken out again before the test
    // returns.
    apx::gf_setStatusSink([&](std::string_view text, bool) { shown.emplace_back(text); });
    // A lone high surrogate on the second line.
    writeFile("broken.txt", utf16(u"good\n", false) + std::string("\x00\xD8\n\x00", 4));
    Lines lines;
    // The lines before the broken one are kept although the result is false, so a caller can be
    // left with part of a file.
    EXPECT_FALSE(apx::gf_readExtTextFileToStringVector("broken.txt", lines));
    EXPECT_EQ(lines, Lines{"good"});
    EXPECT_EQ(readViews("broken.txt", apx::TextFileRead::unconverted), Lines{"good"});
    // One message from each of the two readers, with the same text.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "conversion from error from utf16 to utf8, code: 1113");
    EXPECT_EQ(shown[1], shown[0]);
    apx::gf_setStatusSink(nullptr);
}

TEST(TextFiles, MissingFileIsKindFiveWithALogLine)
{
    TempDir dir;
    apx::gf_openLog();
    Lines lines;
    EXPECT_EQ(apx::gf_detectTextEncoding("nothing.txt"), apx::encodingUnreadable);
    EXPECT_FALSE(apx::gf_readExtTextFileToStringVector("nothing.txt", lines));
    EXPECT_TRUE(lines.empty());
    // The log is closed before it is read back, so that its lines are in the file.
    apx::gf_closeLog();
    EXPECT_NE(readFile("Log.txt").find("cannot open file nothing.txt for character encoding, err: 2"), std::string::npos);
}

TEST(TextFiles, ReadLinesOfAnEmptyFileIsNull)
{
    TempDir dir;
    writeFile("empty.txt", "");
    writeFile("two.txt", "1\r\n2\r\n");
    apx::TextFileLines empty{"empty.txt", {}};
    apx::TextFileLines two{"two.txt", {}};
    apx::TextFileLines missing{"missing.txt", {}};
    // An empty and a missing file both give null, so the result alone does not tell them apart.
    EXPECT_EQ(empty.readLines(4), nullptr);
    EXPECT_EQ(missing.readLines(4), nullptr);
    ASSERT_NE(two.readLines(4), nullptr);
    EXPECT_EQ(two.lines, (Lines{"1", "2"}));

    apx::TextFileReader reader;
    ASSERT_TRUE(reader.open("two.txt"));
    std::list<std::string> list;
    reader.readLinesToList(list);
    EXPECT_EQ(list, (std::list<std::string>{"1", "2"}));
}

TEST(TextFiles, WritersUseCrLfAndNoMark)
{
    TempDir dir;
    // The old content is longer than the new, so leftovers would show if the file were not cut to
    // its new length.
    writeFile("out.txt", "old content that is longer");
    ASSERT_TRUE(apx::gf_writeStringToFile("exact", "out.txt", false));
    EXPECT_EQ(readFile("out.txt"), "exact");
    ASSERT_TRUE(apx::gf_writeStringToFile("line", "out.txt", true));
    EXPECT_EQ(readFile("out.txt"), "line\r\n");
    ASSERT_TRUE(apx::gf_writeStringVectorToFile({"a", "\xC3\xA9"}, "out.txt"));
    EXPECT_EQ(readFile("out.txt"), "a\r\n\xC3\xA9\r\n");
    ASSERT_TRUE(apx::gf_writeStringListToFile({"x"}, "out.txt"));
    EXPECT_EQ(readFile("out.txt"), "x\r\n");
    // Missing folders are not created; the write just reports false.
    EXPECT_FALSE(apx::gf_writeStringToFile("x", "no/such/folder/out.txt", true));
}

TEST(TextFiles, AWriteThatFailsLeavesTheOldFileWholeAndWarns)
{
    TempDir dir;
    apx::gf_openLog();
    const std::string old = "EGLL,512\r\nEHAM\r\n";
    // 1000 lines of 22 characters plus CR LF make 24000 bytes, and the single text has 20002. Both
    // are far above the limit of 4096 bytes set below, so each writer fails partway.
    const Lines many(1000, "a line of the new text");
    const std::string text(20000, 'x');
    struct Writer {
        const char* name;
        std::function<bool()> write;
    };
    const std::vector<Writer> writers{
        {"vector", [&] { return apx::gf_writeStringVectorToFile(many, "list.txt"); }},
        {"list", [&] { return apx::gf_writeStringListToFile({many.begin(), many.end()}, "list.txt"); }},
        {"text", [&] { return apx::gf_writeStringToFile(text, "list.txt", true); }},
    };
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.name);
        writeFile("list.txt", old);
        // The limit lives only inside this lambda, so reading back and the next writeFile run
        // without it.
        const bool written = [&] {
            const apx::test::FileSizeLimit fullDisk(4096);
            return writer.write();
        }();
        EXPECT_FALSE(written);
        EXPECT_EQ(readFile("list.txt"), old);
    }
    apx::gf_closeLog();
    EXPECT_NE(readFile("Log.txt").find("===> could not save to \"list.txt\"\r\n"), std::string::npos);
    // The folder listing shows that a failed write leaves no partial file under another name.
    Lines left;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        left.push_back(entry.path().filename().string());
    // Directory order is unspecified. Sorting by character code puts the capital L of Log.txt
    // first.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (Lines{"Log.txt", "list.txt"}));
}

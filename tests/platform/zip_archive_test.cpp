/*
 * Builds small zip files and reads them back through ZipArchive, whole as text or block by block
 * into a stream. An archive is opened first, its entries come from getEntries(), and an entry is
 * then handed back to read its content. The failing cases each check their own outcome: no
 * archive, a damaged entry, an output stream that refuses data.
 */
#include "platform/zip/zip_archive.h"

#include "tests/support/temp_dir.h"
#include "tests/support/zip_maker.h"

#include <gtest/gtest.h>
#include <sstream>
#include <zip.h>

using apx::test::TempDir;
using apx::zip::ZipArchive;
using apx::zip::ZipEntry;

namespace {
// Bytes a text reader could trip over: NULs, CR LF, a high byte; longer than one block.
std::string binaryContent()
{
    // The length is given because the NUL after the first letter would otherwise end the string
    // there.
    std::string bytes("a\0b\r\nc\xff", 7);
    // With the 7 bytes before them these make 2007 bytes, so blocks of 7 end in one of 5, and
    // 524288 takes everything at once.
    for (int i = 0; i < 2000; ++i)
        bytes += static_cast<char>(i % 251);
    return bytes;
}
} // namespace

TEST(ZipArchive, ListsEntriesInArchiveOrderAndReadsThemWhole)
{
    TempDir dir;
    const std::string payload = binaryContent();
    apx::test::writeZip("a.zip", {{"zeta.xml", "<z/>"}, {"data/", ""}, {"data/alpha.bin", payload}});

    ZipArchive archive("a.zip");
    ASSERT_TRUE(archive.open());
    const std::vector<ZipEntry> entries = archive.getEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "zeta.xml");
    EXPECT_EQ(entries[1].name, "data/");
    EXPECT_EQ(entries[2].name, "data/alpha.bin");
    EXPECT_FALSE(entries[0].isDirectory());
    EXPECT_TRUE(entries[1].isDirectory());
    EXPECT_EQ(entries[2].size, payload.size());

    EXPECT_EQ(archive.readAsText(entries[0]), "<z/>");
    EXPECT_EQ(archive.readAsText(entries[2]), payload);
    for (const size_t blockSize : {size_t{1}, size_t{7}, size_t{524288}}) {
        std::ostringstream out;
        EXPECT_EQ(archive.readContent(entries[2], out, blockSize), 0);
        EXPECT_EQ(out.str(), payload) << "block size " << blockSize;
    }
}

TEST(ZipArchive, DoesNotOpenWhatIsNoZip)
{
    TempDir dir;
    apx::test::writeFile("text.zip", "this is no archive");
    for (const char* name : {"text.zip", "missing.zip"}) {
        ZipArchive archive(name);
        EXPECT_FALSE(archive.open()) << name;
        EXPECT_FALSE(archive.isOpen());
        EXPECT_TRUE(archive.getEntries().empty());
        std::ostringstream out;
        // The entry is made up, since an archive that is not open lists none.
        EXPECT_EQ(archive.readContent(ZipEntry{"x", 0, 0}, out, 16), apx::zip::archiveNotOpen);
    }
}

TEST(ZipArchive, OpensAnEmptyArchive)
{
    TempDir dir;
    apx::test::writeEmptyZip("empty.zip");
    ZipArchive archive("empty.zip");
    ASSERT_TRUE(archive.open());
    EXPECT_TRUE(archive.getEntries().empty());
}

TEST(ZipArchive, ReportsAnEntryWhoseChecksumFails)
{
    TempDir dir;
    apx::test::writeZip("bad.zip", {{"good.txt", "all fine here"}, {"bad.txt", "damaged content"}});
    apx::test::damageStoredContent("bad.zip", "damaged content");

    ZipArchive archive("bad.zip");
    ASSERT_TRUE(archive.open());
    const auto entries = archive.getEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(archive.readAsText(entries[0]), "all fine here");
    EXPECT_EQ(archive.readAsText(entries[1]), std::nullopt);
    std::ostringstream out;
    // libzip compares the checksum once the data ends, so earlier blocks may already be written
    // when this error comes back.
    EXPECT_EQ(archive.readContent(entries[1], out, 4), ZIP_ER_CRC);
}

TEST(ZipArchive, ReportsAStreamThatTakesNothing)
{
    TempDir dir;
    apx::test::writeZip("a.zip", {{"a.txt", "some text"}});
    ZipArchive archive("a.zip");
    ASSERT_TRUE(archive.open());
    // A stream without a buffer is in the bad state from the start, so each write to it fails.
    std::ostream broken(nullptr);
    EXPECT_EQ(archive.readContent(archive.getEntries().at(0), broken, 4), apx::zip::streamWriteFailed);
}

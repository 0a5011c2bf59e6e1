// A downloaded zip archive through the zip layer: opened, listed, and every entry read whole
// and in blocks.
#include "fuzz/support/fuzz_files.h"
#include "platform/zip/zip_archive.h"

#include <sstream>

using namespace apx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto file = fuzz::workFolder() / "download.zip";
    fuzz::writeInput(file, data, size);
    apx::zip::ZipArchive archive(file);
    if (!archive.open())
        return 0;
    for (const apx::zip::ZipEntry& entry : archive.getEntries()) {
        static_cast<void>(archive.readAsText(entry));
        std::ostringstream out;
        static_cast<void>(archive.readContent(entry, out, 4096));
    }
    return 0;
}

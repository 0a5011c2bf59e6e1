// The reference database as downloaded and unpacked (input/temp2.xml), read into its tables.
#include "core/data_folders.h"
#include "core/dbase.h"
#include "fuzz/support/fuzz_files.h"

#include <exception>

using namespace apx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto file = fuzz::workFolder() / input / "temp2.xml";
    fuzz::writeInput(file, data, size);
    try {
        gf_readDbaseFile(file);
    } catch (const std::exception&) {
        // user and system errors end the start-up with their message
    }
    dbase = Dbase{};
    return 0;
}

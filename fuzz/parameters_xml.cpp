// The settings file parameters.xml, read and brought up to date as at start-up.
#include "core/data_folders.h"
#include "core/parameter_file.h"
#include "fuzz/support/fuzz_files.h"

#include <exception>

using namespace apx;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::workFolder();
    gf_locateDataFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::writeInput(parametersFilePath, data, size);
    try {
        gf_readParameters();
    } catch (const std::exception&) {
        // the start-up reports what the settings file raises
    }
    return 0;
}

// The user's input/fixes.xml, read for its model and airline fixes.
#include "core/data_folders.h"
#include "core/errors.h"
#include "fuzz/support/fuzz_files.h"
#include "fuzz/support/known_codes.h"
#include "liveries/code_fixes.h"

using namespace apx;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::workFolder();
    fuzz::useKnownCodes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::writeInput(input / "fixes.xml", data, size);
    try {
        gf_readFixes();
    } catch (const UserErrorException&) {
        // the start-up reports a file it cannot load
    }
    modelFixes.clear();
    pvtFixCodes.clear();
    govFixCodes.clear();
    return 0;
}

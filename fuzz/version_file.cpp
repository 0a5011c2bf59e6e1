// The download server's version file release/version_P3D.json, fetched and read as the update
// check does.
#include "core/download.h"
#include "core/update_check.h"
#include "fuzz/support/fuzz_files.h"

#include <string>

using namespace apx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto file = fuzz::workFolder() / "server/release/version_P3D.json";
    fuzz::writeInput(file, data, size);
    const CurlHandle handle;
    static_cast<void>(gf_readOnlineVersion(handle.get(), "file://" + file.string()));
    return 0;
}

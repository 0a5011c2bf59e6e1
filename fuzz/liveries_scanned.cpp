// The scanned-liveries cache output/LiveriesScanned.xml, loaded as a start without a scan does.
#include "core/errors.h"
#include "fuzz/support/fuzz_files.h"
#include "liveries/scanned_cache.h"
#include "liveries/scanned_liveries.h"

using namespace apx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::workFolder();
    fuzz::writeInput(gf_scannedLiveriesFile(), data, size);
    try {
        gf_loadScannedLiveries();
    } catch (const UserErrorException&) {
        // the start-up turns to a scan
    }
    scannedLiveries.clear();
    return 0;
}

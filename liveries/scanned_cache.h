// LiveriesScanned.xml: the result of the last livery scan, so that a start without a scan
// can build the livery index from it.
#pragma once
#include "liveries/scanned_liveries.h"

#include <cstdint>
#include <filesystem>

namespace apx {

// output/LiveriesScanned.xml, relative to the working folder.
std::filesystem::path gf_scannedLiveriesFile();

// Writes scannedLiveries with the meta block, its text made in pieces on up to threads
// threads; nothing for an empty list. The old file stays until the new one is written whole.
void gf_saveScannedLiveries(int32_t threads = 1);
// The same from the records of scannedLiveries in list order.
void gf_saveScannedLiveries(const LiveryRecords& records, int32_t threads);
// Replaces scannedLiveries by the file's liveries (folder number 0), in the livery order.
// UserErrorException 51 (not loadable), 52 (no <liveries>) or 533 (no liveries).
void gf_loadScannedLiveries();

} // namespace apx

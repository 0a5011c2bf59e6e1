/*
 * Keeps the shared livery list and gives pointers into it, valid until their elements are erased.
 */
#include "liveries/scanned_liveries.h"

namespace apx {

std::list<LiveryData> scannedLiveries;

LiveryRecords gf_scannedLiveryRecords()
{
    LiveryRecords records;
    records.reserve(scannedLiveries.size());
    for (const LiveryData& livery : scannedLiveries)
        records.push_back(&livery);
    return records;
}

} // namespace apx

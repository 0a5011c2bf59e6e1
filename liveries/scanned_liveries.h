// The liveries of one scan or cache reload: filled on the worker thread, read by the index
// build and emptied once the index is built.
#pragma once
#include "liveries/livery_data.h"

#include <list>
#include <vector>

namespace apx {

extern std::list<LiveryData> scannedLiveries;

// The records of scannedLiveries in list order, for the steps that share out the reading of it.
using LiveryRecords = std::vector<const LiveryData*>;
LiveryRecords gf_scannedLiveryRecords();

} // namespace apx

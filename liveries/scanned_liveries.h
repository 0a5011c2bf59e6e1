// The liveries of one scan or cache reload: filled on the worker thread, read by the index
// build and emptied once the index is built.
#pragma once
#include "liveries/livery_data.h"

#include <list>

namespace apx {

extern std::list<LiveryData> scannedLiveries;

} // namespace apx

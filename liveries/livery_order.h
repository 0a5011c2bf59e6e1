// The steps after a livery scan's walk that use the reference database and the folder
// priorities: a livery's codes corrected by its registration, and the liveries dropped that a
// folder of higher priority already provides for the same airline and type.
#pragma once
#include "liveries/livery_data.h"

#include <cstdint>

namespace apx {

// Cargo flag, airline and type of the registration's dbase entry, each change reported.
void lf_correctLiveryFromDbase(LiveryData& livery);
// Of every airline and type, only the liveries of the lowest folder number stay in
// scannedLiveries; each one removed is reported. The number removed.
int64_t gf_dropLiveriesOnPriority();

} // namespace apx

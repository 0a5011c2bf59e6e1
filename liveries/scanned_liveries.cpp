#include "liveries/scanned_liveries.h"

namespace apx {

std::list<LiveryData> scannedLiveries;

} // namespace apx

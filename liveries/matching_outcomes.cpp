#include "liveries/matching_outcomes.h"

namespace apx {

void gf_logUnmatchedAircraft() {}
void gf_logLiveryMatchingSummary() {}

} // namespace apx

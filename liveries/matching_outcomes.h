// What the livery matching leaves for the log: the aircraft that found no livery and the
// summary of how the aircraft were matched.
#pragma once

namespace apx {

void gf_logUnmatchedAircraft();
void gf_logLiveryMatchingSummary();

} // namespace apx

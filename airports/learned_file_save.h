// Saving the park airport's learned file <ICAO>.xml when it is closed: the stands that gained
// learned uses or were changed (a hand-made airport whole) with the per-airport settings.
#pragma once

namespace apx {

// Writes the learned file and shows the result on the status line; the update count and the
// changed-settings flag are reset either way.
void gf_saveLearnedFile();

} // namespace apx

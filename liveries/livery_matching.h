// The livery matcher: names the installed livery for a live or a statically parked aircraft,
// along a ladder of steps from its own registration to any livery of a similar type. Worker
// thread only; reads the livery index without a lock.
#pragma once

namespace apx {

struct Aircraft;
struct Stand;

// Sets liveryTitle (empty when nothing fits) and, with a title, fsltl; counts the step.
// The aircraft's title is empty on entry.
void gf_matchLiveLivery(Aircraft& aircraft);
// The same ladder for a parked aircraft, whose cargo flag the stand decides once its
// registration gave no title; nothing is counted. True with a title.
bool gf_matchStaticLivery(Aircraft& aircraft, const Stand& stand);

} // namespace apx

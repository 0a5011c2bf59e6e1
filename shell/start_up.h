// The worker thread: the start-up, the scans and the run of the program.
#pragma once

namespace apx {

// The body of each worker that WM_APP+1 starts.
void lf_startUpAPRX();

} // namespace apx

// The window's aircraft counters; the status line itself is part of MainWindow.
#pragma once

namespace apx {

// Recounts the aircraft in the simulator and repaints the counters that changed (worker thread).
void gf_refreshCounters();

} // namespace apx

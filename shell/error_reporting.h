// The central exception reporter of the thread bodies and the window's handlers, and the way the
// RealTraffic readers end the run.
#pragma once
#include <string>
#include <string_view>

namespace apx {

// Inside a catch handler: shows the exception in flight on the status line by its type and,
// for a standard exception, ends the run with SYSTEM ERROR. Never throws.
void lf_reportException(std::string_view name) noexcept;

// On a reader's thread when it stops with an error: shows and logs the error and raises
// g_readerError, which the main loop turns into an exit. traffic: the traffic reader, else the
// weather reader.
void gf_reportReaderError(bool traffic, const std::string& text);

} // namespace apx

// The central exception reporter of the thread bodies and the window's handlers.
#pragma once
#include <string_view>

namespace apx {

// Inside a catch handler: shows the exception in flight on the status line by its type and,
// for a standard exception, ends the run with SYSTEM ERROR. Never throws.
void lf_reportException(std::string_view name) noexcept;

// Sets the injection range from the user aircraft's state and the park airport.
void gf_setAutoRange();

} // namespace apx

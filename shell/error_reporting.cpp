#include "shell/error_reporting.h"

#include "core/errors.h"
#include "shell/final_exit.h"
#include "shell/main_window.h"

#include <exception>
#include <fmt/format.h>

namespace apx {

void lf_reportException(std::string_view name) noexcept
{
    try {
        try {
            throw;
        } catch (const UserErrorException& e) {
            mainWindow.showError(e.what());
        } catch (const fmt::format_error& e) {
            mainWindow.showError(fmt::format("std::format error: {}", e.what()));
        } catch (const std::exception& e) {
            mainWindow.showError(fmt::format("{}: {}", name, e.what()));
            gf_startFinalExit(static_cast<int32_t>(ExitReason::SystemError), 0);
        } catch (...) {
            mainWindow.showError("Unknown exception");
        }
    } catch (...) {
        // Formatting the report failed (memory ran out): nothing more can be shown.
    }
}

void gf_setAutoRange() {}

} // namespace apx

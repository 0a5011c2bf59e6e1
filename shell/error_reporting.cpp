/*
 * Turns failures into text on the main window and, for some of them, into the end of the run. One
 * function sorts the current exception by type; the other reports a stopped reader and leaves the
 * exit to whoever watches the flag.
 */
#include "shell/error_reporting.h"

#include "core/errors.h"
#include "shell/final_exit.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"

#include <exception>
#include <fmt/format.h>

namespace apx {

void lf_reportException(std::string_view name) noexcept
{
    try {
        try {
            // Rethrows the caller's exception to sort it; without one in flight this would
            // terminate the program. The specific handlers must stay ahead of std::exception, or a
            // formatting error would also start the exit.
            throw;
        } catch (const UserErrorException& e) {
            mainWindow.showError(e.what());
        } catch (const fmt::format_error& e) {
            mainWindow.showError(fmt::format("std::format error: {}", e.what()));
        } catch (const std::exception& e) {
            mainWindow.showError(fmt::format("{}: {}", name, e.what()));
            gf_startFinalExit(ExitReason::SystemError, 0);
        } catch (...) {
            mainWindow.showError("Unknown exception");
        }
    } catch (...) {
        // Formatting the report failed (memory ran out): nothing more can be shown.
    }
}

void gf_reportReaderError(bool traffic, const std::string& text)
{
    mainWindow.showStatus(
        fmt::format("The {} has stopped with an error: {}", traffic ? "TrafficReader " : "WeatherReader", text), true);
    g_readerError = true;
}

} // namespace apx

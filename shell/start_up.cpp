#include "shell/start_up.h"

#include "core/parameter_file.h"
#include "shell/error_reporting.h"
#include "shell/shell_state.h"

namespace apx {

// The start-up sequence joins here; until then a worker only reads the settings.
void lf_startUpAPRX()
{
    ++g_activeThreads;
    try {
        gf_readParameters();
    } catch (...) {
        lf_reportException("lf_startUpAPRX");
    }
    --g_activeThreads;
}

} // namespace apx

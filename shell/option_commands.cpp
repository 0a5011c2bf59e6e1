#include "shell/option_commands.h"

#include "shell/main_window.h"
#include "shell/shell_state.h"

namespace apx {

// The follow-up of each option joins here with the option handlers; every command ends by
// repainting the options panel.
void lf_onCommand(gui::Window& window, uint64_t)
{
    window.invalidate(optionsPanel);
}

void gf_disableParkingControls()
{
    parkingBusy = true;
}

} // namespace apx

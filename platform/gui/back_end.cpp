/*
 * Opens the display before an FltkWindow is made; without one, the headless window takes its
 * place.
 */
#include "platform/gui/back_end.h"

#include "platform/gui/fltk_window.h"
#include "platform/gui/headless_window.h"

namespace apx::gui {

WindowBackEnd makeWindow()
{
    if (openDisplay())
        return {std::make_unique<FltkWindow>(), false};
    return {std::make_unique<HeadlessWindow>(), true};
}

} // namespace apx::gui

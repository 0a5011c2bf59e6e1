#include "core/version.h"
#include "shell/main_window.h"

#include <fmt/format.h>

namespace apx {

void MainWindow::paint(gui::Canvas& canvas)
{
    paintDc = &canvas;
    canvas.fillRect(titleBand, blackBrush);
    canvas.fillRect(indicatorBand, blackBrush);
    canvas.fillRect(optionsPanel, panelBrush);
    canvas.fillRect(parkingBand, blackBrush);
    canvas.fillRect(statusField, greenBrush);
    for (const int y : {28, 113, 449, 392})
        canvas.line({0, y}, {880, y}, whitePen);

    canvas.text({3, 7}, fmt::format("Version {}.{}.{}", programVersion.major, programVersion.minor, programVersion.patch),
                colourGreen);
    canvas.text({390, 7}, "Apronix_P3D", colourGreen);

    for (const auto& [from, to] : separatorLines)
        canvas.line(from, to, blackPen);
    canvas.line({642, 140}, {642, 308}, blackPen);

    {
        std::lock_guard lock(statusMutex);
        if (!errorText.empty()) {
            canvas.fillRect(statusField, redBrush);
            canvas.text({3, 455}, errorText, colourYellow);
        } else if (!statusText.empty()) {
            canvas.text({3, 455}, statusText, colourYellow);
        }
    }
    paintDc = nullptr;
}

} // namespace apx

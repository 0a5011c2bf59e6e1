// A virtual X display of its own for one test: Xvfb picks a free display number, so tests
// that run side by side never meet.
#pragma once
#include "tests/e2e/process.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>
#include <string>

namespace apx::test {

class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();

    // ":n"
    const std::string& name() const { return name_; }

private:
    std::unique_ptr<ChildProcess> server_;
    std::string name_;
};

// The display of the windows this process opens itself: FLTK keeps its first display for the
// life of the process, so the tests that open windows in the test process share one.
const VirtualDisplay& processDisplay();

// The id of every top-level window with the title, as xwininfo names it, with its size.
struct WindowInfo {
    std::string id;
    int width = 0;
    int height = 0;
};
std::vector<WindowInfo> windowsTitled(const std::string& display, const std::string& title);

// Destroys the window as another X client (a window manager, xdotool) would.
void destroyWindow(const std::string& display, const std::string& windowId);

// A screenshot of one window, as RGB pixels.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    // r, g, b of the pixel.
    std::array<uint8_t, 3> at(int x, int y) const;
};
std::optional<Screenshot> takeScreenshot(const std::string& display, const std::string& windowId,
                                         const std::filesystem::path& file);

} // namespace apx::test

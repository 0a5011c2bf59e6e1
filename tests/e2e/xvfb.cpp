/*
 * Runs a private X server and works on the windows it shows. The constructor starts Xvfb as a
 * child, reads the number it chose through a pipe and keeps it as ":n". The free functions need
 * only that name: they hand it to command line tools as DISPLAY or connect to it through Xlib. The
 * ids that windowsTitled finds are what destroyWindow and takeScreenshot take.
 */
#include "tests/e2e/xvfb.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <unistd.h>
// Last: Xlib's macros must not reach the headers above.
#include <X11/Xlib.h>

namespace fs = std::filesystem;

namespace apx::test {

namespace {

// The display number Xvfb writes once it accepts clients.
std::string readDisplayNumber(int fd)
{
    std::string number;
    // One deadline for the whole loop, so a number that arrives in pieces does not extend the
    // wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (number.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd wait{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) <= 0)
            throw std::runtime_error("Xvfb did not start");
        char buffer[32];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // Zero means that the last write end is closed, so the server is gone and no number can
        // follow.
        if (n <= 0)
            throw std::runtime_error("Xvfb ended");
        number.append(buffer, static_cast<size_t>(n));
    }
    return number.substr(0, number.find('\n'));
}

} // namespace

VirtualDisplay::VirtualDisplay()
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    server_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"Xvfb", "-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"},
        std::map<std::string, std::string>{}, fs::current_path(), fs::path{}, fds[1]);
    // Our copy of the write end has to go: while it is open, read would never report the end of a
    // dead server.
    close(fds[1]);
    try {
        name_ = ":" + readDisplayNumber(fds[0]);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the read end is
        // closed here.
        close(fds[0]);
        throw;
    }
    close(fds[0]);
}

VirtualDisplay::~VirtualDisplay()
{
    server_->signal(SIGTERM);
    server_->waitFor(std::chrono::seconds(5));
}

const VirtualDisplay& processDisplay()
{
    static const VirtualDisplay display;
    return display;
}

std::vector<WindowInfo> windowsTitled(const std::string& display, const std::string& title)
{
    const std::string tree = commandOutput({"xwininfo", "-root", "-tree"}, {{"DISPLAY", display}});
    // e.g.   0x200002 "Apronix_P3D": ("Apronix_P3D" "Apronix_P3D")  880x476+400+20  +400+20
    const std::regex line(R"re((0x[0-9a-f]+) "([^"]*)": \([^)]*\)\s+(\d+)x(\d+)[+-])re");
    std::vector<WindowInfo> found;
    std::istringstream lines(tree);
    for (std::string text; std::getline(lines, text);) {
        std::smatch match;
        // The whole title must be equal, not a part of it. The line above gives id 0x200002, width
        // 880 and height 476.
        if (std::regex_search(text, match, line) && match[2] == title)
            found.push_back({match[1], std::stoi(match[3]), std::stoi(match[4])});
    }
    return found;
}

void destroyWindow(const std::string& display, const std::string& windowId)
{
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection)
        throw std::runtime_error("cannot open the display " + display);
    XDestroyWindow(connection, std::stoul(windowId, nullptr, 16));
    // XDestroyWindow only queues the request. XSync sends it and waits until the server has
    // handled it.
    XSync(connection, False);
    XCloseDisplay(connection);
}

std::array<uint8_t, 3> Screenshot::at(int x, int y) const
{
    // Rows follow each other without padding, three bytes a pixel: at width 880, pixel (2, 1)
    // starts at (1 * 880 + 2) * 3 = 2646.
    const size_t offset = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    return {rgb.at(offset), rgb.at(offset + 1), rgb.at(offset + 2)};
}

std::optional<Screenshot> takeScreenshot(const std::string& display, const std::string& windowId, const fs::path& file)
{
    // An old picture must not pass for the new one when import writes nothing.
    fs::remove(file);
    commandOutput({"import", "-window", windowId, "-depth", "8", "ppm:" + file.string()}, {{"DISPLAY", display}});
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    if (!(in >> magic >> width >> height >> maximum) || magic != "P6" || maximum != 255)
        return std::nullopt;
    in.get(); // the one white-space byte before the pixels
    Screenshot shot{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
    if (!in.read(reinterpret_cast<char*>(shot.rgb.data()), static_cast<std::streamsize>(shot.rgb.size())))
        return std::nullopt;
    return shot;
}

} // namespace apx::test

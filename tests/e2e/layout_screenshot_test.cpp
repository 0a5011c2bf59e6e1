// The real window on a virtual X display, at a fresh start with no simulator: its pixels are
// compared with the layout (band colours, lines, texts at their places, controls), every label
// must fit its column in the window's font, and the screenshot of a passing run is kept as
// artifacts/window.png in the build folder.
#include "core/data_folders.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "platform/gui/fltk_window.h"
#include "platform/gui/recording_canvas.h"
#include "shell/main_window.h"
#include "shell/program_entry.h"
#include "tests/e2e/process.h"
#include "tests/e2e/xvfb.h"
#include "tests/support/program_state.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <FL/Fl.H>

namespace fs = std::filesystem;

namespace apx::test {
namespace {

using gui::Rgb;

using Colour = std::array<uint8_t, 3>;

Colour colour(Rgb rgb)
{
    return {rgb.r, rgb.g, rgb.b};
}

int channelDistance(Colour a, Rgb b)
{
    return std::abs(a[0] - b.r) + std::abs(a[1] - b.g) + std::abs(a[2] - b.b);
}

// Pixels of a text colour in a region: nearer to the text colour than to the background, and
// near it (the glyphs' edges are blended with the background).
int textPixels(const Screenshot& shot, const gui::Rect& region, Rgb text, Rgb background)
{
    int count = 0;
    for (int y = region.top; y < region.bottom; ++y)
        for (int x = region.left; x < region.right; ++x) {
            const Colour p = shot.at(x, y);
            if (channelDistance(p, text) < 90 && channelDistance(p, text) < channelDistance(p, background))
                ++count;
        }
    return count;
}

int pixelsNot(const Screenshot& shot, const gui::Rect& region, Rgb expected)
{
    int count = 0;
    for (int y = region.top; y < region.bottom; ++y)
        for (int x = region.left; x < region.right; ++x)
            count += shot.at(x, y) == colour(expected) ? 0 : 1;
    return count;
}

uint32_t crc32(const std::string& bytes)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xffffffffu;
    for (const unsigned char b : bytes)
        c = table[(c ^ b) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

void appendBigEndian(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xff);
}

void appendChunk(std::string& png, const char* type, const std::string& data)
{
    appendBigEndian(png, static_cast<uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    png += body;
    appendBigEndian(png, crc32(body));
}

// An RGB PNG with stored (uncompressed) deflate blocks: no image library needed.
void writePng(const Screenshot& shot, const fs::path& path)
{
    std::string raw;
    const size_t rowBytes = static_cast<size_t>(shot.width) * 3;
    for (int y = 0; y < shot.height; ++y) {
        raw += '\0';
        raw.append(reinterpret_cast<const char*>(shot.rgb.data()) + static_cast<size_t>(y) * rowBytes, rowBytes);
    }
    std::string zlib = "\x78\x01";
    uint32_t a = 1, b = 0;
    for (const unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    for (size_t at = 0; at < raw.size() || at == 0;) {
        const size_t size = std::min<size_t>(65535, raw.size() - at);
        const bool last = at + size >= raw.size();
        zlib += static_cast<char>(last ? 1 : 0);
        zlib += static_cast<char>(size & 0xff);
        zlib += static_cast<char>(size >> 8);
        zlib += static_cast<char>(~size & 0xff);
        zlib += static_cast<char>((~size >> 8) & 0xff);
        zlib += raw.substr(at, size);
        at += size;
        if (last)
            break;
    }
    appendBigEndian(zlib, (b << 16) | a);
    std::string header;
    appendBigEndian(header, static_cast<uint32_t>(shot.width));
    appendBigEndian(header, static_cast<uint32_t>(shot.height));
    header += std::string("\x08\x02\x00\x00\x00", 5);
    std::string png = "\x89PNG\r\n\x1a\n";
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", zlib);
    appendChunk(png, "IEND", "");
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << png;
}

// Lets FLTK map and draw the window.
void settle()
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < end) {
        Fl::wait(0.05);
        Fl::flush();
    }
}

class LayoutScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetProgramState();
        ::setenv("DISPLAY", display.name().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
        gf_locateDataFolder();
        fs::create_directories(dataFolder);
        gf_openLog();
    }

    void TearDown() override
    {
        mainWindow.hwnd = nullptr;
        gui::setMainControlWindow(nullptr);
        forgetWindowControls();
        gf_closeLog();
    }

    const fs::path artifact = buildFolder() / "artifacts" / "window.png";
    const VirtualDisplay& display = processDisplay();
    TempDir dir;
};

TEST_F(LayoutScreenshotTest, AFreshWindowMatchesTheLayout)
{
    ASSERT_TRUE(gui::openDisplay());
    gui::FltkWindow window;
    ASSERT_TRUE(initInstance(window, "Apronix_P3D"));
    settle();
    const std::vector<WindowInfo> windows = windowsTitled(display.name(), "Apronix_P3D");
    ASSERT_EQ(windows.size(), 1u);
    const std::optional<Screenshot> taken = takeScreenshot(display.name(), windows[0].id, dir / "window.ppm");
    ASSERT_TRUE(taken);
    const Screenshot& shot = *taken;
    ASSERT_EQ(shot.width, clientWidth);
    ASSERT_EQ(shot.height, clientHeight);

    // Bands, away from texts and controls.
    EXPECT_EQ(shot.at(860, 3), colour(colourBlack));
    EXPECT_EQ(shot.at(860, 50), colour(colourBlack));
    EXPECT_EQ(shot.at(870, 160), colour(colourPanel));
    EXPECT_EQ(shot.at(700, 360), colour(colourPanel));
    EXPECT_EQ(shot.at(860, 420), colour(colourBlack));
    EXPECT_EQ(pixelsNot(shot, {0, 450, 880, 476}, colourGreen), 0) << "an empty green status field";
    EXPECT_EQ(pixelsNot(shot, {0, 393, 880, 448}, colourBlack), 0) << "an empty parking band";

    // White band borders; the status field is painted over its own border.
    for (const int y : {28, 113, 392})
        for (const int x : {1, 300, 860})
            EXPECT_EQ(shot.at(x, y), colour(colourWhite)) << x << ", " << y;
    EXPECT_EQ(shot.at(860, 449), colour(colourGreen));

    // Black separators: full width, to the vertical line, and the vertical lines.
    for (const int y : {140, 308}) {
        EXPECT_EQ(shot.at(600, y), colour(colourBlack)) << y;
        EXPECT_EQ(shot.at(860, y), colour(colourBlack)) << y;
    }
    for (const int y : {168, 196, 224, 252, 280}) {
        EXPECT_EQ(shot.at(600, y), colour(colourBlack)) << y;
        EXPECT_EQ(shot.at(700, y), colour(colourPanel)) << y;
        EXPECT_EQ(shot.at(641, y - 5), colour(colourPanel)) << y;
        EXPECT_EQ(shot.at(642, y - 5), colour(colourBlack)) << y;
    }
    EXPECT_EQ(shot.at(642, 330), colour(colourPanel));
    EXPECT_EQ(shot.at(425, 40), colour(colourBlack));

    // No simulator, no feed: both indicator boxes red.
    EXPECT_EQ(shot.at(400, 40), colour(colourRed));
    EXPECT_EQ(shot.at(450, 40), colour(colourRed));

    struct TextPlace {
        const char* text;
        gui::Rect box;
        Rgb colour;
        Rgb background;
    };
    const std::vector<TextPlace> texts{
        {"Version 10.7.1", {3, 7, 110, 24}, colourGreen, colourBlack},
        {"Apronix_P3D", {390, 7, 480, 24}, colourGreen, colourBlack},
        {"Sim", {398, 63, 424, 80}, colourBlack, colourRed},
        {"RT", {430, 63, 452, 80}, colourBlack, colourRed},
        {"# liveries: ...", {5, 91, 120, 108}, colourRed, colourBlack},
        {"# ORBX: ...", {141, 91, 240, 108}, colourYellow, colourBlack},
        {"# thirdp: ...", {278, 91, 380, 108}, colourYellow, colourBlack},
        {"Install path:", {5, 119, 100, 136}, colourBlack, colourPanel},
        {"Scan for liveries", {25, 147, 200, 164}, colourYellow, colourPanel},
        {"STUB", {450, 147, 520, 164}, colourBlack, colourPanel},
        {"Max aircraft matching depth", {5, 203, 210, 220}, colourBlack, colourPanel},
        {"max live:", {536, 315, 600, 332}, colourGrey, colourPanel},
        {"Max fit:", {506, 371, 565, 388}, colourBlack, colourPanel},
    };
    for (const TextPlace& t : texts)
        EXPECT_GT(textPixels(shot, t.box, t.colour, t.background), 8) << t.text;
    // Nothing is drawn where the reader words and counters of a running feed would stand.
    EXPECT_EQ(pixelsNot(shot, {458, 31, 640, 111}, colourBlack), 0);

    // Controls: a check box white inside, a disabled edit box on the panel's blue.
    EXPECT_EQ(shot.at(329, 155), colour(colourWhite));
    EXPECT_EQ(shot.at(228, 211), colour(colourPanel)) << "MATCHING_DEPTH box";
    EXPECT_EQ(shot.at(600, 127), colour(colourPanel)) << "install path box";
    EXPECT_NE(shot.at(111, 127), colour(colourPanel)) << "install path box border";

    if (!HasFailure())
        writePng(shot, artifact);
}

// Every text of the window ends before the next thing to its right on its row: another text, a
// control, or the vertical line of the options panel.
TEST_F(LayoutScreenshotTest, EveryTextFitsItsColumnInTheWindowFont)
{
    ASSERT_TRUE(gui::openDisplay());
    gui::FltkWindow window;
    ASSERT_TRUE(initInstance(window, "Apronix_P3D"));
    settle();
    // Long values where the window shows counters.
    mainWindow.liveryCount = 123456;
    mainWindow.orbxFileCount = 1234;
    gui::RecordingCanvas canvas;
    mainWindow.paint(canvas);

    struct Obstacle {
        int32_t left;
        int32_t top;
        int32_t bottom;
    };
    std::vector<Obstacle> obstacles;
    for (const gui::DrawOp& op : canvas.ops())
        if (op.kind == gui::DrawOp::Kind::Text)
            obstacles.push_back({op.from.x, op.from.y, op.from.y + 16});
    for (uint16_t id = 32768; id < 32900; ++id)
        if (const auto state = window.control(id))
            obstacles.push_back({state->box.x, state->box.y, state->box.y + state->box.height});
    obstacles.push_back({642, 140, 308});
    obstacles.push_back({397, 30, 112}); // the Sim box

    for (const gui::DrawOp& op : canvas.ops()) {
        if (op.kind != gui::DrawOp::Kind::Text)
            continue;
        const int32_t right = op.from.x + gui::paintTextWidth(op.text);
        EXPECT_LE(right, clientWidth) << op.text;
        for (const Obstacle& o : obstacles) {
            const bool sameRow = o.top < op.from.y + 14 && o.bottom > op.from.y + 2;
            if (sameRow && o.left > op.from.x) {
                EXPECT_LE(right, o.left) << '"' << op.text << "\" at " << op.from.x << ", " << op.from.y;
            }
        }
    }
}

} // namespace
} // namespace apx::test

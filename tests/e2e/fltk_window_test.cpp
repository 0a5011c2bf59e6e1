// The FLTK back end on a virtual display: what other threads post reaches the window thread.
#include "platform/gui/fltk_window.h"
#include "tests/e2e/xvfb.h"

#include <FL/Fl.H>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <thread>
#include <vector>
// Last: Xlib's macros must not reach the headers above.
#include <FL/x.H>

namespace apx::test {
namespace {

using namespace std::chrono_literals;
using ::testing::StartsWith;

TEST(FltkWindow, TenThousandPostsFromFourThreadsArriveInOrderPerThread)
{
    constexpr int threads = 4;
    constexpr int postsPerThread = 2500;
    constexpr uint32_t testMessage = gui::WM_APP + 100;
    ::setenv("DISPLAY", processDisplay().name().c_str(), 1);
    ASSERT_TRUE(gui::openDisplay());

    gui::FltkWindow window;
    std::array<std::vector<int64_t>, threads> received;
    int total = 0;
    ASSERT_TRUE(window.create("Apronix_P3D", {400, 20}, 880, 476, [&](const gui::Event& e) {
        if (e.kind != gui::EventKind::Message)
            return;
        received.at(e.wParam).push_back(e.lParam);
        if (++total == threads * postsPerThread)
            e.window.quit(3);
    }));
    window.show();
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t)
        posters.emplace_back([&window, t] {
            for (int i = 0; i < postsPerThread; ++i)
                window.post(testMessage, static_cast<uint64_t>(t), i);
        });
    EXPECT_EQ(window.run(), 3);
    for (auto& poster : posters)
        poster.join();
    for (const auto& list : received) {
        ASSERT_EQ(list.size(), static_cast<size_t>(postsPerThread));
        for (int i = 0; i < postsPerThread; ++i)
            ASSERT_EQ(list[i], i);
    }
}

// Another client destroys the window; the window thread learns it from the notice, or from the
// error of a request made on the window before the notice was read.
TEST(FltkWindow, ADestroyedWindowClosesWithItsReasonAndTheLoopGoesOnUntilQuit)
{
    struct Case {
        bool requestBeforeTheNotice;
        std::string reasonStart;
    };
    ::setenv("DISPLAY", processDisplay().name().c_str(), 1);
    ASSERT_TRUE(gui::openDisplay());
    for (const Case& c : {Case{false, "The window was destroyed"},
                          Case{true, "The window was destroyed: X error BadWindow"}}) {
        SCOPED_TRACE(c.reasonStart);
        gui::FltkWindow window;
        std::atomic<bool> closed{false};
        std::string reason;
        ASSERT_TRUE(window.create("Apronix_P3D", {100, 100}, 300, 200, [&](const gui::Event& e) {
            if (e.kind == gui::EventKind::Create)
                e.window.createCheckBox(7, {5, 5, 12, 12});
            if (e.kind != gui::EventKind::Close)
                return;
            reason = e.reason;
            // What the program does on its way out must not reach the destroyed window.
            e.window.setChecked(7, true);
            e.window.invalidate({0, 0, 300, 200});
            e.window.quit(4);
            closed = true;
        }));
        window.show();
        // Shown and idle: FLTK has made every request of its own on the window.
        for (int i = 0; i < 10; ++i)
            Fl::wait(0.02);
        XSync(fl_display, False);
        destroyWindow(processDisplay().name(), fmt::format("0x{:x}", window.xid()));
        if (c.requestBeforeTheNotice) {
            XWindowAttributes attributes;
            XGetWindowAttributes(fl_display, window.xid(), &attributes);
        }
        std::thread guard([&] {
            for (int wait = 0; wait < 500 && !closed; ++wait)
                std::this_thread::sleep_for(20ms);
            if (!closed)
                window.quit(-1);
        });
        EXPECT_EQ(window.run(), 4);
        guard.join();
        EXPECT_THAT(reason, StartsWith(c.reasonStart));
        EXPECT_FALSE(window.framePosition());
        EXPECT_TRUE(window.isChecked(7));
    }
}

} // namespace
} // namespace apx::test

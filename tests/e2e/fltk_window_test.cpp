// The FLTK back end on a virtual display: what other threads post reaches the window thread.
#include "platform/gui/fltk_window.h"
#include "tests/e2e/xvfb.h"

#include <array>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace apx::test {
namespace {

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

} // namespace
} // namespace apx::test

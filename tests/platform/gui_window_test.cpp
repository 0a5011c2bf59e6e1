/*
 * Drives HeadlessWindow without a screen and checks its rules for controls, events and threads.
 * The thread that creates the window acts on it at once, while calls from other threads queue work
 * until pump or run is called on the window thread. Posted messages and close requests queue on
 * either side. Control state is the exception: it can be read back from the model before the queue
 * is worked off. Events reach the handler given to create, which most tests replace with a
 * Recorder.
 */
#include "platform/gui/headless_window.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <thread>
#include <vector>

namespace apx::gui {
namespace {

// WM_APP starts the range Windows leaves to applications, so this can't clash with a system
// message.
constexpr uint32_t testMessage = WM_APP + 100;

// Keeps every event after the Create event.
struct Recorder {
    std::vector<Event> events;
    WindowProc proc()
    {
        // The handler holds a pointer to this Recorder, so the Recorder must stay in place while
        // events can still arrive.
        return [this](const Event& e) {
            if (e.kind != EventKind::Create)
                events.push_back(e);
        };
    }
};

TEST(GuiWindow, CreateDeliversTheCreateEventAndKeepsTheWindowsShape)
{
    HeadlessWindow window;
    Recorder recorder;
    // Records every event, Create included, and adds the check box from inside the handler. The
    // control therefore exists by the time create returns.
    ASSERT_TRUE(window.create("Apronix_P3D", {400, 20}, 880, 476, [&](const Event& e) {
        recorder.events.push_back(e);
        if (e.kind == EventKind::Create)
            e.window.createCheckBox(7, {5, 149, 12, 12});
    }));
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].kind, EventKind::Create);
    EXPECT_EQ(window.title(), "Apronix_P3D");
    EXPECT_EQ(window.framePosition(), (Point{400, 20}));
    EXPECT_EQ(window.clientSize(), (Point{880, 476}));
    // A check box starts enabled and unchecked, while the edits and buttons of the next test start
    // disabled.
    EXPECT_FALSE(window.isChecked(7));
    EXPECT_TRUE(window.isEnabled(7));
    ASSERT_NE(window.child(7), nullptr);
    window.child(7)->setChecked(true);
    EXPECT_TRUE(window.isChecked(7));
    EXPECT_EQ(window.child(8), nullptr);
}

TEST(GuiWindow, ControlsStartAsTheirKindSaysAndDisabledOnesIgnoreTheUser)
{
    HeadlessWindow window;
    Recorder recorder;
    window.create("t", {}, 880, 476, recorder.proc());
    int entered = 0;
    window.createEdit(1, {111, 119, 1200, 16}, [&] { ++entered; });
    window.createButton(2, {323, 257, 70, 20}, u"Unblock");
    EXPECT_FALSE(window.isEnabled(1));
    EXPECT_FALSE(window.isEnabled(2));
    EXPECT_EQ(window.control(2)->text, "Unblock");

    // Simulated input has to respect the disabled state: no event, no callback and no change to
    // the text.
    window.click(2);
    window.typeEnter(1, "abc");
    EXPECT_EQ(recorder.events.size(), 0u);
    EXPECT_EQ(entered, 0);
    EXPECT_EQ(window.text(1), "");

    window.child(1)->enable(true);
    window.child(2)->enable(true);
    window.click(2);
    window.typeEnter(1, "abc");
    // Only the button produces an event. Enter in the edit goes to the callback given to
    // createEdit, so entered rises while the list stays at one.
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].kind, EventKind::Command);
    EXPECT_EQ(recorder.events[0].controlId, 2);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(window.child(1)->text(), u"abc");
}

TEST(GuiWindow, OtherThreadsWaitForThePumpWhileTheWindowThreadActsAtOnce)
{
    HeadlessWindow window;
    Recorder recorder;
    window.create("t", {}, 880, 476, recorder.proc());
    window.createCheckBox(5, {5, 149, 12, 12});

    window.invalidate({0, 448, 880, 476});
    // Taking the areas also empties the list, so the later checks see only what the other thread
    // adds.
    EXPECT_EQ(window.takeInvalidated().size(), 1u);

    // Joined at once, so all four calls have returned before the checks, yet nothing has pumped
    // the queue.
    std::thread([&] {
        window.setChecked(5, true);
        window.invalidate({0, 28, 880, 112});
        window.post(testMessage, 1, 2);
        window.setTopmost(true);
    }).join();
    // The model answers at once; the window itself changes when the window thread runs.
    EXPECT_TRUE(window.isChecked(5));
    EXPECT_TRUE(window.takeInvalidated().empty());
    EXPECT_FALSE(window.topmost());
    EXPECT_TRUE(recorder.events.empty());

    // One queued item for each of the four calls, the check mark included, although its model
    // value was visible earlier.
    EXPECT_EQ(window.pump(), 4u);
    EXPECT_EQ(window.takeInvalidated(), (std::vector<Rect>{{0, 28, 880, 112}}));
    EXPECT_TRUE(window.topmost());
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].kind, EventKind::Message);
    EXPECT_EQ(recorder.events[0].message, testMessage);
    EXPECT_EQ(recorder.events[0].wParam, 1u);
    EXPECT_EQ(recorder.events[0].lParam, 2);
}

TEST(GuiWindow, PostedMessagesQueueEvenOnTheWindowThread)
{
    HeadlessWindow window;
    Recorder recorder;
    window.create("t", {}, 880, 476, recorder.proc());
    // Unlike invalidate, post never calls the handler directly, so a handler may post without
    // being entered again. The close request keeps its place behind the message.
    window.post(testMessage);
    window.requestClose();
    EXPECT_TRUE(recorder.events.empty());
    window.pump();
    ASSERT_EQ(recorder.events.size(), 2u);
    EXPECT_EQ(recorder.events[0].kind, EventKind::Message);
    EXPECT_EQ(recorder.events[1].kind, EventKind::Close);
}

TEST(GuiWindow, AThrowingHandlerGoesToTheReporterAndTheLoopGoesOn)
{
    HeadlessWindow window;
    std::vector<std::string> reported;
    int handled = 0;
    window.setExceptionReporter([&] {
        try {
            // Rethrows the exception being handled to learn its type; this works only because the
            // reporter is called while the exception is still active.
            throw;
        } catch (const std::exception& e) {
            reported.push_back(e.what());
        }
    });
    window.create("t", {}, 880, 476, [&](const Event& e) {
        if (e.kind != EventKind::Message)
            return;
        ++handled;
        // Message 1 throws, 2 only counts and 3 quits. A count of 3 and the exit code 7 show that
        // the loop survived the first.
        if (e.wParam == 1)
            throw std::runtime_error("handler failed");
        if (e.wParam == 3)
            e.window.quit(7);
    });
    // All three messages are queued before run starts, so their order is fixed.
    std::thread([&] {
        for (uint64_t i = 1; i <= 3; ++i)
            window.post(testMessage, i);
    }).join();
    EXPECT_EQ(window.run(), 7);
    EXPECT_EQ(handled, 3);
    EXPECT_EQ(reported, (std::vector<std::string>{"handler failed"}));
}

TEST(GuiWindow, TenThousandPostsFromFourThreadsArriveInOrderPerThread)
{
    constexpr int threads = 4;
    constexpr int postsPerThread = 2500;
    HeadlessWindow window;
    // One list per posting thread, chosen by wParam. The handler fills them on the window thread
    // alone, so they need no lock.
    std::array<std::vector<int64_t>, threads> received;
    int total = 0;
    window.create("t", {}, 880, 476, [&](const Event& e) {
        if (e.kind != EventKind::Message)
            return;
        received.at(e.wParam).push_back(e.lParam);
        // The last of the 4 * 2500 = 10000 messages ends the loop; a lost message would leave run
        // waiting.
        if (++total == threads * postsPerThread)
            e.window.quit(0);
    });
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t)
        posters.emplace_back([&window, t] {
            for (int i = 0; i < postsPerThread; ++i)
                window.post(testMessage, static_cast<uint64_t>(t), i);
        });
    // Runs while the posters are still at work, so posting and delivery overlap.
    EXPECT_EQ(window.run(), 0);
    for (auto& poster : posters)
        poster.join();
    for (const auto& list : received) {
        ASSERT_EQ(list.size(), static_cast<size_t>(postsPerThread));
        // Messages from different threads may mix, but those of one thread must come as 0, 1, 2
        // and so on.
        for (int i = 0; i < postsPerThread; ++i)
            ASSERT_EQ(list[i], i);
    }
}

TEST(GuiWindow, ChangesFromSeveralThreadsEndInTheStateSetLast)
{
    HeadlessWindow window;
    Recorder recorder;
    window.create("t", {}, 880, 476, recorder.proc());
    window.createEdit(3, {217, 259, 100, 16}, [] {});
    // Each thread changes its own property, so the final values are certain however the two
    // interleave.
    std::thread a([&] {
        for (int i = 0; i < 1000; ++i)
            window.setText(3, "a" + std::to_string(i));
    });
    std::thread b([&] {
        for (int i = 0; i < 1000; ++i)
            window.setEnabled(3, i % 2 == 0);
    });
    a.join();
    b.join();
    // Working off the queued changes must not bring back an older value. The last round has i =
    // 999, which is odd, so the edit ends disabled with the text "a999".
    window.pump();
    EXPECT_EQ(window.text(3), "a999");
    EXPECT_FALSE(window.isEnabled(3));
}

} // namespace
} // namespace apx::gui

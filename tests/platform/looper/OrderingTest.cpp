#include <gtest/gtest.h>

#include <thread>

#include "LooperFixtures.h"
#include "support/Watchdog.h"
#include "platform/looper/Looper.h"

namespace pdv {
namespace {

using test::Recorder;
using test::Seen;

constexpr MessageId kFirst = WM_USER + 1;
constexpr MessageId kSecond = WM_USER + 2;
constexpr MessageId kDone = WM_USER + 99;

TEST(Ordering, WindowAndThreadMessagesShareOneFifoQueue) {
    test::Watchdog watchdog;
    Looper looper;
    std::vector<Seen> all;  // both windows and the thread handler write here, in dispatch order
    bool done = false;
    auto note = [&](Message& m) {
        all.push_back({m.hwnd, m.msg, m.wparam});
        if (m.msg == kDone) done = true;
    };
    Recorder a(note), b(note);
    looper.SetThreadHandler(note);

    std::vector<Seen> expected;
    for (WParam i = 0; i < 50; ++i) {
        // Windows, the thread and message numbers all mixed: only posting order counts.
        const Hwnd target = i % 3 == 0 ? a.hwnd() : i % 3 == 1 ? b.hwnd() : 0;
        const MessageId msg = i % 2 ? kFirst : kSecond;
        const bool posted = target ? Looper::Post(target, msg, i) : looper.PostThread(msg, i);
        ASSERT_TRUE(posted);
        expected.push_back({target, msg, i});
    }
    looper.PostThread(kDone);
    expected.push_back({0, kDone, 0});

    EXPECT_EQ(looper.RunUntil([&] { return done; }), std::nullopt);
    EXPECT_EQ(all, expected);
}

TEST(Ordering, PostsMadeWhileDispatchingComeAfterWhatWasQueued) {
    test::Watchdog watchdog;
    Looper looper;
    Recorder w([&](Message& m) {
        // The first message posts a follow-up; the ones already queued must not be overtaken.
        if (m.msg == kFirst && m.wparam == 0) Looper::Post(m.hwnd, kSecond, 100);
    });
    for (WParam i = 0; i < 3; ++i) Looper::Post(w.hwnd(), kFirst, i);
    looper.RunUntil([&] { return w.seen.size() == 4; });

    const std::vector<Seen> expected = {{w.hwnd(), kFirst, 0},
                                        {w.hwnd(), kFirst, 1},
                                        {w.hwnd(), kFirst, 2},
                                        {w.hwnd(), kSecond, 100}};
    EXPECT_EQ(w.seen, expected);
}

TEST(Ordering, NestedLoopGoesOnWithTheMessagesAlreadyQueued) {
    test::Watchdog watchdog;
    Looper looper;
    std::vector<WParam> order;
    bool modalDone = false;
    Recorder w([&](Message& m) {
        order.push_back(m.wparam);
        if (m.wparam == 1) {
            // A modal window opens: it must see 2 and 3 (queued before it opened) and then its
            // own message 10, in that order, and nothing may be held back until it closes.
            Looper::Post(m.hwnd, kSecond, 10);
            looper.RunUntil([&] { return modalDone; });
            order.push_back(1000);
        }
        if (m.wparam == 10) modalDone = true;
    });
    for (WParam i = 1; i <= 3; ++i) Looper::Post(w.hwnd(), kFirst, i);
    Looper::Post(w.hwnd(), kFirst, 4);
    looper.RunUntil([&] { return order.size() == 6; });

    EXPECT_EQ(order, (std::vector<WParam>{1, 2, 3, 4, 10, 1000}));
}

TEST(Ordering, EachPosterThreadKeepsItsOrder) {
    test::Watchdog watchdog;
    Looper looper;
    constexpr int kThreads = 3;
    constexpr WParam kEach = 2000;
    std::vector<WParam> next(kThreads, 0);
    bool ordered = true;
    std::size_t total = 0;
    Recorder w([&](Message& m) {
        const auto poster = static_cast<std::size_t>(m.lparam);
        ordered = ordered && m.wparam == next[poster];
        next[poster] = m.wparam + 1;
        ++total;
    });
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([hwnd = w.hwnd(), t] {
            for (WParam i = 0; i < kEach; ++i) Looper::Post(hwnd, kFirst, i, t);
        });
    }
    looper.RunUntil([&] { return total == kThreads * kEach; });
    for (auto& p : posters) p.join();

    EXPECT_TRUE(ordered);
    EXPECT_EQ(next, std::vector<WParam>(kThreads, kEach));
}

TEST(Ordering, HandlesAreNeverReused) {
    test::Watchdog watchdog;
    Looper looper;
    Hwnd old = 0;
    {
        Recorder gone;
        old = gone.hwnd();
        ASSERT_NE(old, 0u);
        ASSERT_TRUE(Looper::Post(old, kFirst));  // queued while the window still exists
    }
    Recorder fresh;
    EXPECT_NE(fresh.hwnd(), old);
    EXPECT_FALSE(WindowRegistry::IsWindow(old));
    EXPECT_FALSE(Looper::Post(old, kFirst));

    Looper::Post(fresh.hwnd(), kDone);
    looper.RunUntil([&] { return fresh.Count(kDone) == 1; });
    // The message queued for the old window was dropped, not handed to the new one.
    EXPECT_EQ(fresh.seen, (std::vector<Seen>{{fresh.hwnd(), kDone, 0}}));
}

TEST(Ordering, WindowNeedsALooperOnItsThread) {
    test::Recorder orphan;  // no looper on this thread
    EXPECT_EQ(orphan.hwnd(), 0u);
    EXPECT_FALSE(Looper::Post(orphan.hwnd(), kFirst));
    EXPECT_EQ(Looper::Current(), nullptr);
}

}  // namespace
}  // namespace pdv

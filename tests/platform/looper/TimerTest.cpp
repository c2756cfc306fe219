#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "LooperFixtures.h"
#include "support/Watchdog.h"
#include "platform/looper/Event.h"
#include "platform/looper/Looper.h"

namespace pdv {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::Recorder;
using test::Seen;

constexpr MessageId kStep = WM_USER + 1;
constexpr MessageId kMark = WM_USER + 2;

TEST(Timer, RepeatsToItsOwnWindowWithItsId) {
    test::Watchdog watchdog;
    Looper looper;
    Recorder other;
    std::vector<Clock::time_point> ticks;
    Recorder w([&](Message& m) {
        if (m.msg == WM_TIMER) ticks.push_back(Clock::now());
    });
    const auto set = Clock::now();
    ASSERT_TRUE(looper.SetTimer(w.hwnd(), 7, 10ms));
    looper.RunUntil([&] { return ticks.size() == 4; });

    for (const auto& s : w.seen) EXPECT_EQ(s, (Seen{w.hwnd(), WM_TIMER, 7}));
    EXPECT_TRUE(other.seen.empty());
    // Never early: tick n comes at least n intervals after the timer was set.
    for (std::size_t n = 0; n < ticks.size(); ++n) EXPECT_GE(ticks[n] - set, (n + 1) * 10ms);
}

TEST(Timer, TwoTimersOfOneWindowKeepTheirIds) {
    test::Watchdog watchdog;
    Looper looper;
    Recorder w;
    looper.SetTimer(w.hwnd(), 2, 10ms);
    looper.SetTimer(w.hwnd(), 3, 25ms);
    auto ticksOf = [&](WParam id) {
        std::size_t n = 0;
        for (const auto& s : w.seen) n += s.wparam == id;
        return n;
    };
    looper.RunUntil([&] { return ticksOf(2) >= 2 && ticksOf(3) >= 2; });
    for (const auto& s : w.seen) {
        EXPECT_EQ(s.msg, WM_TIMER);
        EXPECT_TRUE(s.wparam == 2 || s.wparam == 3) << s.wparam;
    }
}

TEST(Timer, TicksDueInOneRoundComeInOrderOfTheirDueTimes) {
    test::Watchdog watchdog;
    Looper looper;
    Recorder w([&](Message& m) {
        if (m.msg != kStep) return;
        looper.SetTimer(m.hwnd, 1, 30ms);  // set first, due last
        looper.SetTimer(m.hwnd, 2, 10ms);
        std::this_thread::sleep_for(40ms);  // both are due when the next round is taken
    });
    Looper::Post(w.hwnd(), kStep);
    looper.RunUntil([&] { return w.Count(WM_TIMER) == 2; });

    ASSERT_EQ(w.seen.size(), 3u);
    EXPECT_EQ(w.seen[1], (Seen{w.hwnd(), WM_TIMER, 2}));
    EXPECT_EQ(w.seen[2], (Seen{w.hwnd(), WM_TIMER, 1}));
}

TEST(Timer, NoTickAfterKillEvenWhenOneIsAlreadyQueued) {
    test::Watchdog watchdog;
    Looper looper;
    Recorder w([&](Message& m) {
        if (m.msg == kStep && m.wparam == 0) {
            looper.SetTimer(m.hwnd, 1, 10ms);
            std::this_thread::sleep_for(20ms);  // the timer is due when the next round is taken
            Looper::Post(m.hwnd, kStep, 1);
        } else if (m.msg == kStep && m.wparam == 1) {
            // The next round holds this message and then the tick: killing drops the tick.
            EXPECT_TRUE(looper.KillTimer(m.hwnd, 1));
            Looper::Post(m.hwnd, kStep, 2);
        }
    });
    Looper::Post(w.hwnd(), kStep, 0);
    looper.RunUntil([&] { return w.Count(kStep) == 3; });
    // Long enough for several ticks, had the timer survived.
    const auto until = Clock::now() + 40ms;
    looper.SetTimer(w.hwnd(), 99, 10ms);  // keeps the loop turning meanwhile
    looper.RunUntil([&] { return Clock::now() >= until; });

    for (const auto& s : w.seen) EXPECT_FALSE(s.msg == WM_TIMER && s.wparam == 1);
    EXPECT_FALSE(looper.KillTimer(w.hwnd(), 1));  // already gone
}

TEST(Timer, DestroyingTheWindowCancelsItsTimers) {
    test::Watchdog watchdog;
    Looper looper;
    std::unique_ptr<Recorder> doomed;
    Recorder witness([&](Message& m) {
        // Dispatched in the same round as the doomed window's ticks, just before them.
        if (m.msg == kMark) doomed.reset();
    });
    doomed = std::make_unique<Recorder>([&](Message& m) {
        if (m.msg != kStep) return;
        std::this_thread::sleep_for(20ms);  // both timers fall due
        Looper::Post(witness.hwnd(), kMark);
    });
    const Hwnd gone = doomed->hwnd();
    looper.SetTimer(gone, 1, 10ms);
    looper.SetTimer(gone, 2, 10ms);
    Looper::Post(gone, kStep);
    looper.RunUntil([&] { return witness.Count(kMark) == 1; });
    // A tick handed to the freed window would show up under the address sanitizer; the
    // witness's own timer proves the loop went on well past the doomed ones.
    looper.SetTimer(witness.hwnd(), 1, 10ms);
    looper.RunUntil([&] { return witness.Count(WM_TIMER) == 3; });

    EXPECT_FALSE(looper.KillTimer(gone, 1));
    EXPECT_FALSE(looper.KillTimer(gone, 2));
    EXPECT_FALSE(looper.SetTimer(gone, 1, 10ms));
}

TEST(Timer, TickComesAfterTheMessagesOfItsRoundAndBeforeLaterPosts) {
    test::Watchdog watchdog;
    Looper looper;
    Recorder w([&](Message& m) {
        if (m.msg == kStep && m.wparam == 0) {
            looper.SetTimer(m.hwnd, 5, 10ms);
            std::this_thread::sleep_for(20ms);
            Looper::Post(m.hwnd, kStep, 1);  // queued before the tick is taken
        } else if (m.msg == kStep && m.wparam == 1) {
            Looper::Post(m.hwnd, kMark, 2);  // posted while the tick waits in the round
        } else if (m.msg == WM_TIMER) {
            looper.KillTimer(m.hwnd, 5);
        }
    });
    Looper::Post(w.hwnd(), kStep, 0);
    looper.RunUntil([&] { return w.Count(kMark) == 1; });

    const std::vector<Seen> expected = {
        {w.hwnd(), kStep, 0}, {w.hwnd(), kStep, 1}, {w.hwnd(), WM_TIMER, 5}, {w.hwnd(), kMark, 2}};
    EXPECT_EQ(w.seen, expected);
}

TEST(Timer, ALateLoopGetsOneTickNotABurst) {
    test::Watchdog watchdog;
    Looper looper;
    std::vector<Clock::time_point> ticks;
    Recorder w([&](Message& m) {
        if (m.msg != WM_TIMER) return;
        if (ticks.empty()) std::this_thread::sleep_for(100ms);  // ten intervals missed
        ticks.push_back(Clock::now());
    });
    looper.SetTimer(w.hwnd(), 1, 10ms);
    looper.RunUntil([&] { return ticks.size() == 4; });

    // One catch-up tick at once, then the period starts afresh: ticks 3 and 4 keep their pace
    // instead of rushing through the ten missed ones.
    EXPECT_GE(ticks[3] - ticks[1], 20ms);
}

TEST(Timer, SettingAgainRestartsWithTheNewInterval) {
    test::Watchdog watchdog;
    Looper looper;
    Clock::time_point reset{};
    Clock::time_point tick{};
    Recorder w([&](Message& m) {
        if (m.msg == kStep) {
            std::this_thread::sleep_for(20ms);  // the 10 ms setting is due now...
            reset = Clock::now();
            looper.SetTimer(m.hwnd, 1, 60ms);  // ...but is replaced before its tick goes out
        } else if (m.msg == WM_TIMER) {
            tick = Clock::now();
        }
    });
    looper.SetTimer(w.hwnd(), 1, 10ms);
    Looper::Post(w.hwnd(), kStep);
    looper.RunUntil([&] { return w.Count(WM_TIMER) == 1; });

    EXPECT_GE(tick - reset, 60ms);
}

struct IntervalCase {
    std::chrono::milliseconds asked;
    std::chrono::milliseconds atLeast;
};

class TimerInterval : public testing::TestWithParam<IntervalCase> {};

TEST_P(TimerInterval, FirstTickNeverBeforeTheEffectiveInterval) {
    test::Watchdog watchdog;
    Looper looper;
    Recorder w;
    const auto set = Clock::now();
    Clock::time_point first{};
    ASSERT_TRUE(looper.SetTimer(w.hwnd(), 1, GetParam().asked));
    looper.RunUntil([&] {
        if (w.seen.empty()) return false;
        first = Clock::now();
        return true;
    });
    EXPECT_GE(first - set, GetParam().atLeast);
}

// Zero and negative intervals are raised to the 10 ms minimum instead of spinning the loop.
INSTANTIATE_TEST_SUITE_P(Intervals, TimerInterval,
                         testing::Values(IntervalCase{0ms, 10ms}, IntervalCase{-5ms, 10ms},
                                         IntervalCase{1ms, 10ms}, IntervalCase{30ms, 30ms}));

TEST(Timer, HugeIntervalIsHeldToTheLongestPeriodNotOverflowed) {
    test::Watchdog watchdog;
    Looper looper;
    Recorder w([&](Message& m) {
        if (m.msg == kStep && m.wparam < 5) Looper::Post(m.hwnd, kStep, m.wparam + 1);
    });
    ASSERT_TRUE(looper.SetTimer(w.hwnd(), 1, std::chrono::milliseconds::max()));
    ASSERT_TRUE(looper.SetTimer(w.hwnd(), 2, std::chrono::hours(24 * 365)));
    Looper::Post(w.hwnd(), kStep, 0);
    looper.RunUntil([&] { return w.Count(kStep) == 6; });
    // A wrapped due time would lie in the past and tick at once.
    EXPECT_EQ(w.Count(WM_TIMER), 0u);
    EXPECT_TRUE(looper.KillTimer(w.hwnd(), 1));
}

TEST(Timer, OnlyForWindowsOfThisLoop) {
    test::Watchdog watchdog;
    Looper looper;
    Hwnd foreign = 0;
    Event made, checked;
    std::thread other([&] {
        Looper theirs;
        Recorder window;
        foreign = window.hwnd();
        made.Set();
        checked.Wait();  // the window lives until the first thread has tried
    });
    made.Wait();
    EXPECT_TRUE(WindowRegistry::IsWindow(foreign));
    EXPECT_FALSE(looper.SetTimer(foreign, 1, 10ms));
    EXPECT_FALSE(looper.SetTimer(0, 1, 10ms));
    checked.Set();
    other.join();
}

}  // namespace
}  // namespace pdv

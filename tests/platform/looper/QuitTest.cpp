/*
 * Tests how PostQuit and RunUntil conditions end the loops of one Looper. The parameterized case
 * nests modal loops, one per kOpen message, each opened by a handler running inside the loop
 * before it. The innermost handler posts the quit, and every RunUntil and the outer Run must
 * return that code, with Depth counting the open loops. Further tests check that a quit only ends
 * the run that takes it, that messages queued before a quit are delivered first, that a condition
 * ends only its own loop with nullopt, and that a condition already true dispatches nothing.
 */
#include <gtest/gtest.h>

#include <functional>

#include "LooperFixtures.h"
#include "support/Watchdog.h"
#include "platform/looper/Looper.h"

namespace pdv {
namespace {

using test::Recorder;

constexpr MessageId kOpen = WM_USER + 1;
constexpr MessageId kAfter = WM_USER + 2;

struct QuitCase {
    const char* title;
    int nested;  // loops opened inside Run, each by a message, as modal windows do
    // The quit code; the cases cover a positive value, zero and a negative value.
    int code;
};

class QuitThroughNestedLoops : public testing::TestWithParam<QuitCase> {};

TEST_P(QuitThroughNestedLoops, EndsEveryLoopWithTheSameCode) {
    test::Watchdog watchdog;
    const QuitCase c = GetParam();
    Looper looper;
    std::vector<std::optional<int>> ended;  // innermost first
    // Depth() seen by each kOpen handler; the outer Run counts as depth 1, so the first handler
    // sees 1.
    std::vector<int> depths;
    Recorder w([&](Message& m) {
        if (m.msg != kOpen) return;
        depths.push_back(looper.Depth());
        // The kOpen messages are numbered 1 to nested. Only the last one posts the quit instead of
        // another kOpen; for TwoModals, message 1 posts message 2, and message 2 posts the quit.
        if (static_cast<int>(m.wparam) < c.nested) {
            Looper::Post(m.hwnd, kOpen, m.wparam + 1);
        } else {
            looper.PostQuit(c.code);
        }
        // A modal loop that would never end by itself.
        ended.push_back(looper.RunUntil([] { return false; }));
    });
    Looper::Post(w.hwnd(), kOpen, 1);

    // Run only returns after every nested loop has unwound with the same code.
    EXPECT_EQ(looper.Run(), c.code);
    // Each kOpen handler opens exactly one loop, so there is one result per nested level.
    ASSERT_EQ(ended.size(), static_cast<std::size_t>(c.nested));
    for (const auto& e : ended) EXPECT_EQ(e, c.code);
    for (int i = 0; i < c.nested; ++i) EXPECT_EQ(depths[i], i + 1);
    // Back to zero once the outer Run has returned.
    EXPECT_EQ(looper.Depth(), 0);

    // The outermost loop takes the quit without passing it on: the next run is not cut short.
    Looper::Post(w.hwnd(), kAfter);
    // The new quit is queued behind kAfter. Had the first quit been left pending, this Run would
    // return c.code before delivering kAfter.
    looper.PostQuit(c.code + 1);
    EXPECT_EQ(looper.Run(), c.code + 1);
    EXPECT_EQ(w.Count(kAfter), 1u);
}

INSTANTIATE_TEST_SUITE_P(Depths, QuitThroughNestedLoops,
                         testing::Values(QuitCase{"OneModal", 1, 3}, QuitCase{"TwoModals", 2, 0},
                                         QuitCase{"ThreeModals", 3, -7}),
                         [](const auto& info) { return std::string(info.param.title); });

// Five messages come before the quit and one after. The first Run delivers the five, and the
// second Run delivers the sixth before its own quit, because it was posted earlier.
TEST(Quit, MessagesPostedBeforeTheQuitAreDeliveredFirst) {
    test::Watchdog watchdog;
    Looper looper;
    Recorder w;
    for (WParam i = 0; i < 5; ++i) Looper::Post(w.hwnd(), kAfter, i);
    looper.PostQuit(1);
    Looper::Post(w.hwnd(), kAfter, 5);  // after the quit: stays queued for the next run

    EXPECT_EQ(looper.Run(), 1);
    EXPECT_EQ(w.seen.size(), 5u);
    looper.PostQuit(2);
    EXPECT_EQ(looper.Run(), 2);
    ASSERT_EQ(w.seen.size(), 6u);
    EXPECT_EQ(w.seen.back().wparam, 5u);
}

TEST(Quit, ConditionEndsANestedLoopWithoutEndingTheOuterOne) {
    test::Watchdog watchdog;
    Looper looper;
    // Starts at 42 so the test can tell that RunUntil actually assigned it.
    std::optional<int> modal = 42;
    bool dialogDone = false;
    Recorder w([&](Message& m) {
        if (m.msg == kOpen) {
            Looper::Post(m.hwnd, kAfter);
            // kAfter sets dialogDone, so the nested loop ends by its condition and returns
            // nullopt; only then is the quit for the outer Run posted.
            modal = looper.RunUntil([&] { return dialogDone; });
            looper.PostQuit(9);
        } else if (m.msg == kAfter) {
            dialogDone = true;
        }
    });
    Looper::Post(w.hwnd(), kOpen);

    EXPECT_EQ(looper.Run(), 9);
    EXPECT_EQ(modal, std::nullopt);
}

TEST(Quit, ConditionAlreadyTrueRunsNothing) {
    test::Watchdog watchdog;
    Looper looper;
    Recorder w;
    Looper::Post(w.hwnd(), kAfter);
    // The condition is checked before anything is dispatched, so the queued kAfter stays
    // undelivered.
    EXPECT_EQ(looper.RunUntil([] { return true; }), std::nullopt);
    EXPECT_TRUE(w.seen.empty());
}

}  // namespace
}  // namespace pdv

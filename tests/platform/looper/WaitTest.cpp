/*
 * Tests Event, WaitFor on a Thread and the run order of a Thread. A table of Event cases covers
 * set, reset, repeated set and timeouts that are zero, negative or near kWaitForever, each
 * followed by an immediate second wait; together they show that a signal is consumed by one wait.
 * Other tests check that a timed-out wait never returns early, that long timeouts still wake on
 * Set, and that one Set releases exactly one of two waiters. UiThread, which is both a Thread and
 * a Receiver, traces InitInstance, the loop and ExitInstance along with the exit code. The last
 * tests run a modal loop on a worker and destroy a running thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "LooperFixtures.h"
#include "support/Watchdog.h"
#include "platform/looper/Event.h"
#include "platform/looper/Thread.h"

namespace pdv {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr MessageId kHello = WM_USER + 31;

// One wait scenario: before puts the event into a state, first is the result of a wait with
// timeout, and second shows whether that wait consumed the signal.
struct EventCase {
    const char* title;
    std::function<void(Event&)> before;  // done on the waiting thread, before the wait
    std::chrono::milliseconds timeout;
    WaitResult first;
    WaitResult second;  // an immediate wait right after
};

class EventWait : public testing::TestWithParam<EventCase> {};

TEST_P(EventWait, ReportsSignalledOrTimedOutAndResetsItself) {
    test::Watchdog watchdog;
    const EventCase& c = GetParam();
    Event event;
    c.before(event);
    EXPECT_EQ(event.Wait(c.timeout), c.first);
    EXPECT_EQ(event.Wait(0ms), c.second);
}

// Every Set case yields Signalled and then TimedOut, so the event holds at most one pending
// signal. For example, two Sets let only one wait through, and a Reset after Set leaves nothing to
// consume.
const EventCase kEventCases[] = {
    {"NeverSet", [](Event&) {}, 20ms, WaitResult::TimedOut, WaitResult::TimedOut},
    {"SetBefore", [](Event& e) { e.Set(); }, 20ms, WaitResult::Signalled, WaitResult::TimedOut},
    {"SetTwiceLetsOneThrough", [](Event& e) { e.Set(), e.Set(); }, 20ms, WaitResult::Signalled,
     WaitResult::TimedOut},
    {"ResetAfterSet", [](Event& e) { e.Set(), e.Reset(); }, 20ms, WaitResult::TimedOut,
     WaitResult::TimedOut},
    {"ZeroTimeoutWhenSet", [](Event& e) { e.Set(); }, 0ms, WaitResult::Signalled,
     WaitResult::TimedOut},
    {"NegativeTimeout", [](Event&) {}, -5ms, WaitResult::TimedOut, WaitResult::TimedOut},
    {"ForeverWhenSet", [](Event& e) { e.Set(); }, kWaitForever, WaitResult::Signalled,
     WaitResult::TimedOut},
    {"HugeTimeoutWhenSet", [](Event& e) { e.Set(); }, kWaitForever - 1ms, WaitResult::Signalled,
     WaitResult::TimedOut},
};

// The generator names each instance after its title, so the titles stay made of letters only.
INSTANTIATE_TEST_SUITE_P(Cases, EventWait, testing::ValuesIn(kEventCases),
                         [](const auto& info) { return std::string(info.param.title); });

TEST(Event, TimedOutWaitLastsAtLeastItsTimeout) {
    Event event;
    const auto start = Clock::now();
    EXPECT_EQ(event.Wait(30ms), WaitResult::TimedOut);
    // A timed-out wait must last at least the full timeout, never less.
    EXPECT_GE(Clock::now() - start, 30ms);
}

struct LongWaitCase {
    const char* title;
    std::chrono::milliseconds timeout;
};

class EventLongWait : public testing::TestWithParam<LongWaitCase> {};

// Timeouts near the clock's limit must not wrap around into the past.
TEST_P(EventLongWait, IsReleasedBySetFromAnotherThread) {
    test::Watchdog watchdog;
    Event event;
    // The setter sleeps first, so the wait below is normally already blocked and must be woken by
    // Set, not find the event set already.
    std::thread setter([&] {
        std::this_thread::sleep_for(20ms);
        event.Set();
    });
    EXPECT_EQ(event.Wait(GetParam().timeout), WaitResult::Signalled);
    setter.join();
}

// AHundredYears is 876000 hours, that is 100 × 365 × 24. Together with Forever and AlmostForever,
// it would wrap into the past if converted into a deadline carelessly.
INSTANTIATE_TEST_SUITE_P(Timeouts, EventLongWait,
                         testing::Values(LongWaitCase{"Forever", kWaitForever},
                                         LongWaitCase{"AlmostForever", kWaitForever - 1ms},
                                         LongWaitCase{"AHundredYears", 876'000h},
                                         LongWaitCase{"TenSeconds", 10s}),
                         [](const auto& info) { return std::string(info.param.title); });

TEST(Event, OneSetReleasesExactlyOneWaiter) {
    test::Watchdog watchdog;
    Event event;
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    // Both threads block on the same event, so a single Set can release at most one of them.
    for (int i = 0; i < 2; ++i) {
        waiters.emplace_back([&] {
            event.Wait();
            ++released;
        });
    }
    event.Set();
    while (released == 0) std::this_thread::sleep_for(1ms);
    // Had Set released both, the second would be through long before this.
    std::this_thread::sleep_for(50ms);
    // Exactly one waiter got through, which shows the signal was consumed by that wait.
    EXPECT_EQ(released, 1);
    // A second Set releases the remaining waiter, so both joins can return.
    event.Set();
    for (auto& w : waiters) w.join();
    EXPECT_EQ(released, 2);
}

TEST(WaitForThread, TimesOutWhileRunningAndSignalsWhenEnded) {
    test::Watchdog watchdog;
    Event release;
    Thread worker([&] {
        release.Wait();
        return 17;
    });
    EXPECT_EQ(WaitFor(worker, 0ms), WaitResult::Signalled);  // not started: nothing to wait for
    ASSERT_TRUE(worker.Start());
    EXPECT_EQ(WaitFor(worker, 20ms), WaitResult::TimedOut);
    // No exit code exists while the thread is still running.
    EXPECT_EQ(worker.ExitCode(), std::nullopt);
    release.Set();
    EXPECT_EQ(WaitFor(worker), WaitResult::Signalled);
    // The lambda's return value becomes the exit code.
    EXPECT_EQ(worker.ExitCode(), 17);
    EXPECT_EQ(WaitFor(worker, 0ms), WaitResult::Signalled);  // stays signalled
    // A thread that has already run cannot be started again.
    EXPECT_FALSE(worker.Start());                            // one run only
}

// A user-interface thread that says hello from its window and records how it was run.
class UiThread : public Thread, public Receiver {
  public:
    // init is returned by InitInstance and decides whether the loop runs; exitOffset is added to
    // the base ExitInstance result.
    UiThread(bool init, int exitOffset) : init_(init), exitOffset_(exitOffset) {}

    void HandleMessage(Message& message) override {
        if (message.msg == kHello) ++hellos;
    }

    std::vector<WParam> threadMessages;
    int hellos = 0;
    int exitCalls = 0;
    bool loopRan = false;
    Hwnd hwnd = 0;
    // ready is set once the window exists; posted is set by the test after it has queued every
    // message.
    Event ready, posted;

  private:
    bool InitInstance() override {
        // The window is created on the new thread itself, so its messages are dispatched by that
        // thread's loop.
        window_ = std::make_unique<WindowHandle>(*this);
        hwnd = window_->get();
        ready.Set();
        posted.Wait();  // the test's posts are all queued before the loop starts
        // Returning false skips the loop and goes straight to ExitInstance.
        return init_;
    }
    void HandleThreadMessage(Message& message) override {
        loopRan = true;
        threadMessages.push_back(message.wparam);
        // The quit is queued behind messages 4 and 5, which were already waiting, so all five are
        // handled.
        if (message.wparam == 3) Looper::Current()->PostQuit(40);
    }
    // Runs once whether or not init succeeded. Releasing the window here unregisters it, which the
    // test checks afterwards.
    int ExitInstance() override {
        ++exitCalls;
        window_.reset();
        // The base gives the quit code 40, or 0 when no loop ran. So ExitInstanceChangesCode
        // expects 40 + 2 = 42, and InitFailsNoLoop expects 0 + 5 = 5.
        return Thread::ExitInstance() + exitOffset_;
    }

    bool init_;
    int exitOffset_;
    std::unique_ptr<WindowHandle> window_;
};

struct UiCase {
    const char* title;
    bool init;
    int exitOffset;
    int exitCode;         // the default ExitInstance gives the quit code, 0 without a loop
    std::size_t handled;  // the quit posted at message 3 queues behind 4 and 5
};

class UiThreadRun : public testing::TestWithParam<UiCase> {};

TEST_P(UiThreadRun, RunsInitLoopAndExitInTurn) {
    test::Watchdog watchdog;
    const UiCase& c = GetParam();
    UiThread thread(c.init, c.exitOffset);
    ASSERT_TRUE(thread.Start());
    // Waiting for ready ensures hwnd has been set before the test posts to it.
    ASSERT_EQ(thread.ready.Wait(), WaitResult::Signalled);
    // Posts made before the loop runs must not be lost.
    Looper::Post(thread.hwnd, kHello);
    for (WParam i = 1; i <= 5; ++i) thread.PostThreadMessage(WM_USER, i);
    thread.posted.Set();
    ASSERT_EQ(WaitFor(thread), WaitResult::Signalled);

    EXPECT_EQ(thread.ExitCode(), c.exitCode);
    EXPECT_EQ(thread.exitCalls, 1);
    EXPECT_EQ(thread.loopRan, c.init);
    EXPECT_EQ(thread.threadMessages.size(), c.handled);
    // When init fails, no loop runs, so the window message is never dispatched.
    EXPECT_EQ(thread.hellos, c.init ? 1 : 0);
    EXPECT_FALSE(WindowRegistry::IsWindow(thread.hwnd));
}

INSTANTIATE_TEST_SUITE_P(Cases, UiThreadRun,
                         testing::Values(UiCase{"LoopUntilQuit", true, 0, 40, 5},
                                         UiCase{"ExitInstanceChangesCode", true, 2, 42, 5},
                                         UiCase{"InitFailsNoLoop", false, 5, 5, 0}),
                         [](const auto& info) { return std::string(info.param.title); });

TEST(WaitForThread, WorkerMayRunAModalLoop) {
    test::Watchdog watchdog;
    Thread worker([] {
        test::Recorder dialog;
        Looper::Post(dialog.hwnd(), kHello);
        // The worker thread has a current looper, so a modal loop can run on it directly.
        Looper::Current()->RunUntil([&] { return dialog.Count(kHello) == 1; });
        return static_cast<int>(dialog.seen.size());
    });
    ASSERT_TRUE(worker.Start());
    ASSERT_EQ(WaitFor(worker), WaitResult::Signalled);
    EXPECT_EQ(worker.ExitCode(), 1);
}

TEST(WaitForThread, DestroyingARunningThreadQuitsAndJoinsIt) {
    test::Watchdog watchdog;
    std::atomic<int> handled{0};
    {
        class Busy : public Thread {
          public:
            explicit Busy(std::atomic<int>& handled) : handled_(handled) {}
            // The quit is posted after the hundred messages, so they are all handled before the
            // thread ends.
            ~Busy() override {
                // Ended here, while the override above may still run.
                PostQuit(0);
                WaitFor(*this);
            }

          private:
            void HandleThreadMessage(Message&) override { ++handled_; }
            std::atomic<int>& handled_;
        } busy(handled);
        ASSERT_TRUE(busy.Start());
        // All hundred posts happen before busy goes out of scope and its destructor runs.
        for (int i = 0; i < 100; ++i) busy.PostThreadMessage(WM_USER, i);
    }
    // The quit came after the hundred messages, so they were all handled first.
    EXPECT_EQ(handled, 100);
}

}  // namespace
}  // namespace pdv

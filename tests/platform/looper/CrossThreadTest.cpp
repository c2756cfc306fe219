/*
 * Three stress tests of posting across threads. In the first, four plain threads post numbered
 * messages to one window, and the test's own loop checks order and count. In the second, four
 * Thread loops each own a window and post to every peer while receiving from them. In the third,
 * posts race against the window's destruction. Every message carries its number in wparam and the
 * sender's index in lparam. Each Watchdog ends the program if a test hangs. Where Counted records
 * are attached, the test checks that Counted::live is back to zero at the end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "LooperFixtures.h"
#include "support/Watchdog.h"
#include "platform/looper/Event.h"
#include "platform/looper/Looper.h"
#include "platform/looper/Thread.h"

namespace pdv {
namespace {

using test::Counted;
using test::CountedPayload;

constexpr MessageId kData = WM_USER + 21;
constexpr MessageId kPing = WM_USER + 22;

// Checks that every poster's messages arrive each exactly once and in posting order.
class SequenceChecker : public Receiver {
  public:
    // next_ holds the number each poster should send next, starting at 0, and each_ is how many
    // each poster sends.
    SequenceChecker(int posters, WParam each) : next_(posters, 0), each_(each) {}

    void HandleMessage(Message& message) override {
        const auto poster = static_cast<std::size_t>(message.lparam);
        // On a fault next_ does not advance, so one lost message makes every later message from
        // that poster fault, and one duplicate faults once.
        if (poster >= next_.size() || message.wparam != next_[poster]) {
            ++faults;
        } else {
            ++next_[poster];
        }
        // Every 64th message carries a record holding its own number.
        if (message.wparam % 64 == 0) {
            // A missing record, or a record with another number, counts as a fault.
            const Counted* record = message.PayloadAs<Counted>();
            if (!record || record->value != static_cast<int>(message.wparam)) ++faults;
        }
        ++received;
    }
    // Faulted messages are counted too, so this only becomes true at 4 × 100000 = 400000 messages
    // in the test below.
    bool Complete() const { return received == next_.size() * each_; }

    std::size_t received = 0;
    std::size_t faults = 0;
    WindowHandle handle{*this};

  private:
    std::vector<WParam> next_;
    WParam each_;
};

TEST(CrossThread, ManyPostersNoneLostNoneTwice) {
    test::Watchdog watchdog(std::chrono::seconds(50));
    constexpr int kPosters = 4;
    constexpr WParam kEach = 100'000;
    Looper looper;
    SequenceChecker checker(kPosters, kEach);
    std::atomic<int> refused{0};

    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p) {
        // Only the handle value is captured, so the posting threads never touch checker, which the
        // loop thread alone mutates.
        posters.emplace_back([hwnd = checker.handle.get(), p, &refused] {
            for (WParam i = 0; i < kEach; ++i) {
                // i = 0, 64, 128, … carry a record, matching the check in HandleMessage.
                PayloadPtr record = i % 64 == 0 ? CountedPayload(static_cast<int>(i)) : nullptr;
                if (!Looper::Post(hwnd, kData, i, p, std::move(record))) ++refused;
            }
        });
    }
    // Stops at the first fault too, because a lost message makes the next one from that poster
    // fault.
    looper.RunUntil([&] { return checker.Complete() || checker.faults > 0; });
    // Joined after the loop, since the posters may still be posting if the run stopped on a fault.
    for (auto& t : posters) t.join();

    EXPECT_EQ(refused, 0);
    EXPECT_EQ(checker.faults, 0u);
    EXPECT_EQ(checker.received, kPosters * kEach);
    EXPECT_EQ(Counted::live, 0);
}

// A thread with one window that posts to the windows of all its peers while they post to it.
class PingThread : public Thread, public Receiver {
  public:
    PingThread(int index, int peers, WParam each) : index_(index), peers_(peers), each_(each) {}

    void HandleMessage(Message& message) override {
        const auto from = static_cast<std::size_t>(message.lparam);
        // Compares, then advances even on a mismatch, so a gap keeps every later message from that
        // peer faulting.
        if (message.wparam != next_[from]++) ++faults;
        // Each thread hears from peers − 1 others, e.g. 3 × 30000 = 90000 messages before finished
        // is set.
        if (++received == static_cast<std::size_t>(peers_ - 1) * each_) finished.Set();
    }

    // Points at the test's vector of every window, which is filled before go is set.
    std::vector<Hwnd>* targets = nullptr;
    Event windowMade, go, finished;
    std::size_t received = 0;
    std::size_t faults = 0;
    Hwnd hwnd = 0;

  private:
    // Runs on the new thread: it makes the window and publishes hwnd, then blocks on go until
    // every peer's handle is in targets.
    bool InitInstance() override {
        next_.assign(peers_, 0);
        window_ = std::make_unique<WindowHandle>(*this);
        hwnd = window_->get();
        windowMade.Set();
        go.Wait();
        // Post between handling: every few messages let the loop deliver what came in.
        Looper::Current()->PostThread(kPing, 0);
        return true;
    }
    void HandleThreadMessage(Message& message) override {
        WParam i = message.wparam;
        // Batches of 500 (60 rounds for 30000), each re-posting kPing with the next i, so incoming
        // kData is handled between batches.
        for (const WParam end = std::min(i + 500, each_); i < end; ++i) {
            for (int peer = 0; peer < peers_; ++peer) {
                if (peer != index_) Looper::Post((*targets)[peer], kData, i, index_);
            }
        }
        if (i < each_) Looper::Current()->PostThread(kPing, i);
    }
    // The window is destroyed on its own thread, and the index becomes the exit code the test
    // checks.
    int ExitInstance() override {
        window_.reset();
        return index_;
    }

    int index_;
    int peers_;
    WParam each_;
    std::vector<WParam> next_;
    std::unique_ptr<WindowHandle> window_;
};

TEST(CrossThread, LoopsPostingToEachOtherBothWays) {
    test::Watchdog watchdog(std::chrono::seconds(50));
    constexpr int kThreads = 4;
    constexpr WParam kEach = 30'000;
    std::vector<std::unique_ptr<PingThread>> threads;
    std::vector<Hwnd> targets(kThreads);
    for (int i = 0; i < kThreads; ++i) {
        threads.push_back(std::make_unique<PingThread>(i, kThreads, kEach));
        threads.back()->targets = &targets;
        ASSERT_TRUE(threads.back()->Start());
        // hwnd is written on the new thread; waiting for windowMade makes it readable here.
        threads.back()->windowMade.Wait();
        targets[i] = threads.back()->hwnd;
    }
    // go is set only once all targets are filled, so no thread posts to a zero handle.
    for (auto& t : threads) t->go.Set();
    for (auto& t : threads) EXPECT_EQ(t->finished.Wait(), WaitResult::Signalled);
    // Quit is posted only after every thread has received all its messages, so none is cut short.
    for (auto& t : threads) t->PostQuit(0);
    for (int i = 0; i < kThreads; ++i) {
        ASSERT_EQ(WaitFor(*threads[i]), WaitResult::Signalled);
        EXPECT_EQ(threads[i]->ExitCode(), i);
        EXPECT_EQ(threads[i]->faults, 0u);
        EXPECT_EQ(threads[i]->received, (kThreads - 1) * kEach);
    }
}

TEST(CrossThread, PostsRacingTheWindowsEndAreDeliveredOrFreed) {
    test::Watchdog watchdog(std::chrono::seconds(50));
    constexpr int kPosters = 3;
    Looper looper;
    std::atomic<std::size_t> accepted{0};
    std::atomic<int> acceptedAfterRefusal{0};
    std::size_t delivered = 0;
    // Every kData post carries a Counted record, so this counts delivered posts.
    auto window = std::make_unique<test::Recorder>([&](Message& m) {
        if (m.PayloadAs<Counted>()) ++delivered;
    });
    const Hwnd hwnd = window->hwnd();

    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p) {
        posters.emplace_back([&, hwnd, p] {
            bool refused = false;
            for (int i = 0; i < 200'000; ++i) {
                const bool ok = Looper::Post(hwnd, kData, i, p, CountedPayload(i));
                if (ok && refused) ++acceptedAfterRefusal;  // a handle must stay dead
                if (ok) ++accepted;
                refused = refused || !ok;
                // After a refusal, a poster stops at the next multiple of 1000.
                if (refused && i % 1000 == 0) return;
            }
        });
    }
    // The window ends while the posters are busy; some of their messages are still queued.
    looper.RunUntil([&] { return delivered >= 20'000; });
    // Destroyed on the loop's thread while posters may still succeed; messages queued for it must
    // be dropped and their records freed.
    window.reset();
    for (auto& t : posters) t.join();
    // The final run processes whatever is still queued, so dropped records are gone before the
    // live check.
    looper.PostQuit(0);
    looper.Run();

    EXPECT_EQ(acceptedAfterRefusal, 0);
    // Accepted messages may be freed undelivered, but nothing can be delivered that was not
    // accepted.
    EXPECT_LE(delivered, accepted.load());
    EXPECT_EQ(Counted::live, 0);
}

}  // namespace
}  // namespace pdv

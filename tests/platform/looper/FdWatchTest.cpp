/*
 * Tests of the looper's descriptor watches: the callback runs on the owning thread, writable is
 * reported only when there is room, readiness is level-triggered, and watches can be unwatched,
 * paused and resumed. They also cover hangup and error reports, refused arguments, and a nested
 * loop run from inside a callback. FdPair gives non-blocking pipe or socket ends, so Drain and the
 * write loops stop on EAGAIN instead of blocking. TurnRounds paces the loop by posting kStep to a
 * Recorder and running until it has arrived, giving an unwanted callback its chances.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include "LooperFixtures.h"
#include "support/Watchdog.h"
#include "platform/looper/Looper.h"

namespace pdv {
namespace {

using test::Recorder;

constexpr MessageId kStep = WM_USER + 41;

// Both ends of a pipe or socket pair, non-blocking, closed on scope exit.
struct FdPair {
    // A value of -1 means closed, and the destructor skips it.
    int a = -1;
    int b = -1;
    static FdPair Pipe() {
        int fds[2];
        EXPECT_EQ(::pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
        return {fds[0], fds[1]};
    }
    static FdPair Sockets() {
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds), 0);
        return {fds[0], fds[1]};
    }
    // Resetting to -1 keeps the destructor from closing the number a second time.
    void CloseB() {
        ::close(b);
        b = -1;
    }
    ~FdPair() {
        if (a >= 0) ::close(a);
        if (b >= 0) ::close(b);
    }
};

// Reads until read returns 0 at end of file or -1, e.g. EAGAIN on an empty non-blocking end, and
// returns the bytes read.
std::size_t Drain(int fd) {
    char buffer[4096];
    std::size_t total = 0;
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) total += static_cast<std::size_t>(n);
    return total;
}

// Turns the loop a few rounds, so that a callback that should not come has had its chances.
void TurnRounds(Looper& looper, int rounds) {
    // Each round waits for its own kStep, so the loop turns at least once per round.
    Recorder pacer;
    for (int i = 0; i < rounds; ++i) {
        Looper::Post(pacer.hwnd(), kStep);
        looper.RunUntil([&] { return pacer.seen.size() == static_cast<std::size_t>(i + 1); });
    }
}

TEST(FdWatch, ReadableCallbackRunsOnTheOwningThread) {
    test::Watchdog watchdog;
    Looper looper;
    auto pipe = FdPair::Pipe();
    const std::string text(100'000, 'x');  // more than a pipe holds: several rounds
    std::size_t got = 0;
    bool onOwner = true;
    const auto owner = std::this_thread::get_id();
    // Watch returns 0 when it refuses, as RefusesWhatCannotBeWatched shows.
    ASSERT_NE(looper.Watch(pipe.a, io::kReadable,
                           [&](IoEvents events) {
                               onOwner = onOwner && std::this_thread::get_id() == owner;
                               EXPECT_TRUE(events & io::kReadable);
                               got += Drain(pipe.a);
                           }),
              0u);
    // The pipe fills up, so the writer yields on EAGAIN and the reader drains across several
    // callbacks.
    std::thread writer([&] {
        std::size_t off = 0;
        while (off < text.size()) {
            const ssize_t n = ::write(pipe.b, text.data() + off, text.size() - off);
            if (n > 0)
                off += static_cast<std::size_t>(n);
            else
                std::this_thread::yield();
        }
    });
    looper.RunUntil([&] { return got == text.size(); });
    writer.join();
    EXPECT_TRUE(onOwner);
}

TEST(FdWatch, WritableOnlyOnceThePeerHasMadeRoom) {
    test::Watchdog watchdog;
    Looper looper;
    auto sockets = FdPair::Sockets();
    const std::string chunk(4096, 'y');
    // Fills the socket's buffer until write fails; the next line checks that it failed because it
    // was full.
    while (::write(sockets.a, chunk.data(), chunk.size()) > 0) {
    }
    ASSERT_EQ(errno, EAGAIN);

    bool drained = false;
    bool writableBeforeDrain = false;
    int writable = 0;
    WatchId watch = 0;
    // watch is declared first so the callback can pass its own id to SetWatchInterest.
    watch = looper.Watch(sockets.a, io::kWritable, [&](IoEvents events) {
        if (!(events & io::kWritable)) return;
        // Stays true if any writable report arrives before the drainer has run.
        writableBeforeDrain = writableBeforeDrain || !drained;
        ++writable;
        looper.SetWatchInterest(watch, io::kNone);  // written what it wanted: stop asking
    });
    Recorder drainer([&](Message&) {
        Drain(sockets.b);
        drained = true;
    });
    // Three rounds with the buffer still full, in which a writable report would be a fault.
    TurnRounds(looper, 3);
    Looper::Post(drainer.hwnd(), kStep);
    looper.RunUntil([&] { return writable > 0; });
    // Three more rounds show that interest kNone keeps a second report from coming.
    TurnRounds(looper, 3);

    EXPECT_FALSE(writableBeforeDrain);
    EXPECT_EQ(writable, 1);  // paused after the first report
}

// The LevelTriggered case expects 4 to 5 calls, UnwatchedFromItsCallback exactly 1, and Paused 0.
struct ControlCase {
    const char* title;
    bool unwatchInCallback;
    bool pauseBeforeRun;
    // Calls in five rounds with the data left unread; the last round's may still be queued.
    int minCalls;
    int maxCalls;
};

class FdWatchControl : public testing::TestWithParam<ControlCase> {};

TEST_P(FdWatchControl, CallsFollowTheWatchState) {
    test::Watchdog watchdog;
    const ControlCase& c = GetParam();
    Looper looper;
    auto pipe = FdPair::Pipe();
    ASSERT_EQ(::write(pipe.b, "z", 1), 1);  // stays unread: level triggered, ready every round
    int calls = 0;
    WatchId watch = 0;
    watch = looper.Watch(pipe.a, io::kReadable, [&](IoEvents) {
        ++calls;
        // Unwatch from inside the watch's own callback must succeed and end all later calls.
        if (c.unwatchInCallback) {
            EXPECT_TRUE(looper.Unwatch(watch));
        }
    });
    // Paused before the loop ever runs, so no round may call back until interest is restored.
    if (c.pauseBeforeRun) looper.SetWatchInterest(watch, io::kNone);
    TurnRounds(looper, 5);
    EXPECT_GE(calls, c.minCalls);
    EXPECT_LE(calls, c.maxCalls);
    if (c.pauseBeforeRun) {
        // Resuming brings the callback back.
        looper.SetWatchInterest(watch, io::kReadable);
        TurnRounds(looper, 2);
        EXPECT_GT(calls, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(States, FdWatchControl,
                         testing::Values(ControlCase{"LevelTriggered", false, false, 4, 5},
                                         ControlCase{"UnwatchedFromItsCallback", true, false, 1, 1},
                                         ControlCase{"Paused", false, true, 0, 0}),
                         [](const auto& info) { return std::string(info.param.title); });

TEST(FdWatch, HangupIsReported) {
    test::Watchdog watchdog;
    Looper looper;
    auto pipe = FdPair::Pipe();
    IoEvents seen = io::kNone;
    WatchId watch = 0;
    watch = looper.Watch(pipe.a, io::kReadable, [&](IoEvents events) {
        seen = events;
        // Unwatched at once, so the pending hangup is not reported again while the loop keeps
        // turning.
        looper.Unwatch(watch);
    });
    // Closing the only write end makes the read end report hangup.
    pipe.CloseB();
    looper.RunUntil([&] { return seen != io::kNone; });
    // Only kHangup is required here; other bits may come with it.
    EXPECT_TRUE(seen & io::kHangup);
}

TEST(FdWatch, DescriptorClosedUnderTheWatchIsReportedOnceNotInALoop) {
    test::Watchdog watchdog;
    Looper looper;
    auto pipe = FdPair::Pipe();
    int calls = 0;
    IoEvents seen = io::kNone;
    looper.Watch(pipe.a, io::kReadable, [&](IoEvents events) {
        ++calls;
        seen = events;
    });
    ::close(pipe.a);  // a caller's mistake: closed while still watched
    // Cleared so the destructor does not close a descriptor number that may since have been
    // reused.
    pipe.a = -1;
    TurnRounds(looper, 5);
    // Over five rounds the closed descriptor must give exactly one kError call, not one call per
    // round.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(seen & io::kError);
}

TEST(FdWatch, RefusesWhatCannotBeWatched) {
    Looper looper;
    // Neither a negative descriptor nor a null callback gets an id, and unknown ids are refused.
    EXPECT_EQ(looper.Watch(-1, io::kReadable, [](IoEvents) {}), 0u);
    EXPECT_EQ(looper.Watch(0, io::kReadable, nullptr), 0u);
    EXPECT_FALSE(looper.Unwatch(12345));
    EXPECT_FALSE(looper.SetWatchInterest(12345, io::kReadable));
}

TEST(FdWatch, NestedLoopInACallbackKeepsServingOtherDescriptors) {
    test::Watchdog watchdog;
    Looper looper;
    auto first = FdPair::Pipe();
    auto second = FdPair::Pipe();
    bool secondRead = false;
    bool modalSawSecond = false;
    WatchId firstWatch = 0;
    firstWatch = looper.Watch(first.a, io::kReadable, [&](IoEvents) {
        Drain(first.a);
        // The first descriptor is unwatched before the nested loop, so it is not reported again
        // inside it.
        looper.Unwatch(firstWatch);
        // second can only become readable here, so only the nested RunUntil can deliver it.
        ASSERT_EQ(::write(second.b, "s", 1), 1);
        // A modal window opened from a socket notification still gets the others.
        looper.RunUntil([&] { return secondRead; });
        modalSawSecond = true;
    });
    looper.Watch(second.a, io::kReadable, [&](IoEvents) {
        Drain(second.a);
        secondRead = true;
    });
    ASSERT_EQ(::write(first.b, "f", 1), 1);
    // This only ends after the nested loop inside the first callback has returned.
    looper.RunUntil([&] { return modalSawSecond; });
    EXPECT_TRUE(secondRead);
}

}  // namespace
}  // namespace pdv

/*
 * Checks that a message payload is freed exactly once wherever its message ends up: a failed post,
 * a message for a window destroyed after posting, a thread message with no handler, messages still
 * queued when the loop goes away, and posts to a thread whose loop has ended. Each OrphanCase runs
 * inside a scoped Looper, and Counted::live is compared before and after, so a leak leaves it
 * above zero and a double free drives it below zero. Two more tests check that a receiver can take
 * the record by moving it out, and that PayloadAs returns null for the wrong type or an empty
 * message.
 */
#include <gtest/gtest.h>

#include <memory>

#include "LooperFixtures.h"
#include "support/Watchdog.h"
#include "platform/looper/Looper.h"
#include "platform/looper/Thread.h"

namespace pdv {
namespace {

using test::Counted;
using test::CountedPayload;
using test::Recorder;

constexpr MessageId kRecord = WM_USER + 11;

// Each case leaves payloads in one of the places where a record can be orphaned; when the case
// and its loop are over, every record must have been freed exactly once.
struct OrphanCase {
    const char* title;
    std::function<void(Looper&)> run;
};

// Has no state of its own; each parameter supplies the body that leaves records behind.
class PayloadOwnership : public testing::TestWithParam<OrphanCase> {};

TEST_P(PayloadOwnership, NothingLeaksAndNothingIsFreedTwice) {
    test::Watchdog watchdog;
    // Counted::live is static and shared by every test, so a record leaked earlier would make this
    // case's count meaningless.
    ASSERT_EQ(Counted::live, 0);
    {
        // The looper lives in an inner scope so that its destructor, and the freeing of anything
        // still queued, runs before the final count.
        Looper looper;
        GetParam().run(looper);
    }
    EXPECT_EQ(Counted::live, 0);
}

const OrphanCase kOrphanCases[] = {
    {"PostToAHandleThatNeverExisted",
     [](Looper&) {
         // Handle 0 and a value that was never handed out are both rejected, and the record must
         // still be freed even though the post failed.
         EXPECT_FALSE(Looper::Post(0, kRecord, 0, 0, CountedPayload(1)));
         EXPECT_FALSE(Looper::Post(0xFFFFFFF0u, kRecord, 0, 0, CountedPayload(2)));
     }},
    {"PostToAnUnregisteredWindow",
     [](Looper&) {
         Hwnd gone = 0;
         {
             Recorder w;
             gone = w.hwnd();
         }
         EXPECT_FALSE(Looper::Post(gone, kRecord, 0, 0, CountedPayload(1)));
     }},
    {"WindowDestroyedAfterThePost",
     [](Looper& looper) {
         Recorder witness;
         auto doomed = std::make_unique<Recorder>();
         // The witness message is queued behind the doomed one, so waiting for it guarantees that
         // the doomed message's turn has come.
         EXPECT_TRUE(Looper::Post(doomed->hwnd(), kRecord, 0, 0, CountedPayload(1)));
         EXPECT_TRUE(Looper::Post(witness.hwnd(), kRecord));
         // One live record means the queue still holds it.
         EXPECT_EQ(Counted::live, 1);
         // The window goes while its message is still queued, so dispatch finds no receiver for
         // it.
         doomed.reset();
         looper.RunUntil([&] { return witness.Count(kRecord) == 1; });
         EXPECT_EQ(Counted::live, 0);  // freed at dispatch, not only when the loop ends
     }},
    {"ThreadMessageWithoutAHandler",
     [](Looper& looper) {
         Recorder witness;
         // No SetThreadHandler was called, so nothing takes this message when it is dispatched.
         EXPECT_TRUE(looper.PostThread(kRecord, 0, 0, CountedPayload(1)));
         Looper::Post(witness.hwnd(), kRecord);
         looper.RunUntil([&] { return witness.Count(kRecord) == 1; });
         EXPECT_EQ(Counted::live, 0);
     }},
    {"QueueDroppedWithTheLoop",
     [](Looper& looper) {
         Recorder w;
         for (int i = 0; i < 10; ++i) {
             EXPECT_TRUE(Looper::Post(w.hwnd(), kRecord, 0, 0, CountedPayload(i)));
             EXPECT_TRUE(looper.PostThread(kRecord, 0, 0, CountedPayload(i)));
         }
         EXPECT_EQ(Counted::live, 20);  // never dispatched: the loop's end frees them
     }},
    {"LeftInTheRoundWhenTheRunEnded",
     [](Looper& looper) {
         Recorder w;
         // The quit is queued ahead of the three records, so this Run stops before reaching them.
         looper.PostQuit(0);
         for (int i = 0; i < 3; ++i) Looper::Post(w.hwnd(), kRecord, 0, 0, CountedPayload(i));
         EXPECT_EQ(looper.Run(), 0);  // takes the whole round, stops at the quit
         // They stay queued until the looper is destroyed when the fixture's scope closes.
         EXPECT_EQ(Counted::live, 3);
     }},
    {"PostToALoopThatHasEnded",
     [](Looper&) {
         Hwnd theirs = 0;
         // The thread creates its window and returns, so both the window and that thread's loop
         // are gone before the posts below.
         Thread thread([&theirs] {
             Recorder window;
             theirs = window.hwnd();
             return 0;
         });
         ASSERT_TRUE(thread.Start());
         ASSERT_EQ(WaitFor(thread), WaitResult::Signalled);
         EXPECT_FALSE(Looper::Post(theirs, kRecord, 0, 0, CountedPayload(1)));
         // A post to an ended loop fails, and its record must be freed at once rather than held.
         EXPECT_FALSE(thread.PostThreadMessage(kRecord, 0, 0, CountedPayload(2)));
         EXPECT_FALSE(thread.Loop().Alive());
     }},
};

INSTANTIATE_TEST_SUITE_P(Orphans, PayloadOwnership, testing::ValuesIn(kOrphanCases),
                         [](const auto& info) { return std::string(info.param.title); });

TEST(Payload, ReceiverMayKeepTheRecord) {
    test::Watchdog watchdog;
    Looper looper;
    PayloadPtr kept;
    int value = 0;
    bool wrongTypeSeen = true;
    Recorder w([&](Message& m) {
        // PayloadAs gives a typed pointer only when the stored type matches; the int lookup below
        // must return null.
        value = m.PayloadAs<Counted>()->value;
        wrongTypeSeen = m.PayloadAs<int>() != nullptr;
        // Moving the payload out of the message takes ownership, so dispatch does not free the
        // record afterwards.
        kept = std::move(m.payload);
    });
    ASSERT_TRUE(Looper::Post(w.hwnd(), kRecord, 0, 0, CountedPayload(77)));
    looper.RunUntil([&] { return !w.seen.empty(); });

    EXPECT_EQ(value, 77);
    EXPECT_FALSE(wrongTypeSeen);
    EXPECT_EQ(Counted::live, 1);  // the receiver owns it now
    kept.reset();
    EXPECT_EQ(Counted::live, 0);
}

// A default-constructed Message carries no payload, so any typed lookup returns null.
TEST(Payload, MessageWithoutPayloadHasNone) {
    Message m;
    EXPECT_EQ(m.PayloadAs<Counted>(), nullptr);
}

}  // namespace
}  // namespace pdv

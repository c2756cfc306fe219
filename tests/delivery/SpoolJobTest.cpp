/*
 * Tests CSpoolJob against a FakeSpooler that the fixture installs through SetSpoolerFactory,
 * reading back each job's title, bytes, state and release order. Open succeeds only on a queue
 * whose port matches. Each StartDocument begins a new spooler job that stays held while it is
 * written; the previous job is released when the next starts, and the last one on Finish or
 * destruction, while Cancel drops the open one unreleased. After each start and each accepted
 * write, the job reports writable through its notice, carrying the file index set at that moment.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "delivery/CSpoolJob.h"
#include "delivery/SendMessages.h"
#include "platform/base/FixedString.h"
#include "platform/looper/Looper.h"
#include "platform/looper/WindowRegistry.h"
#include "platform/spool/FakeSpooler.h"

namespace pdv {
namespace {

// CSpoolJob over the fake spooler: every job with its bytes and state can be inspected.
class SpoolJobTest : public testing::Test {
  protected:
    void SetUp() override {
        spooler_.AddQueue({"local", kPort, "", "Acme RV230", "XLM", ""});
        spooler_.AddQueue({"long", kLongPort, "", "", "", ""});
        spooler_.AddQueue({"utf8", kUtf8Port, "", "", "", ""});
        // Every CSpoolJob created in these tests connects to spooler_; TearDown clears the factory
        // so none refers to it afterwards.
        SetSpoolerFactory([this] { return spooler_.Connect(); });
    }
    void TearDown() override { SetSpoolerFactory(nullptr); }

    CSpoolJob::WritableNotice Recorder() {
        // Keeps, in order, the index each writable notice carries.
        return [this](int index) { notices_.push_back(index); };
    }
    static void WriteAll(CSpoolJob& job, const std::string& data) {
        ASSERT_EQ(job.Write(data.data(), data.size()), 1);
    }
    FakeSpooler::Job JobNamed(const std::string& title) {
        for (const auto& job : spooler_.Jobs()) {
            // Jobs are matched by title; a miss fails the test and returns an empty job.
            if (job.Title == title) return job;
        }
        ADD_FAILURE() << "no job " << title;
        return {};
    }

    static constexpr const char* kPort = "usb://Acme/RV230?serial=42";
    static inline const std::string kLongPort =
        "usb://Acme/RV230%20Series%20With%20A%20Long%20Name?serial=0123456789ABCDEF";
    // A two-byte character straddles the cut, so a record keeps 62 bytes of this one.
    static inline const std::string kUtf8Port = std::string(62, 'u') + "\xC3\xA9tail";
    FakeSpooler spooler_;
    std::vector<int> notices_;
};

TEST_F(SpoolJobTest, EachDocumentIsHeldUntilTheNextStartsAndTheLastUntilFinish) {
    CSpoolJob job(Recorder(), 7);
    ASSERT_EQ(job.Open("local", kPort), 1);
    ASSERT_EQ(job.StartDocument("/home/u/first.pdf"), 1);
    WriteAll(job, "@PJL first\n");
    // The length 10 is given explicitly so the leading NUL byte is kept as data.
    WriteAll(job, std::string("\0\x1b%-12345X", 10));
    EXPECT_EQ(JobNamed("/home/u/first.pdf").State, JobState::Held);

    job.SetFileIndex(8);
    // Starting the second document releases the first: it becomes pending, is released first and
    // has its document closed.
    ASSERT_EQ(job.StartDocument("/home/u/second.pdf"), 1);
    const auto first = JobNamed("/home/u/first.pdf");
    EXPECT_EQ(first.State, JobState::Pending);
    EXPECT_EQ(first.ReleaseOrder, 1);
    EXPECT_FALSE(first.DocumentOpen);
    EXPECT_EQ(first.Data, "@PJL first\n" + std::string("\0\x1b%-12345X", 10));
    WriteAll(job, "second");
    EXPECT_EQ(JobNamed("/home/u/second.pdf").State, JobState::Held);

    ASSERT_EQ(job.Finish(), 1);
    const auto second = JobNamed("/home/u/second.pdf");
    EXPECT_EQ(second.ReleaseOrder, 2);
    EXPECT_EQ(second.Data, "second");
    EXPECT_FALSE(second.DocumentOpen);
    // Writable after every start and every accepted piece, with the index of the time.
    EXPECT_EQ(notices_, (std::vector<int>{7, 7, 7, 8, 8}));
    // After Finish no document starts and no third job appears.
    EXPECT_EQ(job.StartDocument("late"), 0);
    EXPECT_EQ(spooler_.Jobs().size(), 2u);
}

TEST_F(SpoolJobTest, CancelledDocumentIsNeverReleased) {
    CSpoolJob job(Recorder());
    ASSERT_EQ(job.Open("local", kPort), 1);
    ASSERT_EQ(job.StartDocument("dropped"), 1);
    WriteAll(job, "half of it");
    ASSERT_EQ(job.Cancel(), 1);
    // Cancel leaves no job id, and writes fail until a new document starts.
    EXPECT_EQ(job.JobId(), 0);
    EXPECT_EQ(job.Write("x", 1), 0);
    ASSERT_EQ(job.StartDocument("kept"), 1);
    WriteAll(job, "all of it");
    job.Finish();

    const auto dropped = JobNamed("dropped");
    EXPECT_EQ(dropped.State, JobState::Cancelled);
    EXPECT_EQ(dropped.ReleaseOrder, 0);
    // The dropped document takes no release place, so kept is released first.
    EXPECT_EQ(JobNamed("kept").ReleaseOrder, 1);
}

TEST_F(SpoolJobTest, DestroyingTheJobReleasesWhatWasSpooled) {
    {
        CSpoolJob job(Recorder());
        ASSERT_EQ(job.Open("local", kPort), 1);
        ASSERT_EQ(job.StartDocument("interrupted"), 1);
        WriteAll(job, "part");
    }
    const auto job = JobNamed("interrupted");
    // Leaving the scope without Finish still releases the data written so far and closes the
    // document.
    EXPECT_EQ(job.ReleaseOrder, 1);
    EXPECT_FALSE(job.DocumentOpen);
    EXPECT_EQ(job.Data, "part");
}

TEST_F(SpoolJobTest, OpensOnlyTheQueueOnTheExpectedPort) {
    struct Case {
        const char* printer;
        std::string port;
        int opened;
    } cases[] = {
        {"local", kPort, 1},
        {"local", "USB://Acme/RV230?serial=42", 0},  // ports compare case-sensitively
        {"local", "usb://Acme/RV230", 0},
        {"absent", kPort, 0},
        {"long", kLongPort, 1},
        {"long", kLongPort.substr(0, kMaxPortChars), 1},  // as a record keeps it
        {"long", kLongPort.substr(0, kMaxPortChars - 1), 0},
        {"utf8", kUtf8Port, 1},
        {"utf8", std::string(FixedString<kMaxPortChars + 1>(kUtf8Port).view()), 1},
        {"utf8", kUtf8Port.substr(0, kMaxPortChars), 0},
    };
    // Ports match case-sensitively and in full, or as cut by a record. kLongPort cut to
    // kMaxPortChars opens, but one byte shorter does not. For kUtf8Port, the FixedString view,
    // which stops before the two-byte character, opens, while a plain cut through that character
    // does not.
    for (const auto& c : cases) {
        CSpoolJob job(Recorder());
        EXPECT_EQ(job.Open(c.printer, c.port), c.opened) << c.printer << " " << c.port;
        // StartDocument succeeds exactly when Open did.
        EXPECT_EQ(job.StartDocument("doc"), c.opened) << c.printer << " " << c.port;
    }
}

TEST_F(SpoolJobTest, RefusedWritesAreReportedAndNotNotified) {
    CSpoolJob job(Recorder(), 3);
    EXPECT_EQ(job.Write("x", 1), 0);  // nothing open
    ASSERT_EQ(job.Open("local", kPort), 1);
    EXPECT_EQ(job.Write("x", 1), 0);  // no document yet
    ASSERT_EQ(job.StartDocument("doc"), 1);
    spooler_.FailWrites(true);
    // A refused write returns 0, sends no notice and leaves no bytes in the job.
    EXPECT_EQ(job.Write("lost", 4), 0);
    spooler_.FailWrites(false);
    EXPECT_EQ(job.Write("kept", 4), 1);
    job.Finish();
    EXPECT_EQ(JobNamed("doc").Data, "kept");
    // Two notices: one for the start and one for the accepted write of "kept".
    EXPECT_EQ(notices_, (std::vector<int>{3, 3}));
}

TEST_F(SpoolJobTest, ReleaseIsRetriedWhileTheSpoolerRefuses) {
    struct Case {
        int refusals;
        int releasedOrder;
    } cases[] = {{2, 1}, {11, 0}};
    // Two refusals are outlasted and the first job is still released first. Eleven are not, so
    // that job is never released, and the second job, released by Finish, takes place 1.
    for (const auto& c : cases) {
        FakeSpooler spooler;
        spooler.AddQueue({"local", kPort, "", "", "", ""});
        // Each case gets its own spooler; TearDown clears the factory replaced here.
        SetSpoolerFactory([&spooler] { return spooler.Connect(); });
        CSpoolJob job(nullptr);
        ASSERT_EQ(job.Open("local", kPort), 1);
        ASSERT_EQ(job.StartDocument("first"), 1);
        spooler.FailReleases(c.refusals);
        ASSERT_EQ(job.StartDocument("second"), 1);
        EXPECT_EQ(spooler.Jobs().front().ReleaseOrder, c.releasedOrder) << c.refusals;
        spooler.FailReleases(0);
        job.Finish();
        EXPECT_EQ(spooler.Jobs().back().ReleaseOrder, c.releasedOrder + 1) << c.refusals;
    }
}

// The engine window learns through its own message queue, with the file index of the time.
TEST_F(SpoolJobTest, PostsTheWritableMessageToTheEngineWindow) {
    struct Engine : Receiver {
        void HandleMessage(Message& m) override { seen.emplace_back(m.msg, m.wparam); }
        std::vector<std::pair<MessageId, WParam>> seen;
    };
    Looper looper;
    Engine engine;
    WindowHandle window(engine);
    constexpr TimerId kWatchdog = 99;
    looper.SetTimer(window.get(), kWatchdog, std::chrono::seconds(10));

    // PostWritableTo posts WM_SEND_WRITABLE to the window with the file index as wparam: 4 for the
    // start, then 5 for the write made after SetFileIndex.
    CSpoolJob job(CSpoolJob::PostWritableTo(window.get()), 4);
    ASSERT_EQ(job.Open("local", kPort), 1);
    ASSERT_EQ(job.StartDocument("doc"), 1);
    job.SetFileIndex(5);
    WriteAll(job, "data");
    // The messages are posted, so they arrive only while the looper runs.
    looper.RunUntil([&] { return engine.seen.size() >= 2; });
    const std::vector<std::pair<MessageId, WParam>> expected = {{WM_SEND_WRITABLE, 4},
                                                                {WM_SEND_WRITABLE, 5}};
    EXPECT_EQ(engine.seen, expected);
}

}  // namespace
}  // namespace pdv

// A printer that misbehaves: nothing sent is lost or doubled, the prompt shows what is wrong,
// and every file still gets exactly one result.

#include "delivery/CPrintExeDlg.h"
#include "delivery/EngineFixture.h"

namespace pdv::test {
namespace {

using Faults = EngineFixture;

// The printer is unreachable before Start, so the first open fails and the prompt opens; no button
// is pressed afterwards. Making the printer reachable is therefore the only thing that can end the
// wait. Exactly one job and one started progress window afterwards show that the automatic
// attempts fed a single delivery.
TEST_F(Faults, PrinterOffAtStartIsRetriedByItselfUntilItAnswers) {
    const std::string content = PdfContent(20000);
    AddFile("a.pdf", content);
    printer->SetReachable(false);
    Start();

    const auto prompt = WaitForPrompt();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(driver.Text(*prompt, IDC_LAB_ERR_STRING), kCommunicationText);
    EXPECT_EQ(driver.Text(*prompt, IDC_LAB_PRINTER_NAME), "Printer: Model B (127.0.0.9)");
    EXPECT_EQ(driver.Text(*prompt, IDC_BTN_RETRY), "Try again");
    // Four quick attempts, then one more every retry interval without anyone pressing Retry.
    EXPECT_TRUE(printer->WaitFor([](const PrinterState& s) { return s.openAttempts >= 8; }));
    EXPECT_TRUE(printer->State().jobs.empty());
    // A file is decided only once the printer has taken it, so an unreachable printer must leave
    // the result list empty.
    EXPECT_TRUE(observer.Log().results.empty()) << "a file was decided while nothing was sent";

    printer->SetReachable(true);
    ExpectRunEnds();
    EXPECT_EQ(Codes(), std::vector<uint16_t>{kResultSent});
    ASSERT_EQ(printer->State().jobs.size(), 1u);
    ExpectWholeJob(printer->State().jobs[0], content);
    EXPECT_EQ(observer.Log().progressWindowsStarted, 1);
}

// The label of the language file is a format: "%%" shows as "%", as in every other format text
// of the file, and only its "%s" takes the printer.
TEST_F(Faults, PromptLabelIsAFormatOfTheLanguageFile) {
    // The language file is rewritten under the name settings.LanguageFile points to before Start,
    // so the run reads the changed label. Only the text up to the first comma is replaced, so the
    // numbers after it stay as they were.
    std::string language = ReadFile(setup.LanguagePath);
    const std::string label = "IDC_LAB_PRINTER_NAME=Printer: %s,";
    ASSERT_NE(language.find(label), std::string::npos);
    language.replace(language.find(label), label.size(),
                     "IDC_LAB_PRINTER_NAME=Printer %%1 %d: %s (%%s),");
    folder.Write("English.ini", language);
    AddFile("a.pdf", PdfContent(100));
    printer->SetReachable(false);
    Start();
    const auto prompt = WaitForPrompt();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(driver.Text(*prompt, IDC_LAB_PRINTER_NAME),
              "Printer %1 %d: Model B (127.0.0.9) (%s)");
    ASSERT_TRUE(driver.Click(*prompt, IDCANCEL));
    ExpectRunEnds();
}

// The fake printer reads 16000 bytes and then refuses every write, which is the busy case rather
// than the unreachable one.
TEST_F(Faults, PrinterThatStopsReadingGetsTheBusyPromptAndRetryGoesOnWhereItStopped) {
    const std::string content = PdfContent(40000);
    AddFile("a.pdf", content);
    printer->StopReadingAfter(16000);
    Start();

    const auto prompt = WaitForPrompt();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(driver.Text(*prompt, IDC_LAB_ERR_STRING), kBusyText);
    // The refused piece, then five refused retries before the prompt.
    EXPECT_EQ(printer->State().refusedWrites, 1 + CPrintExeDlg::kBusyRetries);
    EXPECT_TRUE(observer.Log().results.empty());

    // Reading is restored before Retry is pressed, so the next write is taken. ExpectWholeJob
    // fails if the file's bytes occur twice, so a single whole job shows the retry went on from
    // the refused piece and did not resend the first 16000 bytes.
    printer->SetReading(true, false);
    ASSERT_TRUE(driver.Click(*prompt, IDC_BTN_RETRY));
    ExpectRunEnds();
    EXPECT_EQ(Codes(), std::vector<uint16_t>{kResultSent});
    ASSERT_EQ(printer->State().jobs.size(), 1u);
    ExpectWholeJob(printer->State().jobs[0], content);
}

// The prompt appears after the writes are refused, by which time the progress window is open.
TEST_F(Faults, PromptOpensOverItsPrintersProgressWindow) {
    AddFile("a.pdf", PdfContent(40000));
    printer->StopReadingAfter(16000);
    Start();
    const auto prompt = WaitForPrompt();
    ASSERT_TRUE(prompt);
    const auto place = driver.Inspect(*prompt, [](const Dialog& d) { return d.WindowRect(); });
    ASSERT_TRUE(place);
    // Centred on the progress window at (100, 200)-(500, 400).
    EXPECT_NEAR((place->left + place->right) / 2, 300, 1);
    EXPECT_NEAR((place->top + place->bottom) / 2, 300, 1);
    // Reading is restored and Retry pressed only so the run can end before ExpectRunEnds'
    // 20-second limit.
    printer->SetReading(true, false);
    ASSERT_TRUE(driver.Click(*prompt, IDC_BTN_RETRY));
    ExpectRunEnds();
}

TEST_F(Faults, PromptsOfPrintersNotYetReachedTileLikeTheirProgressWindows) {
    // The second of three printers, off from the start: no progress window yet.
    AddFile("a.pdf", PdfContent(100));
    // JobIndex 1 of an OutputCount of 3 gives this run the second place among three printers.
    target.JobIndex = 1;
    target.OutputCount = 3;
    printer->SetReachable(false);
    Start();
    const auto prompt = WaitForPrompt();
    ASSERT_TRUE(prompt);
    const auto place = driver.Inspect(*prompt, [](const Dialog& d) { return d.WindowRect(); });
    ASSERT_TRUE(place);
    // Right of where the first printer's would be, on the bottom of the 1024 x 728 work area.
    EXPECT_EQ(place->left, place->Width() + 10);
    EXPECT_EQ(place->bottom, 728);
    ASSERT_TRUE(driver.Click(*prompt, IDCANCEL));
    ExpectRunEnds();
}

// The connection resets after 12000 bytes of the 30000-byte first file. That broken job stays
// recorded, so three jobs are expected: the broken one, the whole first file again, then the
// second file.
TEST_F(Faults, PrinterThatResetsMidFileGetsTheFileAgainAfterRetry) {
    const std::string first = PdfContent(30000);
    const std::string second = PdfContent(500);
    AddFile("a.pdf", first);
    AddFile("b.pdf", second);
    printer->ResetAfter(12000);
    Start();

    const auto prompt = WaitForPrompt();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(driver.Text(*prompt, IDC_LAB_ERR_STRING), kBusyText);
    EXPECT_TRUE(observer.Log().results.empty());
    ASSERT_TRUE(driver.Click(*prompt, IDC_BTN_RETRY));
    ExpectRunEnds();

    EXPECT_EQ(Codes(), (std::vector<uint16_t>{kResultSent, kResultSent}));
    const auto jobs = printer->State().jobs;
    ASSERT_EQ(jobs.size(), 3u);
    // The broken job must not hold the whole first file, or its reset would prove nothing.
    EXPECT_EQ(jobs[0].bytes.find(first), std::string::npos) << "the broken job looks whole";
    // fileIndex 0 shows the retried job is the first file sent again from its beginning, not the
    // second file.
    EXPECT_EQ(jobs[1].fileIndex, 0);
    ExpectWholeJob(jobs[1], first);
    ExpectWholeJob(jobs[2], second);
}

// answer is what the scripted message box returns, codes is the expected result of each of the two
// files, and lastProgress is the last message the progress window receives.
struct CancelCase {
    const char* title;
    DialogResult answer;
    std::vector<uint16_t> codes;
    MessageId lastProgress;
};

class CancelFirstOfTwo : public EngineFixture, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelFirstOfTwo, AsksWhetherToGoOnAndReportsBothFiles) {
    const CancelCase& c = GetParam();
    const std::string second = PdfContent(3000);
    AddFile("a.pdf", PdfContent(30000));
    AddFile("b.pdf", second);
    Backend().ScriptAnswers({c.answer});
    printer->StopReadingAfter(9000);
    Start();
    // Waiting for a refused write makes the Cancel land while the first file is still mid-job.
    ASSERT_TRUE(printer->WaitFor([](const PrinterState& s) { return s.refusedWrites >= 1; }));
    observer.PressCancel();
    // Reading is restored only after the first file has its result, so the cancelled job cannot be
    // taken by the printer first.
    ASSERT_TRUE(observer.WaitFor([](const RunLog& log) { return !log.results.empty(); }));
    printer->SetReading(true);
    ExpectRunEnds();

    EXPECT_EQ(Codes(), c.codes);
    const auto boxes = Backend().TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kNextFileText);
    EXPECT_EQ(boxes[0].caption, "Prindova Test");
    // The question opens over the progress window whose Cancel was pressed.
    EXPECT_EQ(boxes[0].owner, observer.Log().progressWindow);
    const auto jobs = printer->State().jobs;
    ASSERT_FALSE(jobs.empty());
    EXPECT_TRUE(jobs[0].aborted);
    // Only the Yes answer sends the second file, so only then is a second, whole job checked.
    if (c.codes[1] == kResultSent) {
        ASSERT_EQ(jobs.size(), 2u);
        ExpectWholeJob(jobs[1], second);
    }
    const RunLog log = observer.Log();
    ASSERT_FALSE(log.progress.empty());
    // Yes ends with WM_PROGRESS_DONE and No with WM_PROGRESS_CANCEL. In both cases exactly one
    // progress window ends.
    EXPECT_EQ(log.progress.back().msg, c.lastProgress);
    EXPECT_EQ(log.progressWindowsEnded, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CancelFirstOfTwo,
    ::testing::Values(
        CancelCase{"Yes", DialogResult::Yes, {kResultCancelled, kResultSent}, WM_PROGRESS_DONE},
        CancelCase{
            "No", DialogResult::No, {kResultCancelled, kResultCancelled}, WM_PROGRESS_CANCEL}),
    [](const auto& info) { return std::string(info.param.title); });

// With no file left to ask about, no message box is shown. The progress window ends with
// WM_PROGRESS_DONE, unlike the No answer with two files.
TEST_F(Faults, CancelDuringTheLastFileEndsTheRunWithoutAQuestion) {
    AddFile("a.pdf", PdfContent(30000));
    printer->StopReadingAfter(9000);
    Start();
    ASSERT_TRUE(printer->WaitFor([](const PrinterState& s) { return s.refusedWrites >= 1; }));
    observer.PressCancel();
    ExpectRunEnds();

    EXPECT_EQ(Codes(), std::vector<uint16_t>{kResultCancelled});
    EXPECT_TRUE(Backend().TakeBoxes().empty());
    EXPECT_TRUE(printer->State().jobs.at(0).aborted);
    EXPECT_EQ(observer.Log().progress.back().msg, WM_PROGRESS_DONE);
}

// Cancel in the connect-retry prompt gives each of the three files a kResultCancelled result, and
// nothing reaches the printer.
TEST_F(Faults, CancelInThePromptReportsEveryRemainingFile) {
    AddFile("a.pdf", PdfContent(100));
    AddFile("b.pdf", PdfContent(100));
    AddFile("c.pdf", PdfContent(100));
    printer->SetReachable(false);
    Start();
    const auto prompt = WaitForPrompt();
    ASSERT_TRUE(prompt);
    ASSERT_TRUE(driver.Click(*prompt, IDCANCEL));
    ExpectRunEnds();
    EXPECT_EQ(Codes(),
              (std::vector<uint16_t>{kResultCancelled, kResultCancelled, kResultCancelled}));
    EXPECT_TRUE(printer->State().jobs.empty());
}

}  // namespace
}  // namespace pdv::test

// A file counts as sent only once the printer has taken every byte of its job; the copies of a
// job and the pages of a split file go as their own header says; the ways a run can break
// between and at the end of jobs still give every file exactly one true result.

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>

#include "delivery/CPrintExeDlg.h"
#include "delivery/EngineFixture.h"
#include "delivery/JobHeader.h"

namespace pdv::test {
namespace {

using Delivery = EngineFixture;

const std::string kTiffSignature("II*\0", 4);

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

struct HeldCase {
    const char* title;
    int button;  // pressed in the busy prompt
    uint16_t code;
};
void PrintTo(const HeldCase& c, std::ostream* out) {
    *out << c.title;
}

class HeldJob : public EngineFixture, public ::testing::WithParamInterface<HeldCase> {};

// The printer took every piece but acknowledges nothing: the file is not sent until it does.
TEST_P(HeldJob, IsBusyUntilThePrinterTakesTheWholeJob) {
    const HeldCase& c = GetParam();
    const std::string content = PdfContent(20000);
    AddFile("a.pdf", content);
    printer->HoldJobs(true);
    Start();

    const auto prompt = WaitForPrompt();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(driver.Text(*prompt, IDC_LAB_ERR_STRING), kBusyText);
    EXPECT_TRUE(observer.Log().results.empty()) << "decided while the printer held the job";
    ASSERT_EQ(printer->State().jobs.size(), 1u);
    ExpectWholeJob(printer->State().jobs[0], content);

    if (c.button == IDC_BTN_RETRY) {
        // Retry waits on; the printer taking the job ends the wait by itself.
        ASSERT_TRUE(driver.Click(*prompt, IDC_BTN_RETRY));
        const int checks = printer->State().deliveryChecks;
        ASSERT_TRUE(
            printer->WaitFor([&](const PrinterState& s) { return s.deliveryChecks > checks + 3; }));
        EXPECT_TRUE(observer.Log().results.empty());
        printer->HoldJobs(false);
    } else {
        ASSERT_TRUE(driver.Click(*prompt, c.button));
    }
    ExpectRunEnds();
    EXPECT_EQ(Codes(), std::vector<uint16_t>{c.code});
    EXPECT_EQ(printer->State().jobs.at(0).aborted, c.code != kResultSent);
}

INSTANTIATE_TEST_SUITE_P(Buttons, HeldJob,
                         ::testing::Values(HeldCase{"Retry", IDC_BTN_RETRY, kResultSent},
                                           HeldCase{"Cancel", IDCANCEL, kResultCancelled}),
                         [](const auto& info) { return std::string(info.param.title); });

TEST_F(Delivery, CancelInTheProgressWindowWhileThePrinterHoldsTheJob) {
    AddFile("a.pdf", PdfContent(5000));
    printer->HoldJobs(true);
    Start();
    ASSERT_TRUE(printer->WaitFor([](const PrinterState& s) { return s.deliveryChecks > 0; }));
    observer.PressCancel();
    ExpectRunEnds();
    EXPECT_EQ(Codes(), std::vector<uint16_t>{kResultCancelled});
    EXPECT_TRUE(printer->State().jobs.at(0).aborted);
}

// A break before the printer took the whole job, also one on the trailer alone: the file is not
// sent; Retry sends it again from its beginning, and it is reported once.
struct BreakCase {
    const char* title;
    bool onTrailer;
};
void PrintTo(const BreakCase& c, std::ostream* out) {
    *out << c.title;
}

class BreakAtTheEnd : public EngineFixture, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(BreakAtTheEnd, LeavesTheFileUnsentUntilRetrySendsItAgain) {
    const std::string first = PdfContent(20000);
    const std::string second = PdfContent(700);
    const std::string path = AddFile("a.pdf", first);
    AddFile("b.pdf", second);
    if (GetParam().onTrailer) {
        // The header as the engine makes it (its time has a fixed width), then the data: the
        // connection breaks on the trailer.
        JobHeader job(settings);
        const std::span<const uint8_t> head(reinterpret_cast<const uint8_t*>(first.data()), 64);
        ASSERT_EQ(job.MatchFileType({&models[0], printer->Caps(), 1}, path, first.size(), head),
                  kResultSent);
        const std::string header =
            job.ComposeJobHeader({&models[0], printer->Caps(), 1}, path, 0, first.size(), {});
        printer->ResetAfter(header.size() + first.size() + 1);
    } else {
        printer->HoldJobs(true, true);
    }
    Start();

    const auto prompt = WaitForPrompt();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(driver.Text(*prompt, IDC_LAB_ERR_STRING), kBusyText);
    EXPECT_TRUE(observer.Log().results.empty()) << "a broken job was reported";
    printer->HoldJobs(false);
    ASSERT_TRUE(driver.Click(*prompt, IDC_BTN_RETRY));
    ExpectRunEnds();

    EXPECT_EQ(Codes(), (std::vector<uint16_t>{kResultSent, kResultSent}));
    const auto jobs = printer->State().jobs;
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[1].fileIndex, 0);
    ExpectWholeJob(jobs[1], first);
    ExpectWholeJob(jobs[2], second);
}

INSTANTIATE_TEST_SUITE_P(Places, BreakAtTheEnd,
                         ::testing::Values(BreakCase{"AfterTheTrailer", false},
                                           BreakCase{"OnTheTrailer", true}),
                         [](const auto& info) { return std::string(info.param.title); });

// Collated copies to a printer without a hard disk: a printer-language job carries its data three
// times, and the TIFF after it carries its data once with the printer told the quantity.
TEST_F(Delivery, CollatedCopiesFollowEachJobsOwnHeader) {
    models[0].FileTypes.push_back(Rule("tif", kTiffSignature, "TIFF", kTypeTif));
    printer = std::make_shared<FakePrinter>(0);
    settings.Collate = 1;
    target.PrnCopies = 3;
    const std::string language = ") HP-PCL XL;2;0\n" + std::string(9000, 'L');
    std::string tiff = kTiffSignature + std::string(5000, 'T');
    AddFile("a.prn", language);
    AddFile("b.tif", tiff);
    Start();
    ExpectRunEnds();

    EXPECT_EQ(Codes(), (std::vector<uint16_t>{kResultSent, kResultSent}));
    const auto jobs = printer->State().jobs;
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(Count(jobs[0].bytes, language), 3u);
    EXPECT_EQ(Count(jobs[0].bytes, "EMUQTY"), 0u);
    EXPECT_EQ(Count(jobs[1].bytes, tiff), 1u);
    EXPECT_EQ(Count(jobs[1].bytes, "@PJL SET EMUQTY=3\n"), 1u);
    // The progress bar counts to three times the first file.
    const RunLog log = observer.Log();
    const auto firstTotal = std::find_if(log.progress.begin(), log.progress.end(),
                                         [](const auto& e) { return e.msg == WM_PROGRESS_SENT; });
    ASSERT_NE(firstTotal, log.progress.end());
    EXPECT_EQ(firstTotal->wparam, 3 * language.size());
}

// A printer that answers no more between two files: the prompt in connect-retry mode, and Retry
// sends the second file.
TEST_F(Delivery, ReconnectionThatFailsBetweenTwoFilesWaitsForRetry) {
    const std::string second = PdfContent(900);
    AddFile("a.pdf", PdfContent(3000));
    AddFile("b.pdf", second);
    printer->HoldJobs(true);
    Start();
    ASSERT_TRUE(printer->WaitFor([](const PrinterState& s) { return s.deliveryChecks > 0; }));
    printer->SetReachable(false);
    printer->HoldJobs(false);

    const auto prompt = WaitForPrompt();
    ASSERT_TRUE(prompt);
    ASSERT_TRUE(observer.WaitFor([](const RunLog& log) { return log.results.size() == 1; }));
    const int opens = printer->State().openAttempts;
    ASSERT_TRUE(driver.Click(*prompt, IDC_BTN_RETRY));
    // Still away: the prompt stays and retries by itself.
    ASSERT_TRUE(printer->WaitFor([&](const PrinterState& s) {
        return s.openAttempts >= opens + 2 * CPrintExeDlg::kOpenAttempts;
    }));
    EXPECT_TRUE(PromptVisible());
    printer->SetReachable(true);
    ExpectRunEnds();

    EXPECT_EQ(Codes(), (std::vector<uint16_t>{kResultSent, kResultSent}));
    const auto jobs = printer->State().jobs;
    ASSERT_EQ(jobs.size(), 2u);
    ExpectWholeJob(jobs[1], second);
}

class SplitTiff : public EngineFixture {
  protected:
    // Three pages: Group 4, JPEG, Group 4, each in one strip, so that the file is split. Made
    // once for the suite.
    static std::string ThreePages() {
        static TempDir made;
        static const bool ok = [] {
            const std::string command =
                "cd '" + made.path() +
                "' && timeout 60 sh -c \""
                "convert -size 200x150 xc:white -fill black -draw 'rectangle 10,10 60,50' "
                "-monochrome -compress group4 g4a.tif && "
                "convert -size 96x64 gradient:red-blue -compress jpeg -quality 80 rgb.tif && "
                "convert -size 180x120 xc:white -fill black -draw 'line 0,0 179,119' "
                "-monochrome -compress group4 g4b.tif && "
                "tiffcp -r 9999 g4a.tif rgb.tif g4b.tif three.tif\" >/dev/null 2>&1";
            return std::system(command.c_str()) == 0;
        }();
        return ok ? made / "three.tif" : std::string();
    }
    std::string MakeThreePages() {
        const std::string source = ThreePages();
        if (source.empty()) return {};
        std::ifstream in(source, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        return folder.Write("three.tif", bytes);
    }
    void AddPageRules(bool jpeg) {
        models[0].FileTypes.push_back(Rule("tif", kTiffSignature, "TIFF", kTypeTif));
        if (jpeg) models[0].FileTypes.push_back(Rule("jpg", "\xFF\xD8", "JPEG", kTypeJpg));
    }
};

TEST_F(SplitTiff, ThreePagesGoAsThreeJobsAndOneResult) {
    const std::string path = MakeThreePages();
    ASSERT_FALSE(path.empty()) << "convert or tiffcp failed";
    AddPageRules(true);
    settings.Duplex = kDuplexLongEdge;
    models[0].Bindings = {OptionEntry{}};
    files.Files[files.Count++] = path;
    AddFile("c.pdf", PdfContent(400));
    Start();
    ExpectRunEnds();

    EXPECT_EQ(Codes(), (std::vector<uint16_t>{kResultSent, kResultSent}));
    const auto jobs = printer->State().jobs;
    ASSERT_EQ(jobs.size(), 4u);
    for (int page = 1; page <= 3; ++page) {
        const std::string& job = jobs[page - 1].bytes;
        const std::string name = "@PJL JOB NAME=\"three00" + std::to_string(page) + ".tif\"";
        EXPECT_NE(job.find(name), std::string::npos) << job.substr(0, 400);
        EXPECT_EQ(job.find("DUPLEX"), std::string::npos) << "page " << page;
        EXPECT_EQ(job.find("BINDING"), std::string::npos) << "page " << page;
        EXPECT_EQ(jobs[page - 1].fileIndex, 0);
    }
    EXPECT_NE(jobs[1].bytes.find("LANGUAGE=JPEG"), std::string::npos);
    // The one result of the file came after its last page was taken.
    const RunLog log = observer.Log();
    ASSERT_EQ(log.results.size(), 2u);
    EXPECT_EQ(log.results[0].Path.view(), path);
}

TEST_F(SplitTiff, PageTypeTheModelLacksRefusesTheFile) {
    const std::string path = MakeThreePages();
    ASSERT_FALSE(path.empty()) << "convert or tiffcp failed";
    AddPageRules(false);
    files.Files[files.Count++] = path;
    const std::string after = PdfContent(400);
    AddFile("c.pdf", after);
    Start();
    ExpectRunEnds();

    EXPECT_EQ(Codes(), (std::vector<uint16_t>{kResultNotSupported, kResultSent}));
    const auto jobs = printer->State().jobs;
    // The first page went before the second was found unprintable; nothing of a JPEG page.
    for (const ReceivedJob& job : jobs)
        EXPECT_EQ(job.bytes.find("LANGUAGE=JPEG"), std::string::npos);
    ASSERT_FALSE(jobs.empty());
    ExpectWholeJob(jobs.back(), after);
}

TEST(RetryInterval, ComesFromRetryTimeWithZeroMeaningThirtySeconds) {
    const struct {
        uint32_t retryTime;
        long long ms;
    } cases[] = {{0, 30000}, {1, 1000}, {30, 30000}, {1000, 1000000}};
    for (const auto& c : cases)
        EXPECT_EQ(CPrintExeDlg::RetryInterval(c.retryTime).count(), c.ms) << c.retryTime;
}

}  // namespace
}  // namespace pdv::test

/*
 * Tests the parts of a print run: the single-conversion FillText, DistributeCopies for the tandem
 * and delivery copy modes, the choice of route in ChooseWayOn, and PrintRun itself. PrintRun is
 * driven through FakeRun, whose result thread is a real CResultThread. Each of its send threads
 * posts one result record per file, with a chosen code, straight to the result window. The
 * fixture's four printers and three files fix how many send threads and records a run should see.
 * The tests compare those numbers with the RunOutcome.
 */
#include <mutex>
#include <string>

#include "RunFixtures.h"
#include "app/PrintRun.h"
#include "app/PrintRunText.h"
#include "app/WayOn.h"
#include "delivery/CResultThread.h"

namespace pdv::test {
namespace {

// Kind 0 gets a plain address as its Port and any other kind a socket URL. The queue and driver
// names are always set, so a test can see which kinds carry them on.
PrinterEntry Printer(const char* model, bool output, uint16_t copies = 1, uint16_t kind = 0) {
    PrinterEntry p{};
    p.ModelName = model;
    p.KindPort = kind;
    p.OutPut = output ? 1 : 0;
    p.PrnCopies = copies;
    p.Port = kind == 0 ? "127.0.0.2" : "socket://127.0.0.2:9100";
    p.IpAddress[0] = 127;
    p.IpAddress[3] = 2;
    p.PrinterName = "queue";
    p.DriverName = "driver";
    return p;
}

TEST(FillText, FillsTheFirstConversionOnly) {
    struct Case {
        const char* format;
        const char* conversion;
        const char* value;
        const char* expected;
    };
    // Only the first conversion of the asked kind is filled in, and "%%" becomes "%". Other
    // conversions stay as written, for example "%n%d%x" with "%s" asked for is left unchanged.
    const Case cases[] = {
        {"File Name : %s", "%s", "a.pdf", "File Name : a.pdf"},
        {"larger than %d MB", "%d", "64", "larger than 64 MB"},
        {"%s and %s", "%s", "x", "x and %s"},
        {"100%% of %s", "%s", "x", "100% of x"},
        {"%%s is %s", "%s", "x", "%s is x"},  // an escaped sign starts no conversion
        {"%n%d%x", "%s", "x", "%n%d%x"},  // nothing but the asked conversion is read
        {"no conversion", "%s", "x", "no conversion"},
        {"", "%s", "x", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(FillText(c.format, c.conversion, c.value), c.expected);
    }
}

TEST(DistributeCopies, DeliveryAndTandem) {
    struct Case {
        const char* title;
        int copyMode;
        uint16_t copies;
        std::vector<bool> output;
        std::vector<uint16_t> expected;
    };
    // Tandem divides the copies over the output printers and gives the remainder one copy each to
    // the first ones. For 8 on 3, that is 2 each with 2 left over, so {3,3,2}; for 2 on 3, it is
    // {1,1,0}. Delivery gives each output printer the full count.
    const Case cases[] = {
        {"tandem 7 on 3", 0, 7, {true, true, true}, {3, 2, 2}},
        {"tandem 8 on 3", 0, 8, {true, true, true}, {3, 3, 2}},
        {"tandem 2 on 3", 0, 2, {true, true, true}, {1, 1, 0}},
        {"tandem skips printers that do not print", 0, 5, {true, false, true}, {2, 0, 2}},
        {"delivery 4", 1, 4, {true, true, true}, {4, 4, 4}},
        {"delivery only to output printers", 1, 4, {false, true}, {0, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        PrintSettings s;
        s.CopyMode = c.copyMode;
        s.Copies = c.copies;
        s.PrinterNum = static_cast<uint16_t>(c.output.size());
        for (std::size_t i = 0; i < c.output.size(); ++i)
            s.Printers[i] = Printer("M", c.output[i], 77);
        DistributeCopies(s);
        std::vector<uint16_t> got;
        for (std::size_t i = 0; i < c.output.size(); ++i) got.push_back(s.Printers[i].PrnCopies);
        EXPECT_EQ(got, c.expected);
    }
}

TEST(WayOn, ChoosesByPrintersDialogAndFiles) {
    struct Case {
        const char* title;
        int printers;
        int showDialog;
        int files;
        bool anyOutput;
        WayOnRoute expected;
    };
    // With no printer the selection window comes first. A wanted window or no file leads to the
    // main window. Files with an output printer lead to a print run, and files without one lead to
    // the selection error.
    const Case cases[] = {
        {"no printer", 0, 0, 2, true, WayOnRoute::SelectPrinters},
        {"window wanted", 2, 1, 2, true, WayOnRoute::MainWindow},
        {"no file", 2, 0, 0, true, WayOnRoute::MainWindow},
        {"files and output printers", 2, 0, 2, true, WayOnRoute::PrintRun},
        {"no printer marked for output", 2, 0, 2, false, WayOnRoute::SelectError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        PrintSettings s;
        s.PrinterNum = static_cast<uint16_t>(c.printers);
        s.ShowDialog = c.showDialog;
        // When anyOutput is set, only printer 1 is marked for output.
        for (int i = 0; i < c.printers; ++i) s.Printers[i] = Printer("M", c.anyOutput && i == 1);
        FileList files{};
        files.Count = static_cast<uint16_t>(c.files);
        EXPECT_EQ(ChooseWayOn(s, files), c.expected);
    }
}

// Send threads that report an outcome per file straight away, as told.
class FakeRun : public PrintRunParts {
  public:
    FakeRun(std::string languageFile, std::atomic<int32_t>& live)
        : languageFile_(std::move(languageFile)), live_(live) {}

    std::unique_ptr<ResultWindowThread> MakeResultThread(int32_t autoClose) override {
        return std::make_unique<CResultThread>(autoClose, languageFile_, live_, nullptr);
    }
    std::unique_ptr<Thread> MakeSendThread(const SendTarget& target, const PrintSettings&,
                                           const FileList& files) override {
        {
            std::lock_guard lock(mutex);
            targets.push_back(target);
        }
        // The thread captures this, for code, and files by reference. Both must outlive the
        // thread. It posts one record per file to the result window named in its target.
        return std::make_unique<Thread>([this, target, &files] {
            for (int i = 0; i < files.Count; ++i) {
                ResultRecord r{};
                r.ModelName = target.ModelName;
                r.Path = files.Files[i];
                r.Code = code;
                Looper::Post(target.ResultWindow, WM_RESULT_RECORD, 0, 0,
                             MakePayload<ResultRecord>(r));
            }
            return 0;
        });
    }

    std::mutex mutex;
    std::vector<SendTarget> targets;
    uint16_t code = kResultSent;

  private:
    std::string languageFile_;
    std::atomic<int32_t>& live_;
};

// Printers 0 and 3 print, the last one being of kind 2. Printer 1 is marked for output but has 0
// copies, and printer 2 is not marked. So two send threads are expected, and 3 files times 2
// printers gives 6 records.
class PrintRunTest : public RunWindowsTest {
  protected:
    PrintRunTest() {
        settings.PrinterNum = 4;
        settings.Printers[0] = Printer("Acme LX500", true, 2);
        settings.Printers[1] = Printer("Acme MX100", true, 0);  // prints nothing
        settings.Printers[2] = Printer("Acme RV230", false, 1);
        settings.Printers[3] = Printer("Acme RV230", true, 1, 2);
        settings.AutoCloseTime = 1;
        files.Count = 3;
        files.Files[0] = "/srv/a.pdf";
        files.Files[1] = "/srv/b.tif";
        files.Files[2] = "/srv/c.doc";
    }
    PrintSettings settings;
    FileList files{};
    FakeRun parts{languageFile, live};
};

TEST_F(PrintRunTest, OneSendThreadPerPrinterThatPrintsAndEveryOutcomeCounted) {
    const RunOutcome outcome = PrintRun(settings, files, parts, std::chrono::milliseconds(10));
    ASSERT_EQ(parts.targets.size(), 2u);
    // The targets are sorted by JobIndex, so the checks below do not depend on the order in which
    // the send threads were asked for.
    std::sort(parts.targets.begin(), parts.targets.end(),
              [](const SendTarget& a, const SendTarget& b) { return a.JobIndex < b.JobIndex; });
    const SendTarget& network = parts.targets[0];
    const SendTarget& local = parts.targets[1];
    // OutputCount is 2, the number of printers that send. The kind-0 printer gets an empty
    // PrinterName even though it has "queue", while the kind-2 printer keeps its queue and driver
    // names.
    EXPECT_EQ(std::tuple(network.ModelName.view(), network.JobIndex, network.OutputCount,
                         network.PrnCopies, network.PrinterName.view()),
              std::tuple(std::string_view("Acme LX500"), 0, 2, uint16_t{2}, std::string_view("")));
    EXPECT_EQ(std::tuple(local.ModelName.view(), local.JobIndex, local.OutputCount,
                         local.PrinterName.view(), local.DriverName.view(), local.KindPort),
              std::tuple(std::string_view("Acme RV230"), 1, 2, std::string_view("queue"),
                         std::string_view("driver"), uint16_t{2}));
    EXPECT_NE(network.ResultWindow, 0u);
    // Both send threads report to one shared result window.
    EXPECT_EQ(network.ResultWindow, local.ResultWindow);
    // The result window closed by itself after AutoCloseTime, so the run came back.
    EXPECT_EQ(std::tuple(outcome.started, outcome.expected, outcome.reported, outcome.sent),
              std::tuple(true, 6, 6, 6));
    EXPECT_TRUE(outcome.AllSent());
}

TEST_F(PrintRunTest, ACancelledFileMeansNotEverythingWasSent) {
    parts.code = kResultCancelled;
    const RunOutcome outcome = PrintRun(settings, files, parts, std::chrono::milliseconds(10));
    // Every file is still reported, but none counts as sent, so AllSent is false.
    EXPECT_EQ(std::tuple(outcome.reported, outcome.sent), std::tuple(6, 0));
    EXPECT_FALSE(outcome.AllSent());
}

TEST_F(PrintRunTest, NoResultWindowSendsNothing) {
    // A language file that cannot be read still gives the built-in window; a window that cannot
    // be made at all (no backend font) is what ends the run.
    struct NoWindow : ResultWindowThread {
        NoWindow() : ResultWindowThread([] { return 0; }) {}
        Hwnd Window() const override { return 0; }
        int Reported() const override { return 0; }
        int Sent() const override { return 0; }
        int Cancelled() const override { return 0; }
    };
    struct Parts : FakeRun {
        using FakeRun::FakeRun;
        std::unique_ptr<ResultWindowThread> MakeResultThread(int32_t) override {
            return std::make_unique<NoWindow>();
        }
    } noWindow{languageFile, live};
    const RunOutcome outcome = PrintRun(settings, files, noWindow, std::chrono::milliseconds(10));
    EXPECT_FALSE(outcome.started);
    EXPECT_TRUE(noWindow.targets.empty());
}

}  // namespace
}  // namespace pdv::test

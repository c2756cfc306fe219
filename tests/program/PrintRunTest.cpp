#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

#include "delivery/JobHeader.h"
#include "program/PrintRun.h"
#include "program/WayOn.h"
#include "support/FakePrinter.h"
#include "support/FileTypeRules.h"
#include "support/RunFixtures.h"

namespace pdv::test {
namespace {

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

TEST(WayOn, ChoosesByPrintersDialogAndFiles) {
    struct Case {
        const char* title;
        int printers;
        int showDialog;
        int files;
        bool anyOutput;
        WayOnRoute expected;
    };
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
        for (int i = 0; i < c.printers; ++i) s.Printers[i] = Printer("M", c.anyOutput && i == 1);
        FileList files{};
        files.Count = static_cast<uint16_t>(c.files);
        EXPECT_EQ(ChooseWayOn(s, files), c.expected);
    }
}

// A model that takes the run's PDF files (its first rule only names its types).
ModelProfile Model(const char* name) {
    ModelProfile model;
    model.MachineName = name;
    model.FileTypes = {Rule("all", "", "ALL", kTypeKrm), Rule("pdf", "%PDF", "PDF", kTypePdf)};
    return model;
}

// Print runs on the headless windows, each printer's engine on a fake printer of its own.
class PrintRunTest : public RunWindowsTest {
  protected:
    PrintRunTest() {
        settings.PrinterNum = 4;
        settings.Printers[0] = Printer("Acme LX500", true, 2);
        settings.Printers[1] = Printer("Acme MX100", true, 0);  // prints nothing
        settings.Printers[2] = Printer("Acme RV230", false, 1);
        settings.Printers[3] = Printer("Acme RV230", true, 1, 2);
        settings.AutoCloseTime = 1;
        settings.Models = &models;
        setup.LanguagePath = languageFile;
        settings.Setup = &setup;
        files.Count = 3;
        files.Files[0] = dir.Write("a.pdf", "%PDF-1.4 a");
        files.Files[1] = dir.Write("b.pdf", "%PDF-1.4 bb");
        files.Files[2] = dir.Write("c.pdf", "%PDF-1.4 ccc");
        // The progress windows close by themselves once their printer is done.
        live = 1;
    }

    // The engines' links go to fake printers, one per printer taking part, made on first use.
    EngineServices Services() {
        EngineServices services;
        services.makeLink = [this](const SendTarget& target, Hwnd engine) {
            std::lock_guard lock(mutex);
            targets[target.JobIndex] = target;
            auto& printer = printers[target.JobIndex];
            if (!printer) {
                printer = std::make_shared<FakePrinter>();
                printer->SetReachable(reachable);
            }
            return printer->Factory()(target, engine);
        };
        services.openPause = std::chrono::milliseconds(10);
        return services;
    }
    RunOutcome Run() {
        CResultThread result(settings.ProgressAutoClose, languageFile, live, nullptr);
        ProgressWindows progress(languageFile, live);
        return PrintRun(settings, files, result, progress, Services(),
                        std::chrono::milliseconds(10));
    }

    std::vector<ModelProfile> models = {Model("Acme LX500"), Model("Acme RV230")};
    SetupRecord setup;
    PrintSettings settings;
    FileList files{};
    bool reachable = true;
    std::mutex mutex;
    std::map<int32_t, SendTarget> targets;  // by job index
    std::map<int32_t, std::shared_ptr<FakePrinter>> printers;
};

TEST_F(PrintRunTest, OneSendThreadPerPrinterThatPrintsAndEveryOutcomeCounted) {
    const RunOutcome outcome = Run();
    ASSERT_EQ(targets.size(), 2u);
    const SendTarget& network = targets.at(0);
    const SendTarget& local = targets.at(1);
    EXPECT_EQ(std::tuple(network.ModelName.view(), network.JobIndex, network.OutputCount,
                         network.PrnCopies, network.PrinterName.view()),
              std::tuple(std::string_view("Acme LX500"), 0, 2, uint16_t{2}, std::string_view("")));
    EXPECT_EQ(std::tuple(local.ModelName.view(), local.JobIndex, local.OutputCount,
                         local.PrinterName.view(), local.DriverName.view(), local.KindPort),
              std::tuple(std::string_view("Acme RV230"), 1, 2, std::string_view("queue"),
                         std::string_view("driver"), uint16_t{2}));
    EXPECT_NE(network.ResultWindow, 0u);
    EXPECT_EQ(network.ResultWindow, local.ResultWindow);
    // The result window closed by itself after AutoCloseTime, so the run came back.
    EXPECT_EQ(std::tuple(outcome.started, outcome.expected, outcome.reported, outcome.sent),
              std::tuple(true, 6, 6, 6));
    EXPECT_TRUE(outcome.AllSent());
    for (const auto& [job, printer] : printers) EXPECT_EQ(printer->State().jobs.size(), 3u);
    // Each printer had its progress window, and the run waited until it had gone.
    int progressWindows = 0;
    for (const auto& window : ui->Windows()) {
        if (window.templateName != "IDD_PROGRESS") continue;
        ++progressWindows;
        EXPECT_TRUE(window.destroyed);
    }
    EXPECT_EQ(progressWindows, 2);
}

TEST_F(PrintRunTest, ACancelledFileMeansNotEverythingWasSent) {
    // Printers that cannot be reached prompt; Cancel there reports each of their files cancelled.
    reachable = false;
    auto run = std::async(std::launch::async, [this] { return Run(); });
    for (int prompt = 0; prompt < 2; ++prompt) {
        const auto window = driver->WaitForWindow("IDD_PRINT_EXE");
        ASSERT_TRUE(window);
        ASSERT_TRUE(driver->Click(*window, IDCANCEL));
        ASSERT_TRUE(driver->WaitForClose(*window));
    }
    const RunOutcome outcome = run.get();
    EXPECT_EQ(std::tuple(outcome.reported, outcome.sent, outcome.cancelled), std::tuple(6, 0, 6));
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
    NoWindow result;
    ProgressWindows progress(languageFile, live);
    const RunOutcome outcome =
        PrintRun(settings, files, result, progress, Services(), std::chrono::milliseconds(10));
    EXPECT_FALSE(outcome.started);
    EXPECT_TRUE(targets.empty());
}

}  // namespace
}  // namespace pdv::test

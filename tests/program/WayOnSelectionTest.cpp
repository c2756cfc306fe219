// The way on with no printer configured: the selection window comes first, and what is chosen
// there (and the search settings edited there) is kept in the settings file.

#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "platform/ui/headless/HeadlessDriver.h"
#include "program/StartUpFixture.h"
#include "support/Watchdog.h"
#include "ui/CSelectPrinterDlg.h"

namespace pdv::test {
namespace {

DeviceInfo Found(const char* model, uint8_t last, uint16_t modelIndex) {
    DeviceInfo d{};
    d.ModelName = model;
    d.Location = "Hall";
    d.KindPort = kKindNetwork;
    d.IpAddress[0] = 10;
    d.IpAddress[3] = last;
    d.Port = "10.0.0." + std::to_string(last);
    d.ModelIndex = modelIndex;
    return d;
}

class WayOnSelection : public StartUpFixture {
  protected:
    // Runs the whole program on a thread of its own, as the program thread; the selection
    // window's searches find `found`, its settings window applies `edit`.
    void Start() {
        install.Install();
        app = std::make_unique<CPrintApp>();
        app->SetCountryCode(49);
        app->Callouts.search = [this](const SearchRequest&,
                                      Dialog&) -> std::optional<SearchResult> {
            ++searches;
            return found;
        };
        app->Callouts.settings = [this](SearchSettingsEdit& block, const std::string&, Dialog&) {
            if (!edit) return false;
            block = *edit;
            return true;
        };
        // A thread of its own without a message loop, as the process's main thread is.
        program = std::thread([this] { app->InitInstance({}); });
        driver = std::make_unique<HeadlessDriver>(*ui);
    }
    void Join() {
        if (program.joinable()) program.join();
    }
    void TearDown() override {
        Join();
        driver.reset();
        StartUpFixture::TearDown();
    }
    // The settings as the next run loads them.
    PrintSettings Reloaded() {
        SettingsStore store(install.ProfileFile());
        SetupRecord setup = ReadSetupRecord(install.folder / "install");
        PersistentSettings profile(store, setup, 49);
        PrintSettings s;
        int32_t live = 0;
        EXPECT_EQ(profile.LoadSettings(s, live), 1);
        return s;
    }

    Watchdog watchdog{std::chrono::seconds(40)};
    SearchResult found;
    std::optional<SearchSettingsEdit> edit;
    int searches = 0;
    std::thread program;
    std::unique_ptr<HeadlessDriver> driver;
};

TEST_F(WayOnSelection, ChosenPrintersAreSavedWithTheCopiesSplitOverThem) {
    install.WriteProfile("[PDV]\nCopies=number:7\nCopyMode=text:FALSE\n");
    found = {Found("Model A", 2, 0), Found("Model B", 3, 1), Found("Model A", 4, 0)};
    Start();
    const auto hwnd = driver->WaitForWindow("IDD_SELECT_PRINTER");
    ASSERT_TRUE(hwnd);
    ASSERT_TRUE(driver->SelectRows(*hwnd, IDC_SELECT_LIST_FOUND, {0, 1, 2}));
    ASSERT_TRUE(driver->Click(*hwnd, IDC_SELECT_ADD));
    ASSERT_TRUE(driver->Click(*hwnd, IDOK));
    Join();
    EXPECT_EQ(searches, 1);

    const PrintSettings saved = Reloaded();
    ASSERT_EQ(saved.PrinterNum, 3);
    const int copies[] = {3, 2, 2};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(saved.Printers[i].ModelName.view(), found[i].ModelName.view());
        EXPECT_EQ(saved.Printers[i].Port.view(), found[i].Port.view());
        EXPECT_EQ(saved.Printers[i].OutPut, 1);
        EXPECT_EQ(saved.Printers[i].PrnCopies, copies[i]);
    }
    // The way on went on to the main window (the window is wanted by default).
    const auto boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().text.find("main window"), std::string::npos);
}

TEST_F(WayOnSelection, WithoutAChoiceTheRunEndsAndEditedSearchSettingsAreKept) {
    struct Case {
        const char* title;
        int button;
        bool editSettings;
    };
    const Case cases[] = {{"Cancel after editing the search settings", IDCANCEL, true},
                          {"OK with nothing chosen", IDOK, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        install.WriteProfile("[PDV]\nCopies=number:1\n");
        found = {Found("Model A", 2, 0)};
        edit.reset();
        if (c.editSettings) {
            edit = SearchSettingsEdit{};
            edit->TimeOut = 25;
            edit->UseIpOption = 1;
            edit->Addresses = {AddressRange{{10, 0, 0, 1}, {10, 0, 0, 9}, 1}};
            edit->AddressTotal = 9;
            edit->SearchSettingsChanged = 1;
        }
        ui->TakeBoxes();
        Start();
        const auto hwnd = driver->WaitForWindow("IDD_SELECT_PRINTER");
        ASSERT_TRUE(hwnd);
        ASSERT_TRUE(driver->Click(*hwnd, IDC_SELECT_SETTING));
        ASSERT_TRUE(driver->Click(*hwnd, c.button));
        Join();
        EXPECT_EQ(app->ExitCode(), 1);
        EXPECT_TRUE(Boxes().empty());  // nothing more is shown
        const PrintSettings saved = Reloaded();
        EXPECT_EQ(saved.PrinterNum, 0);
        EXPECT_EQ(saved.TimeOut, c.editSettings ? 25 : 3);
        EXPECT_EQ(saved.UseIpOption, c.editSettings ? 1 : 0);
        EXPECT_EQ(saved.Addresses.size(), c.editSettings ? 1u : 0u);
        driver.reset();
    }
}

}  // namespace
}  // namespace pdv::test

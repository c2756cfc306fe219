// The way on with no printer configured: the selection window comes first, and what is chosen
// there (and the search settings edited there) is kept in the settings file.

#include <gtest/gtest.h>

#include "program/WayOnFixture.h"
#include "ui/CMainDlg.h"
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

using WayOnSelection = WayOnFixture;

TEST_F(WayOnSelection, ChosenPrintersAreSavedWithTheCopiesSplitOverThem) {
    install.WriteProfile("[PDV]\nCopies=number:7\nCopyMode=text:FALSE\n");
    found = {Found("Model A", 2, 0), Found("Model B", 3, 1), Found("Model A", 4, 0)};
    Start();
    const auto hwnd = driver->WaitForWindow("IDD_SELECT_PRINTER");
    ASSERT_TRUE(hwnd);
    ASSERT_TRUE(driver->SelectRows(*hwnd, IDC_SELECT_LIST_FOUND, {0, 1, 2}));
    ASSERT_TRUE(driver->Click(*hwnd, IDC_SELECT_ADD));
    ASSERT_TRUE(driver->Click(*hwnd, IDOK));
    // The way on goes on to the main window (the window is wanted by default).
    const auto main = driver->WaitForWindow("IDD_PRINDOVA_DIALOG");
    ASSERT_TRUE(main);
    ASSERT_TRUE(driver->Click(*main, IDC_BTN_CANCEL));
    Join();
    EXPECT_EQ(searches, 1);
    EXPECT_TRUE(Boxes().empty());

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
            edit = EditedSearchSettings();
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

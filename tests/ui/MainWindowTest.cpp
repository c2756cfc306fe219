/*
 * Checks more of the main window on the same fixture. It covers when Apply is enabled and what
 * Apply writes to the profile, and that Cancel and the close box write nothing. It also covers the
 * command message that ends the window, the system menu, saved window places and column widths,
 * the printer search, and the department code and password fields. Saved values are read back
 * through Reloaded, which loads the profile file in the fixture's temporary folder as a fresh run
 * would. ApplyPending and the department-code rule helpers are also called directly, without a
 * window.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/looper/Looper.h"
#include "ui/ApplyPending.h"
#include "ui/CDeptCodeEdit.h"
#include "ui/MainWindowFixture.h"

namespace pdv::test {
namespace {

// The profile as the next run reads it.
PrintSettings Reloaded(TempDir& dir, SetupRecord setup, const std::string& language) {
    // Builds a new settings reader on PDV.conf in the same folder and loads into empty settings,
    // so only what was written to the file comes back. The live value it fills is not used.
    setup.LanguagePath = language;
    setup.Language = "English.ini";
    SettingsStore reread(dir / "PDV.conf");
    PersistentSettings again(reread, setup, 49);
    PrintSettings s;
    s.LanguageFile = language;
    int32_t live = 0;
    again.LoadSettings(s, live);
    return s;
}

TEST_F(MainWindowTest, ApplySavesTheChoicesAndIsOffUntilTheNextChange) {
    const Hwnd hwnd = Open();
    // Apply starts off, turns on for 7 copies, and turns off again for 1, which is the saved
    // total.
    EXPECT_FALSE(Enabled(hwnd, IDC_BTN_APPLY));
    TypeCopies(hwnd, "7");
    EXPECT_TRUE(Enabled(hwnd, IDC_BTN_APPLY));
    // Back to every saved value: nothing to apply.
    TypeCopies(hwnd, "1");
    EXPECT_FALSE(Enabled(hwnd, IDC_BTN_APPLY));

    TypeCopies(hwnd, "7");
    ASSERT_TRUE(driver->Click(hwnd, IDC_CHBOX_COLLATE));
    // Collate switches the copy picture, and the test pins its image value.
    EXPECT_EQ(*driver->Inspect(
                  hwnd, [](const Dialog& d) { return d.Get<Picture>(IDC_COPY_IMG)->Image(); }),
              136);
    ASSERT_TRUE(driver->CheckRow(hwnd, IDC_LIST_PRN_NAME, 2, false));
    ASSERT_TRUE(driver->Type(hwnd, IDC_EBOX_PASSWORD, "secret"));
    ASSERT_TRUE(driver->Click(hwnd, IDC_CHBOX_SAVE_PASSWORD));
    ASSERT_TRUE(driver->Click(hwnd, IDC_BTN_APPLY));
    ASSERT_TRUE(driver->Sync(hwnd));
    EXPECT_FALSE(Enabled(hwnd, IDC_BTN_APPLY));
    // After Apply the button is disabled again and the focus is on Help.
    EXPECT_EQ(driver->Inspect(hwnd, [](const Dialog& d) { return d.FocusedId(); }), IDC_BTN_HELP);

    const PrintSettings again = Reloaded(dir, ProfileSetup(), languageFile);
    EXPECT_EQ(again.Copies, 7);
    EXPECT_EQ(again.Collate, 1);
    EXPECT_EQ(again.PrinterNum, 3);
    // Seven copies in tandem over the two rows still checked split as 4 and 3.
    EXPECT_EQ(again.Printers[0].PrnCopies, 4);
    EXPECT_EQ(again.Printers[1].PrnCopies, 3);
    EXPECT_EQ(again.Printers[2].OutPut, 0);
    EXPECT_EQ(again.PasswordSet, 1);
    EXPECT_EQ(again.Password.view(), "secret");

    // The saved state is now what Apply compares with.
    ASSERT_TRUE(driver->Click(hwnd, IDC_CHBOX_COLLATE));
    EXPECT_TRUE(Enabled(hwnd, IDC_BTN_APPLY));
    ASSERT_TRUE(driver->Click(hwnd, IDC_CHBOX_COLLATE));
    EXPECT_FALSE(Enabled(hwnd, IDC_BTN_APPLY));
    EXPECT_EQ(End(hwnd, IDC_BTN_CANCEL), DialogResult::Cancel);
    // Apply also updated the caller's saved settings, and the later Cancel does not undo that.
    EXPECT_EQ(saved.Copies, 7);
}

TEST_F(MainWindowTest, PaperOptionsAloneLeaveApplyOff) {
    const Hwnd hwnd = Open();
    ASSERT_TRUE(driver->Click(hwnd, IDC_BTN_SETTING));
    const auto options = driver->WaitForWindow("IDD_PRINDOVA_OPTION");
    ASSERT_TRUE(options.has_value());
    ASSERT_TRUE(driver->SelectItem(*options, IDC_CBOX_PAPER_SIZE, 1));
    ASSERT_TRUE(driver->Click(*options, IDOK));
    ASSERT_TRUE(driver->WaitForClose(*options));
    // Changing the paper in the options window does not enable Apply, yet Print still carries the
    // chosen Letter size in the working settings.
    EXPECT_FALSE(Enabled(hwnd, IDC_BTN_APPLY));
    EXPECT_EQ(End(hwnd, IDC_BTN_PRINT), DialogResult::Ok);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->PaperSize.view(), "Letter");
}

TEST_F(MainWindowTest, ApplyPendingComparesWhatApplySaves) {
    PrintSettings base;
    base.Copies = 3;
    base.PrinterNum = 1;
    base.Printers[0] = Printer("Pdf Printer", "10.0.0.1");
    base.DeptCodeEnabled = 1;
    base.DeptCode = "42";
    // Copies of 3 matches base.Copies. Each case changes one thing from base or from this state
    // and states whether Apply should be pending. The department code counts only while enabled,
    // and paper and duplex never count.
    const MainWindowState same{3, false, 0};
    struct Case {
        const char* title;
        std::function<void(PrintSettings&, MainWindowState&)> change;
        bool pending;
    };
    const Case cases[] = {
        {"nothing", [](PrintSettings&, MainWindowState&) {}, false},
        {"copies", [](PrintSettings&, MainWindowState& m) { m.currentCopies = 4; }, true},
        {"collate", [](PrintSettings& s, MainWindowState&) { s.Collate = 1; }, true},
        {"password typed", [](PrintSettings&, MainWindowState& m) { m.passwordEdited = true; },
         true},
        {"save password", [](PrintSettings& s, MainWindowState&) { s.PasswordSet = 1; }, true},
        {"department code", [](PrintSettings& s, MainWindowState&) { s.DeptCode = "43"; }, true},
        {"department code when off",
         [](PrintSettings& s, MainWindowState&) {
             s.DeptCodeEnabled = 0;
             s.DeptCode = "43";
         },
         false},
        {"a printer's copies",
         [](PrintSettings& s, MainWindowState&) { s.Printers[0].PrnCopies = 2; }, true},
        {"a printer's driver",
         [](PrintSettings& s, MainWindowState&) { s.Printers[0].DriverName = "X"; }, true},
        {"paper", [](PrintSettings& s, MainWindowState&) { s.PaperSize = "A4"; }, false},
        {"duplex", [](PrintSettings& s, MainWindowState&) { s.Duplex = 1; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Each case gets its own copies so one case's change does not leak into the next.
        PrintSettings working = base;
        PrintSettings savedState = base;
        MainWindowState state = same;
        c.change(working, state);
        EXPECT_EQ(ApplyPending(working, state, savedState), c.pending);
    }
}

TEST_F(MainWindowTest, CancelAndTheCloseBoxSaveNothing) {
    // Both ways of closing give a Cancel result, leave saved.Copies at 1, and write nothing a
    // later run would read back.
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Cancel");
        const Hwnd hwnd = Open();
        TypeCopies(hwnd, "5");
        if (closeBox) {
            ASSERT_TRUE(driver->Close(hwnd));
            ASSERT_TRUE(modal->Wait());
        } else {
            EXPECT_EQ(End(hwnd, IDC_BTN_CANCEL), DialogResult::Cancel);
        }
        EXPECT_EQ(modal->Result(), DialogResult::Cancel);
        EXPECT_EQ(saved.Copies, 1);
        EXPECT_EQ(Reloaded(dir, ProfileSetup(), languageFile).Copies, 1);
    }
}

TEST_F(MainWindowTest, TheCommandMessageEndsTheWindowOnlyWithItsOwnParameters) {
    const Hwnd hwnd = Open();
    const MessageId command = *driver->Inspect(
        hwnd, [](const Dialog& d) { return static_cast<const CMainDlg&>(d).CommandMessage(); });
    // The test requires the command message id to be at least 0xC000.
    EXPECT_GE(command, 0xC000u);
    // The pairs (1, 3) and (2, 2) leave the window open. (1, 0x70002), whose low word is 2, ends
    // it with no result.
    ASSERT_TRUE(Looper::Post(hwnd, command, 1, 3));
    ASSERT_TRUE(Looper::Post(hwnd, command, 2, 2));
    ASSERT_TRUE(driver->Sync(hwnd));
    EXPECT_FALSE(modal->Wait(std::chrono::milliseconds(200)));
    ASSERT_TRUE(Looper::Post(hwnd, command, 1, 0x70002));  // only the low word counts
    ASSERT_TRUE(modal->Wait());
    EXPECT_EQ(modal->Result(), DialogResult::None);
}

TEST_F(MainWindowTest, SystemMenuOpensTheVersionAndModelWindows) {
    const Hwnd hwnd = Open();
    const auto menu = *driver->Inspect(hwnd, [](const Dialog& d) { return d.SystemMenu(); });
    // The menu has four entries: the supported-models item at index 1 and the version item at
    // index 3.
    ASSERT_EQ(menu.size(), 4u);
    EXPECT_EQ(menu[1].command, IDM_SUPPORT_MODEL);
    EXPECT_EQ(menu[1].text, "&Supported models...");
    EXPECT_EQ(menu[3].command, IDM_ABOUTBOX);
    // The version window's command is known by its upper bits.
    for (const auto& [command, window] : {std::pair{IDM_ABOUTBOX | 0x5u, "IDD_ABOUTBOX"},
                                          std::pair{IDM_SUPPORT_MODEL, "IDD_SUPPORT_MODEL"}}) {
        // Each command must open its window, which is closed before the next command. The version
        // command is sent with 0x5 in its low bits and must still open the version window.
        ASSERT_TRUE(driver->SysCommand(hwnd, command));
        const auto opened = driver->WaitForWindow(window);
        ASSERT_TRUE(opened.has_value()) << window;
        ASSERT_TRUE(driver->Close(*opened));
        ASSERT_TRUE(driver->WaitForClose(*opened));
    }
    EXPECT_EQ(End(hwnd, IDC_BTN_CANCEL), DialogResult::Cancel);
}

TEST_F(MainWindowTest, MissingMenuTextsLeaveTheirItemsOut) {
    std::ifstream shipped(languageFile);
    std::string text((std::istreambuf_iterator<char>(shipped)), {});
    // Removing the version text from a copy of the shipped language file drops the version item,
    // leaving two entries with the models item still at index 1.
    const auto at = text.find("IDS_ABOUTBOX=");
    text.erase(at, text.find('\n', at) - at + 1);
    saved.LanguageFile = dir.Write("Lang.ini", text);
    const Hwnd hwnd = Open();
    const auto menu = *driver->Inspect(hwnd, [](const Dialog& d) { return d.SystemMenu(); });
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[1].command, IDM_SUPPORT_MODEL);
    EXPECT_EQ(End(hwnd, IDC_BTN_CANCEL), DialogResult::Cancel);
}

TEST_F(MainWindowTest, PlacesAndWidthsComeBackAndAZeroPlaceIsNotUsed) {
    // A saved left of 0 is not used, so the window opens centred across the work area even though
    // a top is saved.
    ASSERT_TRUE(
        profile->WriteWindowValues(kMainSettingsSection, {{"MainLeft", 0}, {"MainTop", 50}}));
    Hwnd hwnd = Open();
    const Rect centred = *driver->Inspect(hwnd, [](const Dialog& d) { return d.WindowRect(); });
    const Rect work = ui->workArea;
    EXPECT_NEAR(centred.left, (work.Width() - centred.Width()) / 2, 1);
    // The new place and the width of column 2 are saved even on Cancel, and the next Open restores
    // both.
    ASSERT_TRUE(
        driver->Post(hwnd, UserInput::Of(InputKind::MoveWindow)
                               .WithRect({30, 40, 30 + centred.Width(), 40 + centred.Height()})));
    ASSERT_TRUE(driver->Post(
        hwnd, UserInput::Of(InputKind::ColumnWidth, IDC_LIST_PRN_NAME).WithItem(2).WithValue(123)));
    EXPECT_EQ(End(hwnd, IDC_BTN_CANCEL), DialogResult::Cancel);
    EXPECT_EQ(Saved(kMainSettingsSection, "MainLeft"), 30);
    EXPECT_EQ(Saved(kMainSettingsSection, "PrnColumnWidth2"), 123);

    hwnd = Open();
    const auto [place, width] = *driver->Inspect(hwnd, [](const Dialog& d) {
        return std::pair{d.WindowRect(), d.Get<ListView>(IDC_LIST_PRN_NAME)->ColumnWidth(2)};
    });
    EXPECT_EQ(place.left, 30);
    EXPECT_EQ(place.top, 40);
    EXPECT_EQ(width, 123);
    EXPECT_EQ(End(hwnd, IDC_BTN_CANCEL), DialogResult::Cancel);
}

TEST_F(MainWindowTest, SelectedPrintersAreListedAndTheSearchOutlivesACancel) {
    // One search result holds two printers. The window starts with a single printer, so adding the
    // first found one makes two.
    results.push_back(
        SearchResult{Printer("Pdf Printer", "10.0.0.9"), Printer("Pdf Printer", "10.0.0.8")});
    saved.PrinterNum = 1;
    const Hwnd hwnd = Open();
    TypeCopies(hwnd, "5");
    ASSERT_TRUE(driver->Click(hwnd, IDC_BTN_SEARCH));
    const auto select = driver->WaitForWindow("IDD_SELECT_PRINTER");
    ASSERT_TRUE(select.has_value());
    ASSERT_TRUE(driver->SelectRows(*select, IDC_SELECT_LIST_FOUND, {0}));
    ASSERT_TRUE(driver->Click(*select, IDC_SELECT_ADD));
    ASSERT_TRUE(driver->Click(*select, IDOK));
    ASSERT_TRUE(driver->WaitForClose(*select));
    ASSERT_TRUE(driver->Sync(hwnd));
    // Two printers now, both checked, the five copies split over them.
    EXPECT_EQ(Copies(hwnd), (Texts{"3", "2"}));
    // A second checked printer makes delivery available, and the changed printer list enables
    // Apply.
    EXPECT_TRUE(Enabled(hwnd, IDC_RBTN_DELIVERY));
    EXPECT_TRUE(Enabled(hwnd, IDC_BTN_APPLY));
    EXPECT_EQ(End(hwnd, IDC_BTN_CANCEL), DialogResult::Cancel);
    // The printer found and not chosen is remembered for the run; the choice is not.
    ASSERT_TRUE(saved.FoundPrinters.has_value());
    ASSERT_EQ(saved.FoundPrinters->size(), 1u);
    EXPECT_EQ(saved.PrinterNum, 1);
}

TEST_F(MainWindowTest, DepartmentCodeFollowsTheLanguageFile) {
    struct Case {
        const char* title;
        std::string section;
        bool letters;
        std::size_t limit;
    };
    // Alphabet allows letters only when written exactly TRUE. A LimitText that is missing or
    // outside 1 to 500 falls back to 8.
    const Case cases[] = {
        {"letters allowed", "LimitText=12\nAlphabet=TRUE\n", true, 12},
        {"small letters are not TRUE", "LimitText=5\nAlphabet=true\n", false, 5},
        {"no limit given", "Alphabet=TRUE\n", true, 8},
        {"limit 0", "LimitText=0\n", false, 8},
        {"limit 501", "LimitText=501\n", false, 8},
        {"limit 500", "LimitText=500\n", false, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const DeptCodeRules rules =
            ReadDeptCodeRules(dir.Write("D.ini", "[DeptCode]\n" + c.section));
        EXPECT_EQ(rules.letters, c.letters);
        EXPECT_EQ(rules.limit, c.limit);
    }
    // With letters allowed, only ASCII letters and digits are kept; otherwise only digits are. The
    // hyphen, the space and the two-byte non-ASCII character are dropped either way.
    EXPECT_EQ(FilterDeptCode("a1-B2 \xC3\xA9"
                             "3",
                             true),
              "a1B23");
    EXPECT_EQ(FilterDeptCode("a1-B2 \xC3\xA9"
                             "3",
                             false),
              "123");
}

TEST_F(MainWindowTest, DepartmentCodeIsTypedWithinItsRulesAndHiddenWhenOff) {
    saved.DeptCodeEnabled = 1;
    saved.DeptCode = "AB1";
    Hwnd hwnd = Open();
    EXPECT_TRUE(Visible(hwnd, IDC_EBOX_DEPID));
    EXPECT_EQ(Text(hwnd, IDC_EBOX_DEPID), "AB1");
    // The shipped file allows letters and eight characters.
    ASSERT_TRUE(driver->Key(hwnd, IDC_EBOX_DEPID, vk::kEnd));
    ASSERT_TRUE(driver->Type(hwnd, IDC_EBOX_DEPID,
                             "c-d\xC3\xA9"
                             "2345678"));
    // The filtered input cd2345678 is cut to the eight-character limit after AB1, giving AB1cd234.
    EXPECT_EQ(Text(hwnd, IDC_EBOX_DEPID), "AB1cd234");
    EXPECT_TRUE(Enabled(hwnd, IDC_BTN_APPLY));
    ASSERT_TRUE(driver->Type(hwnd, IDC_EBOX_DEPID, "\b\b\b\b\b\b\b\b"));
    // Eight backspaces clear the field. The pasted text is filtered the same way as typed text.
    ASSERT_TRUE(driver->Paste(hwnd, IDC_EBOX_DEPID, "x-1 y"));
    EXPECT_EQ(Text(hwnd, IDC_EBOX_DEPID), "x1y");
    EXPECT_EQ(End(hwnd, IDC_BTN_PRINT), DialogResult::Ok);
    EXPECT_EQ(chosen->DeptCode.view(), "x1y");

    saved.DeptCodeEnabled = 0;
    hwnd = Open();
    // With the department code off, its field, label and group box are all hidden.
    for (int id : {IDC_EBOX_DEPID, IDC_LAB_DEPID, IDC_GBOX_DEPCODE})
        EXPECT_FALSE(Visible(hwnd, id));
    EXPECT_EQ(End(hwnd, IDC_BTN_CANCEL), DialogResult::Cancel);
}

TEST_F(MainWindowTest, PasswordIsShownFromTheSavedStateAndCutToItsLength) {
    saved.Password = "kept";
    saved.PasswordSet = 1;
    const Hwnd hwnd = Open();
    EXPECT_EQ(Text(hwnd, IDC_EBOX_PASSWORD), "kept");
    EXPECT_TRUE(Checked(hwnd, IDC_CHBOX_SAVE_PASSWORD));
    EXPECT_FALSE(Enabled(hwnd, IDC_BTN_APPLY));
    ASSERT_TRUE(driver->Paste(hwnd, IDC_EBOX_PASSWORD, std::string(40, 'p')));
    // A 40-character paste is cut to 32 bytes.
    EXPECT_EQ(Text(hwnd, IDC_EBOX_PASSWORD).size(), 32u);
    // Characters beyond ASCII take more bytes; none is cut in two.
    ASSERT_TRUE(
        PostWindowTask(hwnd, [](Dialog& d) { d.Get<Edit>(IDC_EBOX_PASSWORD)->SetText(""); }));
    std::string wide;
    for (int i = 0; i < 20; ++i) wide += "\xC3\xA9";
    ASSERT_TRUE(driver->Paste(hwnd, IDC_EBOX_PASSWORD, wide));
    // Twenty two-byte characters make 40 bytes, and the field keeps the first 16 whole characters,
    // which is 32 bytes.
    EXPECT_EQ(Text(hwnd, IDC_EBOX_PASSWORD), wide.substr(0, 32));
    // Editing the password is enough to enable Apply.
    EXPECT_TRUE(Enabled(hwnd, IDC_BTN_APPLY));
    EXPECT_EQ(End(hwnd, IDC_BTN_PRINT), DialogResult::Ok);
    EXPECT_EQ(chosen->Password.view(), wide.substr(0, 32));
}

TEST_F(MainWindowTest, HelpAndShowBeforePrinting) {
    saved.ShowDialog = 0;
    const Hwnd hwnd = Open();
    // Help only calls the fixture's help callout, which has been called once by the time Sync
    // returns.
    ASSERT_TRUE(driver->Click(hwnd, IDC_BTN_HELP));
    ASSERT_TRUE(driver->Sync(hwnd));
    EXPECT_EQ(helps.load(), 1);
    // Checking the show-before-printing box, saved as 0, enables Apply, and Print then carries
    // ShowDialog as 1.
    ASSERT_TRUE(driver->Click(hwnd, IDC_CHBOX_VIEW));
    EXPECT_TRUE(Enabled(hwnd, IDC_BTN_APPLY));
    EXPECT_EQ(End(hwnd, IDC_BTN_PRINT), DialogResult::Ok);
    EXPECT_EQ(chosen->ShowDialog, 1);
}

}  // namespace
}  // namespace pdv::test

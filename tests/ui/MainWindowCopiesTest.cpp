/*
 * Drives the main window through the fixture's headless driver to check how the total copy count
 * is shared among the checked printers. Tandem mode splits the total, with the leftover going to
 * the first checked rows; delivery mode gives each checked printer the whole count. Other tests
 * cover when the copy-mode buttons and Print are enabled, the 1 to 999 range of the copies field,
 * and the in-place cell editor that overrides one printer's count until the total changes. Each
 * test opens a fresh window, acts on it, then reads the dialog's state through Inspect or the
 * settings the window leaves in chosen.
 */
#include <gtest/gtest.h>

#include "ui/MainWindowFixture.h"

namespace pdv::test {
namespace {

TEST_F(MainWindowTest, CopiesAreSplitOverTheCheckedPrinters) {
    struct Case {
        const char* title;
        int mode;  // the radio button clicked
        const char* copies;
        std::vector<bool> checked;
        Texts expected;
    };
    // Tandem splits the total: 5 over three rows gives 2, 2, and the leftover 1 goes to the first
    // row. 7 over rows 0 and 2 gives 4 and 3, while the unchecked row shows 0. Delivery gives
    // every checked row the full count and unchecked rows 0.
    const Case cases[] = {
        {"tandem 5 on three", IDC_RBTN_TANDEM, "5", {true, true, true}, {"2", "2", "1"}},
        {"tandem 2 on three", IDC_RBTN_TANDEM, "2", {true, true, true}, {"1", "1", "0"}},
        {"tandem 7 on two", IDC_RBTN_TANDEM, "7", {true, false, true}, {"4", "0", "3"}},
        {"delivery 4 on three", IDC_RBTN_DELIVERY, "4", {true, true, true}, {"4", "4", "4"}},
        {"delivery 4, one unchecked", IDC_RBTN_DELIVERY, "4", {true, true, false}, {"4", "4", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // A fresh window for each case, starting from the fixture's saved settings of three
        // checked printers and one copy.
        const Hwnd hwnd = Open();
        // Both modes are offered while three printers are checked.
        ASSERT_TRUE(driver->Click(hwnd, c.mode));
        for (int row = 0; row < 3; ++row)
            ASSERT_TRUE(driver->CheckRow(hwnd, IDC_LIST_PRN_NAME, row, c.checked[row]));
        TypeCopies(hwnd, c.copies);
        EXPECT_EQ(Copies(hwnd), c.expected);
        // Print ends the window with Ok. The working settings left in chosen must carry the same
        // per-printer counts, an output flag of 1 only for checked rows, copy mode 1 for delivery
        // and 0 for tandem, and the typed total.
        EXPECT_EQ(End(hwnd, IDC_BTN_PRINT), DialogResult::Ok);
        ASSERT_TRUE(chosen.has_value());
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(chosen->Printers[row].PrnCopies, std::stoi(c.expected[row])) << row;
            EXPECT_EQ(chosen->Printers[row].OutPut, c.checked[row] ? 1 : 0) << row;
        }
        EXPECT_EQ(chosen->CopyMode, c.mode == IDC_RBTN_DELIVERY ? 1 : 0);
        EXPECT_EQ(chosen->Copies, std::stoi(c.copies));
    }
}

TEST_F(MainWindowTest, CopyModesNeedTwoCheckedPrintersAndKeepTheirChoice) {
    const Hwnd hwnd = Open();
    ASSERT_TRUE(driver->Click(hwnd, IDC_RBTN_DELIVERY));
    // With delivery chosen, unchecking one of three rows still leaves two checked, so tandem stays
    // offered.
    ASSERT_TRUE(driver->CheckRow(hwnd, IDC_LIST_PRN_NAME, 1, false));
    EXPECT_TRUE(Enabled(hwnd, IDC_RBTN_TANDEM));
    ASSERT_TRUE(driver->CheckRow(hwnd, IDC_LIST_PRN_NAME, 2, false));
    // With one checked printer both modes are disabled, but the delivery choice is kept. It is
    // still checked once a second printer is checked again.
    EXPECT_FALSE(Enabled(hwnd, IDC_RBTN_DELIVERY));
    EXPECT_FALSE(Enabled(hwnd, IDC_RBTN_TANDEM));
    EXPECT_TRUE(Checked(hwnd, IDC_RBTN_DELIVERY));
    ASSERT_TRUE(driver->CheckRow(hwnd, IDC_LIST_PRN_NAME, 2, true));
    EXPECT_TRUE(Enabled(hwnd, IDC_RBTN_DELIVERY));
    EXPECT_TRUE(Checked(hwnd, IDC_RBTN_DELIVERY));
}

// With no row checked every count drops to 0 and Print is disabled. Checking one row back gives
// that row the whole total of 6 and enables Print.
TEST_F(MainWindowTest, NoCheckedPrinterMeansNoPrintAndNoCopies) {
    const Hwnd hwnd = Open();
    TypeCopies(hwnd, "6");
    EXPECT_TRUE(Enabled(hwnd, IDC_BTN_PRINT));
    for (int row = 0; row < 3; ++row)
        ASSERT_TRUE(driver->CheckRow(hwnd, IDC_LIST_PRN_NAME, row, false));
    EXPECT_EQ(Copies(hwnd), (Texts{"0", "0", "0"}));
    EXPECT_FALSE(Enabled(hwnd, IDC_BTN_PRINT));
    ASSERT_TRUE(driver->CheckRow(hwnd, IDC_LIST_PRN_NAME, 1, true));
    EXPECT_EQ(Copies(hwnd), (Texts{"0", "6", "0"}));
    EXPECT_TRUE(Enabled(hwnd, IDC_BTN_PRINT));
}

TEST_F(MainWindowTest, PrintWantsAFileAndAPrinter) {
    const std::string file(files.Files[0].view());
    // The file list is emptied before opening so Print starts disabled. The dropped file, once
    // handled after Sync, enables it because printers are already checked.
    files.Count = 0;
    const Hwnd hwnd = Open();
    EXPECT_FALSE(Enabled(hwnd, IDC_BTN_PRINT));
    ASSERT_TRUE(driver->DropFiles(hwnd, {file}));
    ASSERT_TRUE(driver->Sync(hwnd));
    EXPECT_TRUE(Enabled(hwnd, IDC_BTN_PRINT));
}

TEST_F(MainWindowTest, TheCopiesFieldKeepsToOneToNineHundredNinetyNine) {
    const Hwnd hwnd = Open();
    // An empty field is restored to 1 with that 1 selected (selection 0 to 1), so the next
    // keystroke replaces it. A typed 0 is likewise turned back to 1.
    TypeCopies(hwnd, "");
    EXPECT_EQ(Text(hwnd, IDC_EBOX_NUM_COPIES), "1");
    const auto selection = *driver->Inspect(hwnd, [](const Dialog& d) {
        const Edit& edit = *d.Get<Edit>(IDC_EBOX_NUM_COPIES);
        return std::pair{edit.SelectionStart(), edit.SelectionEnd()};
    });
    EXPECT_EQ(selection, std::pair(0, 1));
    TypeCopies(hwnd, "0");
    EXPECT_EQ(Text(hwnd, IDC_EBOX_NUM_COPIES), "1");

    // The spin stops at both ends: down from 1 stays 1, and up from 999 stays 999. Spinning up to
    // 2 re-splits tandem over three rows as 1, 1, 0.
    ASSERT_TRUE(driver->Spin(hwnd, IDC_SPIN_COPIES, -1));
    EXPECT_EQ(Text(hwnd, IDC_EBOX_NUM_COPIES), "1");
    ASSERT_TRUE(driver->Spin(hwnd, IDC_SPIN_COPIES, +1));
    EXPECT_EQ(Text(hwnd, IDC_EBOX_NUM_COPIES), "2");
    EXPECT_EQ(Copies(hwnd), (Texts{"1", "1", "0"}));

    TypeCopies(hwnd, "999");
    ASSERT_TRUE(driver->Spin(hwnd, IDC_SPIN_COPIES, +1));
    EXPECT_EQ(Text(hwnd, IDC_EBOX_NUM_COPIES), "999");
    // A paste longer than the field keeps its last three characters.
    ASSERT_TRUE(driver->Paste(hwnd, IDC_EBOX_NUM_COPIES, "12345"));
    EXPECT_EQ(Text(hwnd, IDC_EBOX_NUM_COPIES).size(), 3u);
}

// A cell value overrides the split for its row. 6 over rows 0 and 1 gives 3 and 3. Cell 0 typed as
// 0 is raised to 1, and row 1 keeps 12 even when row 2 is checked again, which leaves row 2 at 0.
// A new total of 9 re-splits all three rows as 3, 3, 3. After a cell edit, chosen records
// EditCopies as 1 along with the edited count.
TEST_F(MainWindowTest, TypedCopiesOfAPrinterStayUntilTheTotalChanges) {
    const Hwnd hwnd = Open();
    TypeCopies(hwnd, "6");
    ASSERT_TRUE(driver->CheckRow(hwnd, IDC_LIST_PRN_NAME, 2, false));
    EXPECT_EQ(Copies(hwnd), (Texts{"3", "3", "0"}));

    EditCell(hwnd, 0, "0");  // out of range: 1
    EXPECT_FALSE(Editing(hwnd));
    EXPECT_EQ(Copies(hwnd), (Texts{"1", "3", "0"}));
    EditCell(hwnd, 1, "12");
    ASSERT_TRUE(driver->CheckRow(hwnd, IDC_LIST_PRN_NAME, 2, true));
    EXPECT_EQ(Copies(hwnd), (Texts{"1", "12", "0"}));

    TypeCopies(hwnd, "9");
    EXPECT_EQ(Copies(hwnd), (Texts{"3", "3", "3"}));

    EditCell(hwnd, 2, "5");
    EXPECT_EQ(End(hwnd, IDC_BTN_PRINT), DialogResult::Ok);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->EditCopies, 1);
    EXPECT_EQ(chosen->Printers[2].PrnCopies, 5);
}

// Double-clicking an unchecked row opens no editor. On a checked row the editor takes the focus,
// and the list's scroll bars stay off until the editor closes. Esc drops the typed 7 and leaves
// every count as it was, while moving the focus elsewhere commits the typed 8.
TEST_F(MainWindowTest, TheCellEditorOpensOnlyOnACheckedPrinterAndEscLeavesTheCount) {
    const Hwnd hwnd = Open();
    ASSERT_TRUE(driver->CheckRow(hwnd, IDC_LIST_PRN_NAME, 1, false));
    ASSERT_TRUE(driver->SelectRows(hwnd, IDC_LIST_PRN_NAME, {1}));
    ASSERT_TRUE(driver->DoubleClick(hwnd, IDC_LIST_PRN_NAME, 1));
    EXPECT_FALSE(Editing(hwnd));

    const Texts before = Copies(hwnd);
    ASSERT_TRUE(driver->SelectRows(hwnd, IDC_LIST_PRN_NAME, {0}));
    ASSERT_TRUE(driver->DoubleClick(hwnd, IDC_LIST_PRN_NAME, 0));
    ASSERT_TRUE(Editing(hwnd));
    EXPECT_EQ(driver->Inspect(hwnd, [](const Dialog& d) { return d.FocusedId(); }), IDC_EDIT_CELL);
    EXPECT_FALSE(*driver->Inspect(hwnd, [](const Dialog& d) {
        return d.Get<ListView>(IDC_LIST_PRN_NAME)->ScrollBarsEnabled();
    }));
    // Letters never reach the cell.
    ASSERT_TRUE(driver->Type(hwnd, IDC_EDIT_CELL, "\bx7"));
    EXPECT_EQ(Text(hwnd, IDC_EDIT_CELL), "7");
    ASSERT_TRUE(driver->Key(hwnd, IDC_EDIT_CELL, vk::kEscape));
    ASSERT_TRUE(driver->Sync(hwnd));
    EXPECT_FALSE(Editing(hwnd));
    EXPECT_EQ(Copies(hwnd), before);
    EXPECT_TRUE(*driver->Inspect(hwnd, [](const Dialog& d) {
        return d.Get<ListView>(IDC_LIST_PRN_NAME)->ScrollBarsEnabled();
    }));

    // Leaving the editor counts as Enter.
    ASSERT_TRUE(driver->DoubleClick(hwnd, IDC_LIST_PRN_NAME, 0));
    ASSERT_TRUE(driver->Type(hwnd, IDC_EDIT_CELL, "\b8"));
    ASSERT_TRUE(driver->Focus(hwnd, IDC_EBOX_PASSWORD));
    ASSERT_TRUE(driver->Sync(hwnd));
    EXPECT_FALSE(Editing(hwnd));
    EXPECT_EQ(Copies(hwnd)[0], "8");
}

TEST_F(MainWindowTest, ADoubleClickOnAnotherRowKeepsTheFirstCountAndEditsTheSecond) {
    const Hwnd hwnd = Open();
    TypeCopies(hwnd, "6");
    ASSERT_TRUE(driver->SelectRows(hwnd, IDC_LIST_PRN_NAME, {0}));
    ASSERT_TRUE(driver->DoubleClick(hwnd, IDC_LIST_PRN_NAME, 0));
    ASSERT_TRUE(driver->Type(hwnd, IDC_EDIT_CELL, "\b9"));
    // A person's double click arrives whole: the list takes the focus from the editor, the row
    // is selected and double-clicked before anything the editor's leaving causes.
    ASSERT_TRUE(PostUserInput(hwnd, UserInput::Of(InputKind::Focus, IDC_LIST_PRN_NAME)));
    ASSERT_TRUE(PostUserInput(
        hwnd, UserInput::Of(InputKind::SelectRows, IDC_LIST_PRN_NAME).WithItems({1})));
    ASSERT_TRUE(
        PostUserInput(hwnd, UserInput::Of(InputKind::DoubleClick, IDC_LIST_PRN_NAME).WithItem(1)));
    ASSERT_TRUE(driver->Sync(hwnd));
    // The first editor's 9 is committed, and a new editor opens on row 1 showing its split count
    // of 2 (6 over three rows). Enter there commits 4, while row 2 keeps its 2.
    EXPECT_TRUE(Editing(hwnd));
    EXPECT_EQ(Text(hwnd, IDC_EDIT_CELL), "2");
    ASSERT_TRUE(driver->Type(hwnd, IDC_EDIT_CELL, "\b4"));
    ASSERT_TRUE(driver->Key(hwnd, IDC_EDIT_CELL, vk::kReturn));
    ASSERT_TRUE(driver->Sync(hwnd));
    EXPECT_FALSE(Editing(hwnd));
    EXPECT_EQ(Copies(hwnd), (Texts{"9", "4", "2"}));
}

TEST_F(MainWindowTest, EnterAndEscOutsideTheEditorDoNothing) {
    const Hwnd hwnd = Open();
    TypeCopies(hwnd, "4");
    const Texts before = Copies(hwnd);
    ASSERT_TRUE(driver->Key(hwnd, IDC_EBOX_NUM_COPIES, vk::kReturn));
    ASSERT_TRUE(driver->Key(hwnd, IDC_EBOX_NUM_COPIES, vk::kEscape));
    ASSERT_TRUE(driver->Sync(hwnd));
    // Enter and Esc in the copies field neither end the window within 200 ms nor change any count
    // or the field's text. Cancel still ends the window normally.
    EXPECT_FALSE(modal->Wait(std::chrono::milliseconds(200)));
    EXPECT_EQ(Copies(hwnd), before);
    EXPECT_EQ(Text(hwnd, IDC_EBOX_NUM_COPIES), "4");
    EXPECT_EQ(End(hwnd, IDC_BTN_CANCEL), DialogResult::Cancel);
}

}  // namespace
}  // namespace pdv::test

// The file list of the main window in a window of its own: adding by the open-file dialog and by
// dropping, the ten-file limit, deleting and moving, and the types the printers take.

#include "ui/FileListFixture.h"

namespace pdv::test {
namespace {

using Icon = MessageBoxIcon;
using Shown = std::vector<std::pair<Icon, std::string>>;
using Strings = std::vector<std::string>;

// These texts must match the shipped language file. A box shows the heading, a blank line, and
// then one line per file.
const std::string kNotSupport = "File type not supported";
const std::string kFileOver = "Too many files: up to 10 files can be printed at once.";
const std::string kSameFile = "This file is already in the list:";
const std::string kNameLong =
    "These file names are too long (at most 259 characters) and were left out:";

TEST_F(FileListTest, OpensWithTheFilesOfTheRunAndItsButtonsAtRest) {
    List({File("a.pdf"), File("b.tif")});
    const Hwnd hwnd = Open();
    // The Priority column numbers the rows from 1 in list order.
    EXPECT_EQ(Rows(hwnd), (std::vector<Strings>{{"1", File("a.pdf")}, {"2", File("b.tif")}}));
    // With no row selected, moving and deleting are off.
    for (int id : {IDC_BTN_FUP, IDC_BTN_FDOWN, IDC_BTN_FILE_DEL}) EXPECT_FALSE(Enabled(hwnd, id));
    EXPECT_TRUE(Enabled(hwnd, IDC_BTN_FILE_OPEN));
    const auto [columns, icons] = *driver->Inspect(hwnd, [](const Dialog& d) {
        const auto& list = *d.Get<ListView>(IDC_LIST_FILE_NAME);
        return std::pair{
            Strings{list.ColumnAt(0)->text, list.ColumnAt(1)->text},
            std::pair{d.Get<Button>(IDC_BTN_FUP)->Icon(), d.Get<Button>(IDC_BTN_FDOWN)->Icon()}};
    });
    EXPECT_EQ(columns, (Strings{"Priority", "File Name"}));
    EXPECT_EQ(icons, (std::pair{143, 169}));
    EXPECT_EQ(driver->Text(hwnd, IDC_BTN_FILE_OPEN), "&Add");
    Close(hwnd);
}

TEST_F(FileListTest, TenFilesLeaveAddDisabled) {
    ListSome(10);
    const Hwnd hwnd = Open();
    EXPECT_FALSE(Enabled(hwnd, IDC_BTN_FILE_OPEN));
    Close(hwnd);
}

TEST_F(FileListTest, AddOffersThePrintersTypesAndTakesTheChosenFiles) {
    List({File("a.pdf")});
    const Hwnd hwnd = Open({PrinterOf("Pdf Printer"), PrinterOf("Photo Printer")});
    // The answer picks the second filter. d.txt is refused, and a.pdf, which is already listed, is
    // taken again with a warning.
    Choose({File("b.pdf"), File("c.jpg"), File("d.txt"), File("a.pdf")}, 2);
    ASSERT_TRUE(driver->Click(hwnd, IDC_BTN_FILE_OPEN));
    const std::vector<FileDialogRequest> asked = ui->FileDialogs();
    ASSERT_EQ(asked.size(), 1u);
    // Each model's types appear in model order, each written as a label and then its patterns
    // followed by "; ", with | between the parts.
    EXPECT_EQ(asked[0].filter,
              "PDF(*.pdf)|*.pdf; |TIFF(*.tif;*.tiff)|*.tif; *.tiff; |"
              "JPEG(*.jpg)|*.jpg; |");
    EXPECT_EQ(asked[0].defaultExtension, "pdf");
    EXPECT_TRUE(asked[0].multiSelect);
    EXPECT_EQ(asked[0].bufferSize, 4096u);
    EXPECT_EQ(asked[0].filterIndex, 1);

    EXPECT_EQ(Rows(hwnd), (std::vector<Strings>{{"1", File("a.pdf")},
                                                {"2", File("b.pdf")},
                                                {"3", File("c.jpg")},
                                                {"4", File("a.pdf")}}));
    // The error for refused types comes before the warning for repeated files.
    EXPECT_EQ(Boxes(), (Shown{{Icon::Error, kNotSupport + "\r\n\r\n.../d.txt"},
                              {Icon::Warning, kSameFile + "\r\n\r\n.../a.pdf"}}));
    EXPECT_EQ(Selected(hwnd), (std::vector<int>{0}));
    // Three files were added, but the batch counts as a single change.
    EXPECT_EQ(changes, 1);
    // The list is the run's list.
    EXPECT_EQ(files.Count, 4);
    EXPECT_EQ(files.Files[2].view(), File("c.jpg"));

    // The next dialog starts on the type chosen last; a cancelled one changes nothing.
    ASSERT_TRUE(driver->Click(hwnd, IDC_BTN_FILE_OPEN));
    // The second dialog starts on the filter chosen in the first, which was 2.
    EXPECT_EQ(ui->FileDialogs().at(1).filterIndex, 2);
    EXPECT_EQ(files.Count, 4);
    EXPECT_EQ(changes, 1);
    Close(hwnd);
}

TEST_F(FileListTest, NamesBeyondTheDialogsBufferAddNothing) {
    const Hwnd hwnd = Open();
    Strings many;
    // Each path is at least 250 characters, and 20 of them come to over 5000, more than the 4096
    // the dialog's buffer holds. The choice therefore yields nothing: no rows and no boxes.
    for (int i = 0; i < 20; ++i)
        many.push_back(dir / ("docs/" + std::string(240, 'a' + i) + ".pdf"));
    Choose(many);
    ASSERT_TRUE(driver->Click(hwnd, IDC_BTN_FILE_OPEN));
    EXPECT_TRUE(Rows(hwnd).empty());
    EXPECT_TRUE(Boxes().empty());
    Close(hwnd);
}

TEST_F(FileListTest, TheTenFileLimit) {
    struct Case {
        const char* title;
        int listed;
        bool drop;
        Strings names;
        int rowsAfter;
        Shown boxes;
    };
    const std::string pdf = File("new.pdf");
    const std::string text = File("new.txt");
    // Chosen files: with 9 listed, two PDFs would make 11, so neither is taken, while a refused
    // text does not count and the PDF becomes the tenth. Dropped files count every name, so
    // dropping 2 names onto 9 is refused whatever their types, as is any drop onto 10. Dropping 2
    // onto 8 fits, and only the text is refused.
    const Case cases[] = {
        {"the eleventh chosen file voids the choice",
         9,
         false,
         {pdf, pdf},
         9,
         {{Icon::Error, kFileOver}}},
        {"a refused name does not count against the limit",
         9,
         false,
         {text, pdf},
         10,
         {{Icon::Error, kNotSupport + "\r\n\r\n.../new.txt"}}},
        {"eleven dropped names: nothing taken, whatever they are",
         9,
         true,
         {text, pdf},
         9,
         {{Icon::Error, kFileOver}}},
        {"a drop on ten files", 10, true, {pdf}, 10, {{Icon::Error, kFileOver}}},
        {"a drop that fills the list",
         8,
         true,
         {pdf, text},
         9,
         {{Icon::Error, kNotSupport + "\r\n\r\n.../new.txt"}}},
        {"the tenth dropped file", 8, true, {pdf, pdf}, 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ListSome(c.listed);
        // changes is reset for each case, so 1 is expected only when the row count grew.
        changes = 0;
        const Hwnd hwnd = Open();
        if (c.drop) {
            ASSERT_TRUE(driver->DropFiles(hwnd, c.names));
        } else {
            Choose(c.names);
            ASSERT_TRUE(driver->Click(hwnd, IDC_BTN_FILE_OPEN));
        }
        EXPECT_EQ(static_cast<int>(Rows(hwnd).size()), c.rowsAfter);
        EXPECT_EQ(files.Count, c.rowsAfter);
        EXPECT_EQ(Boxes(), c.boxes);
        // Add stays enabled only while fewer than 10 files are listed.
        EXPECT_EQ(Enabled(hwnd, IDC_BTN_FILE_OPEN), c.rowsAfter < 10);
        EXPECT_EQ(changes, c.rowsAfter != c.listed ? 1 : 0);
        Close(hwnd);
    }
}

// The drop mixes a folder, a URL, a duplicate, a name that is too long, and a text file.
TEST_F(FileListTest, DroppedNamesAreCheckedAndTheSelectionStays) {
    List({File("a.pdf"), File("b.pdf")});
    const std::string folder = dir / "docs/folder.pdf";
    std::filesystem::create_directories(folder);
    // The name is a slash, 259 letters and ".pdf", 264 characters in all, so it is reported in
    // full under the too-long heading.
    const std::string longName = "/" + std::string(259, 'x') + ".pdf";
    const Hwnd hwnd = Open();
    ASSERT_TRUE(driver->SelectRows(hwnd, IDC_LIST_FILE_NAME, {1}));
    ASSERT_TRUE(driver->DropFiles(hwnd, {folder, File("c.tif"), "https://example.com/d.pdf",
                                         File("a.pdf"), longName, File("e.txt")}));
    EXPECT_EQ(Paths(hwnd), (Strings{File("a.pdf"), File("b.pdf"), File("c.tif"), File("a.pdf")}));
    // All refused names share one box, in the order they were dropped, followed by the duplicate
    // warning and then the list of long names.
    EXPECT_EQ(Boxes(), (Shown{{Icon::Error, kNotSupport + "\r\n\r\n.../folder.pdf\r\n.../d.pdf"
                                                          "\r\n.../e.txt"},
                              {Icon::Warning, kSameFile + "\r\n\r\n.../a.pdf"},
                              {Icon::Error, kNameLong + "\r\n\r\n" + longName}}));
    // Row 1 stays selected after the new rows are added.
    EXPECT_EQ(Selected(hwnd), (std::vector<int>{1}));
    EXPECT_EQ(changes, 1);
    Close(hwnd);
}

TEST_F(FileListTest, UpAndDownMoveTheSelectedRowsAsABlock) {
    struct Case {
        const char* title;
        std::vector<int> selected;
        int button;
        Strings order;  // the files by their number
        std::vector<int> selectedAfter;
        bool upAfter, downAfter;
        int focusAfter;  // 0: wherever it was
    };
    // Rows are 0-based in selected and selectedAfter, but 1-based in titles and file numbers.
    // Moving a block to the top disables Up, and focus then moves to Down. Moving the last row
    // down disables Down, and focus goes to Up. Rows 1 and 3 are not next to each other, yet each
    // still moves down by one.
    const Case cases[] = {
        {"rows 2 and 3 up",
         {1, 2},
         IDC_BTN_FUP,
         {"2", "3", "1", "4", "5"},
         {0, 1},
         false,
         true,
         IDC_BTN_FDOWN},
        {"row 3 up", {2}, IDC_BTN_FUP, {"1", "3", "2", "4", "5"}, {1}, true, true, 0},
        {"row 4 down",
         {3},
         IDC_BTN_FDOWN,
         {"1", "2", "3", "5", "4"},
         {4},
         true,
         false,
         IDC_BTN_FUP},
        {"rows 1 and 3 down",
         {0, 2},
         IDC_BTN_FDOWN,
         {"2", "1", "4", "3", "5"},
         {1, 3},
         true,
         true,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ListSome(5);
        const Hwnd hwnd = Open();
        ASSERT_TRUE(driver->SelectRows(hwnd, IDC_LIST_FILE_NAME, c.selected));
        // The clicked button is given focus first, so the test can see whether focus leaves a
        // button that becomes disabled.
        ASSERT_TRUE(driver->Focus(hwnd, c.button));
        ASSERT_TRUE(driver->Click(hwnd, c.button));
        Strings expected;
        for (const std::string& n : c.order) expected.push_back(File("f" + n + ".pdf"));
        EXPECT_EQ(Paths(hwnd), expected);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(files.Files[i].view(), expected[i]);
        // The first column numbers positions, so the fifth row reads "5" whichever file has been
        // moved there.
        EXPECT_EQ(Rows(hwnd)[4][0], "5");
        EXPECT_EQ(Selected(hwnd), c.selectedAfter);
        EXPECT_EQ(Enabled(hwnd, IDC_BTN_FUP), c.upAfter);
        EXPECT_EQ(Enabled(hwnd, IDC_BTN_FDOWN), c.downAfter);
        EXPECT_EQ(Focused(hwnd), c.focusAfter ? c.focusAfter : c.button);
        // The pane's Changed flag must be set after any move.
        EXPECT_TRUE(*driver->Inspect(hwnd, [](const Dialog& d) {
            return dynamic_cast<const FileListDlg&>(d).Pane().Changed();
        }));
        Close(hwnd);
    }
}

TEST_F(FileListTest, TheButtonsFollowTheSelection) {
    struct Case {
        std::vector<int> selected;
        bool up, down, del;
    };
    // Up needs a selection that does not include the first row, Down one that does not include the
    // last. Delete needs exactly one selected row. Selecting rows 0 and 4 therefore disables all
    // three buttons.
    const Case cases[] = {
        {{}, false, false, false}, {{0}, false, true, true},    {{4}, true, false, true},
        {{2}, true, true, true},   {{1, 2}, true, true, false}, {{0, 4}, false, false, false},
    };
    ListSome(5);
    const Hwnd hwnd = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.selected));
        ASSERT_TRUE(driver->SelectRows(hwnd, IDC_LIST_FILE_NAME, c.selected));
        EXPECT_EQ(Enabled(hwnd, IDC_BTN_FUP), c.up);
        EXPECT_EQ(Enabled(hwnd, IDC_BTN_FDOWN), c.down);
        EXPECT_EQ(Enabled(hwnd, IDC_BTN_FILE_DEL), c.del);
    }
    Close(hwnd);
}

TEST_F(FileListTest, MovedRowsStayInView) {
    ListSome(10);
    const Hwnd hwnd = Open();
    const int perPage = *driver->Inspect(
        hwnd, [](const Dialog& d) { return d.Get<ListView>(IDC_LIST_FILE_NAME)->CountPerPage(); });
    // Fewer than 9 rows fit on a page, so the row moved to index 9 would be out of view unless the
    // list scrolls.
    ASSERT_LT(perPage, 9);
    ASSERT_TRUE(driver->SelectRows(hwnd, IDC_LIST_FILE_NAME, {8}));
    ASSERT_TRUE(driver->Click(hwnd, IDC_BTN_FDOWN));
    const auto [top, selected] = *driver->Inspect(hwnd, [](const Dialog& d) {
        const auto& list = *d.Get<ListView>(IDC_LIST_FILE_NAME);
        return std::pair{list.TopIndex(), list.SelectedRows()};
    });
    EXPECT_EQ(selected, (std::vector<int>{9}));
    // The moved row must lie between the top row and the last row visible on the page.
    EXPECT_LE(top, 9);
    EXPECT_GT(top + perPage, 9);
    Close(hwnd);
}

TEST_F(FileListTest, DelRemovesTheSelectedFileAndRenumbers) {
    ListSome(10);
    const Hwnd hwnd = Open();
    ASSERT_TRUE(driver->SelectRows(hwnd, IDC_LIST_FILE_NAME, {2}));
    ASSERT_TRUE(driver->Focus(hwnd, IDC_BTN_FILE_DEL));
    ASSERT_TRUE(driver->Click(hwnd, IDC_BTN_FILE_DEL));
    const auto rows = Rows(hwnd);
    ASSERT_EQ(rows.size(), 9u);
    // Deleting the third row moves f4.pdf up into that place, and it is renumbered 3.
    EXPECT_EQ(rows[2], (Strings{"3", File("f4.pdf")}));
    EXPECT_EQ(files.Count, 9);
    EXPECT_EQ(files.Files[2].view(), File("f4.pdf"));
    // Room for one more file; nothing selected, so nothing more to delete or move.
    EXPECT_TRUE(Enabled(hwnd, IDC_BTN_FILE_OPEN));
    for (int id : {IDC_BTN_FUP, IDC_BTN_FDOWN, IDC_BTN_FILE_DEL}) EXPECT_FALSE(Enabled(hwnd, id));
    // The Del button is disabled once nothing is selected, so focus goes to Add.
    EXPECT_EQ(Focused(hwnd), IDC_BTN_FILE_OPEN);
    EXPECT_EQ(changes, 1);
    Close(hwnd);
}

TEST_F(FileListTest, TheAcceptedTypesFollowThePrinters) {
    const Hwnd hwnd = Open({PrinterOf("Pdf Printer")});
    ASSERT_TRUE(driver->DropFiles(hwnd, {File("photo.jpg")}));
    EXPECT_TRUE(Paths(hwnd).empty());
    // At first only PDF and TIFF are accepted, so the JPEG is refused.
    EXPECT_EQ(Boxes(), (Shown{{Icon::Error, kNotSupport + "\r\n\r\n.../photo.jpg"}}));

    SetPrinters(hwnd, {PrinterOf("Photo Printer")});
    ASSERT_TRUE(driver->DropFiles(hwnd, {File("photo.jpg"), File("a.pdf")}));
    EXPECT_EQ(Paths(hwnd), (Strings{File("photo.jpg")}));
    EXPECT_EQ(Boxes(), (Shown{{Icon::Error, kNotSupport + "\r\n\r\n.../a.pdf"}}));
    // An empty choice lets the click on Add record the filter without adding anything.
    Choose({});
    ASSERT_TRUE(driver->Click(hwnd, IDC_BTN_FILE_OPEN));
    EXPECT_EQ(ui->FileDialogs().back().filter, "JPEG(*.jpg)|*.jpg; |");

    // A printer of a model nobody knows leaves the types as they were.
    SetPrinters(hwnd, {PrinterOf("Unknown Printer")});
    ASSERT_TRUE(driver->Click(hwnd, IDC_BTN_FILE_OPEN));
    // The unknown model leaves the JPEG-only set from the previous printer in place.
    EXPECT_EQ(ui->FileDialogs().back().filter, "JPEG(*.jpg)|*.jpg; |");
    Close(hwnd);
}

TEST_F(FileListTest, TheNameColumnWidensAndThePriorityWidthIsKept) {
    ASSERT_TRUE(profile->WriteWindowValues(kMainSettingsSection, {{"FileColumnWidth", 77}}));
    const Hwnd hwnd = Open();
    const auto widths = [&] {
        return *driver->Inspect(hwnd, [](const Dialog& d) {
            const auto& list = *d.Get<ListView>(IDC_LIST_FILE_NAME);
            return std::pair{list.ColumnWidth(0), list.ColumnWidth(1)};
        });
    };
    // The Priority column takes the stored width of 77, and the name column starts at 130.
    EXPECT_EQ(widths(), (std::pair{77, 130}));
    const std::string longer = File(std::string(60, 'w') + ".pdf");
    const int pathWidth = *driver->Inspect(hwnd, [&longer](const Dialog& d) {
        return d.Get<ListView>(IDC_LIST_FILE_NAME)->TextWidth(longer);
    });
    ASSERT_GT(pathWidth, 110);
    ASSERT_TRUE(driver->DropFiles(hwnd, {longer}));
    // A longer path widens the name column to the text's width plus 20; a shorter path dropped
    // afterward does not narrow it.
    EXPECT_EQ(widths().second, pathWidth + 20);
    ASSERT_TRUE(driver->DropFiles(hwnd, {File("a.pdf")}));
    EXPECT_EQ(widths().second, pathWidth + 20);
    // This acts as if the user dragged column 0 to a width of 91, which is then saved when the
    // window closes.
    ASSERT_TRUE(driver->Post(
        hwnd, UserInput::Of(InputKind::ColumnWidth, IDC_LIST_FILE_NAME).WithItem(0).WithValue(91)));
    Close(hwnd);
    // Saved reads a fresh copy of the settings file, so 91 shows that the width was written on
    // close.
    EXPECT_EQ(Saved(kMainSettingsSection, "FileColumnWidth"), 91);
}

}  // namespace
}  // namespace pdv::test

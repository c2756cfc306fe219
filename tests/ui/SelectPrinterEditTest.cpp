// Moving printers between the lists of the selection window, and sorting the found list.

#include "ui/SelectionFixture.h"

namespace pdv::test {
namespace {

SearchResult Numbered(int count) {
    static const char* const kNames[] = {"P1", "P2", "P3", "P4",  "P5", "P6",
                                         "P7", "P8", "P9", "P10", "P11"};
    SearchResult found;
    for (int i = 0; i < count; ++i) {
        const std::string address = "10.0.1." + std::to_string(i + 1);
        found.push_back(NetworkPrinter(kNames[i], address.c_str()));
    }
    return found;
}

TEST_F(SelectionTest, NineOrMorePrintersAreRefusedWithTheLimitSaid) {
    struct Case {
        const char* title;
        int chosenFirst;  // added one by one before
        int addedAtOnce;
    };
    // Each case ends one over the limit of eight: 8+1, 0+9 and 5+4 all come to nine.
    const Case cases[] = {{"eight chosen, one more", 8, 1},
                          {"nine found rows at once", 0, 9},
                          {"five chosen, four more", 5, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Dropping the cache makes the opening search, and that search takes the result queued on
        // the next line.
        working.FoundPrinters.reset();
        results.push_back(Numbered(11));
        const Hwnd hwnd = Open();
        for (int i = 0; i < c.chosenFirst; ++i) {
            // Row 0 each time, since an added printer leaves the found list and the next one moves
            // up into row 0.
            ASSERT_TRUE(driver->SelectRows(hwnd, IDC_SELECT_LIST_FOUND, {0}));
            ASSERT_TRUE(driver->Click(hwnd, IDC_SELECT_ADD));
        }
        EXPECT_TRUE(ui->TakeBoxes().empty());
        std::vector<int> rows;
        for (int i = 0; i < c.addedAtOnce; ++i) rows.push_back(i);
        ASSERT_TRUE(driver->SelectRows(hwnd, IDC_SELECT_LIST_FOUND, rows));
        // Add stays enabled for a selection that would pass the limit. The refusal comes only on
        // the click, and it refuses the whole batch, as the row counts below show.
        EXPECT_TRUE(Enabled(hwnd, IDC_SELECT_ADD));
        ASSERT_TRUE(driver->Click(hwnd, IDC_SELECT_ADD));
        const auto boxes = ui->TakeBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "At most 8 printers can be selected.");
        EXPECT_EQ(boxes[0].caption, "Prindova");
        EXPECT_EQ(boxes[0].icon, MessageBoxIcon::Warning);
        // Nothing moved.
        EXPECT_EQ(Rows(hwnd, IDC_SELECT_LIST_SELECTED).size(), static_cast<size_t>(c.chosenFirst));
        // With five chosen first, 11 - 5 = 6 rows stay in the found list.
        EXPECT_EQ(Rows(hwnd, IDC_SELECT_LIST_FOUND).size(), 11u - c.chosenFirst);
        EXPECT_EQ(End(hwnd, IDCANCEL), DialogResult::Cancel);
    }
}

TEST_F(SelectionTest, ASecondPrinterOnTheSamePortIsRefusedAndTheOthersGoOn) {
    // The two local printers share one port and differ only in queue. Once the first is added, the
    // second counts as already selected.
    results.push_back(SearchResult{LocalPrinter("Acme LX500", "usb://Acme/LX500", "front"),
                                   LocalPrinter("Acme LX500", "usb://Acme/LX500", "back"),
                                   NetworkPrinter("B", "10.0.0.3")});
    const Hwnd hwnd = Open();
    ASSERT_TRUE(driver->SelectRows(hwnd, IDC_SELECT_LIST_FOUND, {0, 1, 2}));
    ASSERT_TRUE(driver->Click(hwnd, IDC_SELECT_ADD));
    const auto boxes = ui->TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "This printer is already selected.");
    EXPECT_EQ(boxes[0].icon, MessageBoxIcon::Error);
    // The refused row stays in the found list, while B after it is still added and numbered 2.
    EXPECT_EQ(Rows(hwnd, IDC_SELECT_LIST_SELECTED),
              (std::vector<RowTexts>{{"Acme LX500", "Desk", "usb://Acme/LX500 (front)", "1"},
                                     {"B", "Floor 2", "10.0.0.3", "2"}}));
    EXPECT_EQ(Rows(hwnd, IDC_SELECT_LIST_FOUND),
              (std::vector<RowTexts>{{"Acme LX500", "Desk", "usb://Acme/LX500 (back)", "Ready"}}));
    // Add is done: the buttons wait for the next choice, OK is the default again.
    EXPECT_FALSE(Enabled(hwnd, IDC_SELECT_ADD));
    EXPECT_EQ(*driver->Inspect(hwnd, [](const Dialog& d) { return d.DefaultId(); }), IDOK);
    // A double click adds too, and is refused the same way.
    ASSERT_TRUE(driver->DoubleClick(hwnd, IDC_SELECT_LIST_FOUND, 0));
    EXPECT_EQ(ui->TakeBoxes().size(), 1u);
    EXPECT_EQ(Rows(hwnd, IDC_SELECT_LIST_SELECTED).size(), 2u);
}

TEST_F(SelectionTest, ADoubleClickAddsTheRow) {
    results.push_back(
        SearchResult{NetworkPrinter("A", "10.0.0.2"), NetworkPrinter("B", "10.0.0.3")});
    const Hwnd hwnd = Open();
    // Row 1 is B, so only B moves across.
    ASSERT_TRUE(driver->DoubleClick(hwnd, IDC_SELECT_LIST_FOUND, 1));
    EXPECT_EQ(Models(hwnd, IDC_SELECT_LIST_SELECTED), (std::vector<std::string>{"B"}));
    EXPECT_EQ(Models(hwnd, IDC_SELECT_LIST_FOUND), (std::vector<std::string>{"A"}));
}

TEST_F(SelectionTest, DeletedPrintersGoToTheEndAndTheNextClickSortsAscending) {
    results.push_back(SearchResult{NetworkPrinter("C", "10.0.0.4"), NetworkPrinter("A", "10.0.0.2"),
                                   NetworkPrinter("D", "10.0.0.5"),
                                   NetworkPrinter("B", "10.0.0.3")});
    const Hwnd hwnd = Open();
    ASSERT_TRUE(driver->ClickColumn(hwnd, IDC_SELECT_LIST_FOUND, 0));
    EXPECT_EQ(Models(hwnd, IDC_SELECT_LIST_FOUND), (std::vector<std::string>{"A", "B", "C", "D"}));
    AddFound(hwnd, {"A", "C"});
    // The list is sorted again after an Add.
    EXPECT_EQ(Models(hwnd, IDC_SELECT_LIST_FOUND), (std::vector<std::string>{"B", "D"}));
    ASSERT_TRUE(driver->SelectRows(hwnd, IDC_SELECT_LIST_SELECTED, {0}));
    EXPECT_TRUE(Enabled(hwnd, IDC_SELECT_DELETE));
    ASSERT_TRUE(driver->Click(hwnd, IDC_SELECT_DELETE));
    // The deleted A is appended after the sorted rows rather than sorted into them.
    EXPECT_EQ(Models(hwnd, IDC_SELECT_LIST_FOUND), (std::vector<std::string>{"B", "D", "A"}));
    EXPECT_EQ(Rows(hwnd, IDC_SELECT_LIST_SELECTED),
              (std::vector<RowTexts>{{"C", "Floor 2", "10.0.0.4", "1"}}));
    // The label counts the returned printer too: B, D and A make three.
    EXPECT_EQ(driver->Text(hwnd, IDC_SELECT_LAB_FOUND), "3 printers found");
    EXPECT_FALSE(Enabled(hwnd, IDC_SELECT_DELETE));
    // The same column again: ascending, not the reverse of the sort before the Delete.
    ASSERT_TRUE(driver->ClickColumn(hwnd, IDC_SELECT_LIST_FOUND, 0));
    // A Delete clears the remembered direction, so the next click on the column starts ascending
    // again and the click after it reverses.
    EXPECT_EQ(Models(hwnd, IDC_SELECT_LIST_FOUND), (std::vector<std::string>{"A", "B", "D"}));
    ASSERT_TRUE(driver->ClickColumn(hwnd, IDC_SELECT_LIST_FOUND, 0));
    EXPECT_EQ(Models(hwnd, IDC_SELECT_LIST_FOUND), (std::vector<std::string>{"D", "B", "A"}));
    // The deleted printer is chosen again from its new row.
    AddFound(hwnd, {"A"});
    // A re-added printer is appended after the printers already chosen, here after C.
    EXPECT_EQ(Models(hwnd, IDC_SELECT_LIST_SELECTED), (std::vector<std::string>{"C", "A"}));
}

TEST_F(SelectionTest, FoundPrintersSortByEachColumn) {
    struct Case {
        const char* title;
        int column;
        SearchResult found;
        std::vector<std::string> ascending;  // by model name
    };
    const Case cases[] = {
        {"network ports as addresses",
         2,
         {NetworkPrinter("ten", "10.0.0.10"), NetworkPrinter("one-nine-two", "192.168.0.1"),
          NetworkPrinter("two", "10.0.0.2"), NetworkPrinter("one", "10.0.0.1")},
         {"one", "two", "ten", "one-nine-two"}},
        {"local ports by port, then by queue",
         2,
         {LocalPrinter("b-z", "usb://b", "z"), LocalPrinter("a-y", "usb://a", "y"),
          LocalPrinter("a-x", "usb://a", "x")},
         {"a-x", "a-y", "b-z"}},
        {"locations",
         1,
         {NetworkPrinter("second", "10.0.0.2", kStatusReady, "Room 2"),
          NetworkPrinter("first", "10.0.0.3", kStatusReady, "Room 1")},
         {"first", "second"}},
        // The first click lists the status texts from high to low.
        {"statuses",
         3,
         {NetworkPrinter("ready", "10.0.0.2", kStatusReady),
          NetworkPrinter("warning", "10.0.0.3", kStatusWarning),
          NetworkPrinter("error", "10.0.0.4", kStatusError),
          NetworkPrinter("off", "10.0.0.5", kStatusPowerOff)},
         {"warning", "ready", "off", "error"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The sort state outlives each window, so it is reset for every case. Otherwise the
        // previous case's column and direction would carry into this one.
        FoundSort() = {};
        // Setting the cache directly means no window searches, which the check after the loop
        // confirms.
        working.FoundPrinters = c.found;
        const Hwnd hwnd = Open();
        ASSERT_TRUE(driver->ClickColumn(hwnd, IDC_SELECT_LIST_FOUND, c.column));
        EXPECT_EQ(Models(hwnd, IDC_SELECT_LIST_FOUND), c.ascending);
        ASSERT_TRUE(driver->ClickColumn(hwnd, IDC_SELECT_LIST_FOUND, c.column));
        // A second click on the same column reverses the first click's order.
        EXPECT_EQ(Models(hwnd, IDC_SELECT_LIST_FOUND),
                  std::vector<std::string>(c.ascending.rbegin(), c.ascending.rend()));
        EXPECT_EQ(End(hwnd, IDCANCEL), DialogResult::Cancel);
    }
    EXPECT_EQ(searches, 0);
}

TEST_F(SelectionTest, TheSortHoldsForTheWholeRun) {
    results.push_back(SearchResult{NetworkPrinter("B", "10.0.0.3"), NetworkPrinter("A", "10.0.0.2"),
                                   NetworkPrinter("C", "10.0.0.4")});
    Hwnd hwnd = Open();
    ASSERT_TRUE(driver->ClickColumn(hwnd, IDC_SELECT_LIST_FOUND, 0));
    AddFound(hwnd, {"A"});
    ASSERT_EQ(End(hwnd, IDOK), DialogResult::Ok);
    // Handing the chosen A to the settings makes the reopened window list only B and C from the
    // cache.
    Configure({chosen[0]});
    hwnd = Open();
    // The next window clicks on from where the last one was: the same column reverses.
    ASSERT_TRUE(driver->ClickColumn(hwnd, IDC_SELECT_LIST_FOUND, 0));
    // The stored sort was ascending on column 0, so this click turns it descending, with C before
    // B.
    EXPECT_EQ(Models(hwnd, IDC_SELECT_LIST_FOUND), (std::vector<std::string>{"C", "B"}));
}

}  // namespace
}  // namespace pdv::test

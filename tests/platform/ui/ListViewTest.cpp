/*
 * Tests the list view control through the headless fixture. OpenFilled gives both sample lists the
 * same columns and rows. The driver then plays user input such as checking, selecting, clicking
 * rows and headers, and reordering and resizing columns, and Read inspects the list afterwards.
 * Notifications raised by changes are read back from the probe's event log, and ItemEvents narrows
 * them to item changes of one list. Other tests call the list's own methods inside Read to check
 * sorting, row and column edits, cell text and geometry.
 */
#include <algorithm>
#include <numeric>

#include "UiFixtures.h"

namespace pdv::test {
namespace {

class ListViewTest : public HeadlessTest {
  protected:
    // Five rows "r0".."r4" with data 100..104 in three columns.
    Hwnd OpenFilled(unsigned extended = lvstyle::kCheckBoxes | lvstyle::kHeaderDragDrop) {
        // Both lists get the same extended style, so the multi-select list can be compared with
        // the single-select one, and the sorting-header list with the plain one.
        return Open([extended](Probe& p) {
            p.onInit = [extended](Probe& d) {
                for (auto* list : {d.Get<ListView>(kList), d.Get<ListView>(kSingleList)}) {
                    list->SetExtendedStyle(extended);
                    list->InsertColumn(0, "Name", 60);
                    list->InsertColumn(1, "Port", 50, ColumnAlign::Right);
                    list->InsertColumn(2, "Status", 40);
                    for (int i = 0; i < 5; ++i) {
                        list->InsertRow(i, {"r" + std::to_string(i), "p", "s"},
                                        static_cast<std::uintptr_t>(100 + i));
                    }
                }
            };
        });
    }
    // Keeps only ItemChanged notifications of list id, each cut to its "item=... col=...
    // state=old>new" tail; TakeEvents also clears the log, so each call sees only changes since
    // the previous one.
    std::vector<std::string> ItemEvents(Hwnd hwnd, int id) {
        std::vector<std::string> out;
        for (const auto& e : TakeEvents(hwnd)) {
            if (e.rfind("notify " + std::to_string(id) + " " +
                            std::to_string(static_cast<int>(NotifyCode::ItemChanged)),
                        0) == 0)
                out.push_back(e.substr(e.find("item=")));
        }
        return out;
    }
};

TEST_F(ListViewTest, CheckBoxesReportEveryChangeWithOldAndNewState) {
    const Hwnd hwnd = OpenFilled();
    // Discards the notifications raised while the rows were filled.
    TakeEvents(hwnd);
    ASSERT_TRUE(driver_->CheckRow(hwnd, kList, 2, true));
    ASSERT_TRUE(driver_->CheckRow(hwnd, kList, 2, true));  // no change, no report
    ASSERT_TRUE(PostWindowTask(hwnd, [](Dialog& d) { d.Get<ListView>(kList)->SetCheck(4, true); }));
    ASSERT_TRUE(driver_->CheckRow(hwnd, kList, 2, false));
    // SetCheck from the program is reported like a user's check; col is -1 for a whole-row change,
    // and state shows the checked bit before and after.
    const std::string c = std::to_string(lvis::kChecked);
    EXPECT_EQ(ItemEvents(hwnd, kList),
              (std::vector<std::string>{"item=2 col=-1 state=0>" + c, "item=4 col=-1 state=0>" + c,
                                        "item=2 col=-1 state=" + c + ">0"}));
    EXPECT_EQ(Read(hwnd, [](const Dialog& d) { return d.Get<ListView>(kList)->IsChecked(4); }),
              true);
}

TEST_F(ListViewTest, CheckRowNeedsTheCheckBoxStyle) {
    const Hwnd hwnd = OpenFilled(0);
    // The input is still accepted without the check-box style, but nothing gets checked.
    ASSERT_TRUE(driver_->CheckRow(hwnd, kList, 1, true));
    EXPECT_FALSE(Read(hwnd, [](const Dialog& d) { return d.Get<ListView>(kList)->IsChecked(1); }));
}

TEST_F(ListViewTest, SingleAndMultipleSelection) {
    const Hwnd hwnd = OpenFilled();
    struct Case {
        int id;
        std::vector<int> rows;
        std::vector<int> selected;
    };
    // Selected rows come back in ascending order whatever order they were given in; the
    // single-select list keeps only the last of the two, and an empty list of rows clears the
    // selection.
    for (const Case& c :
         {Case{kList, {3, 1}, {1, 3}}, Case{kSingleList, {3, 1}, {3}}, Case{kList, {}, {}}}) {
        ASSERT_TRUE(driver_->SelectRows(hwnd, c.id, c.rows));
        EXPECT_EQ(
            Read(hwnd, [&c](const Dialog& d) { return d.Get<ListView>(c.id)->SelectedRows(); }),
            c.selected);
    }
    // Clicks: a plain click selects one row, an extending one adds, focus and mark follow.
    ASSERT_TRUE(driver_->ClickRow(hwnd, kList, 0));
    // The extending click keeps row 0 selected; focus and selection mark move to row 2, and the
    // next selected row after 0 is 2.
    ASSERT_TRUE(driver_->ClickRow(hwnd, kList, 2, true));
    const auto state = Read(hwnd, [](const Dialog& d) {
        auto* list = d.Get<ListView>(kList);
        return std::make_tuple(list->SelectedRows(), list->FocusedRow(), list->SelectionMark(),
                               list->NextSelected(0));
    });
    EXPECT_EQ(state, std::make_tuple(std::vector<int>{0, 2}, 2, 2, 2));
    // The single-selection list never holds two rows, also when the program selects.
    ASSERT_TRUE(PostWindowTask(hwnd, [](Dialog& d) {
        auto* list = d.Get<ListView>(kSingleList);
        list->Select(0, true);
        list->Select(4, true);
    }));
    EXPECT_EQ(
        Read(hwnd, [](const Dialog& d) { return d.Get<ListView>(kSingleList)->SelectedRows(); }),
        std::vector<int>{4});
}

TEST_F(ListViewTest, HeaderClicksNeedSortingHeadersAndDragNeedsTheStyle) {
    const Hwnd hwnd = OpenFilled();
    TakeEvents(hwnd);
    ASSERT_TRUE(driver_->ClickColumn(hwnd, kList, 2));
    // Only kList has cstyle::kSortHeader, so the second click raises no notification and exactly
    // one event is logged.
    ASSERT_TRUE(driver_->ClickColumn(hwnd, kSingleList, 2));  // no sorting header
    const auto events = TakeEvents(hwnd);
    const std::string click = std::to_string(static_cast<int>(NotifyCode::ColumnClick));
    EXPECT_EQ(
        std::count(events.begin(), events.end(),
                   "notify " + std::to_string(kList) + " " + click + " item=-1 col=2 state=0>0"),
        1);
    EXPECT_EQ(events.size(), 1u);
    ASSERT_TRUE(
        driver_->Post(hwnd, UserInput::Of(InputKind::ColumnOrder, kList).WithItems({2, 0, 1})));
    // {0, 0, 1} repeats a column and leaves the order {2, 0, 1} set just before.
    ASSERT_TRUE(
        driver_->Post(hwnd, UserInput::Of(InputKind::ColumnOrder, kList).WithItems({0, 0, 1})));
    ASSERT_TRUE(driver_->Post(
        hwnd, UserInput::Of(InputKind::ColumnWidth, kList).WithItem(1).WithValue(75)));
    const auto columns = Read(hwnd, [](const Dialog& d) {
        auto* list = d.Get<ListView>(kList);
        return std::make_pair(list->ColumnOrder(), list->ColumnWidth(1));
    });
    EXPECT_EQ(columns.first, (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(columns.second, 75);
}

TEST_F(ListViewTest, SortingKeepsRowsWholeWithAnyComparator) {
    const Hwnd hwnd = OpenFilled();
    // Row 1 (data 101) is selected and coloured and row 3 (data 103) is checked, so after any sort
    // these marks must still sit on the rows with those data.
    ASSERT_TRUE(driver_->SelectRows(hwnd, kList, {1}));
    ASSERT_TRUE(PostWindowTask(hwnd, [](Dialog& d) {
        d.Get<ListView>(kList)->SetTextColour(1, 0xFF0000);
        d.Get<ListView>(kList)->SetCheck(3, true);
    }));
    struct Case {
        const char* name;
        ListView::Comparator compare;
        std::vector<std::uintptr_t> expected;  // empty: any permutation
    };
    // The comparator gets the rows' data values; the cases run in turn on the same list, so each
    // sort starts from the order the previous one left.
    const Case cases[] = {
        {"descending",
         [](std::uintptr_t a, std::uintptr_t b) { return a < b   ? 1
                                                         : a > b ? -1
                                                                 : 0; },
         {104, 103, 102, 101, 100}},
        {"ascending",
         [](std::uintptr_t a, std::uintptr_t b) { return a < b   ? -1
                                                         : a > b ? 1
                                                                 : 0; },
         {100, 101, 102, 103, 104}},
        // Equal rows answering "after" both ways, as a sort by a direction of -1 does.
        {"inconsistent", [](std::uintptr_t, std::uintptr_t) { return -1; }, {}},
        {"even first",
         [](std::uintptr_t a, std::uintptr_t b) { return int(a % 2) - int(b % 2); },
         {100, 102, 104, 101, 103}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rows = Read(hwnd, [&c](const Dialog& d) {
            auto* list = const_cast<ListView*>(d.Get<ListView>(kList));
            list->SortItems(c.compare);
            return list->Rows();
        });
        std::vector<std::uintptr_t> data;
        for (const auto& row : rows) {
            data.push_back(row.data);
            // Texts, states and colours travel with their rows.
            EXPECT_EQ(row.texts[0], "r" + std::to_string(row.data - 100));
            EXPECT_EQ(row.colour, row.data == 101 ? 0xFF0000u : 0u);
            EXPECT_EQ((row.state & lvis::kSelected) != 0, row.data == 101);
            EXPECT_EQ((row.state & lvis::kChecked) != 0, row.data == 103);
        }
        // Even where the order is left open, the sorted data must hold all five values once each,
        // so no row was lost or duplicated.
        if (!c.expected.empty()) {
            EXPECT_EQ(data, c.expected);
        }
        std::sort(data.begin(), data.end());
        EXPECT_EQ(data, (std::vector<std::uintptr_t>{100, 101, 102, 103, 104}));
    }
}

TEST_F(ListViewTest, RowsDeleteColumnsInsertAndCellsRead) {
    const Hwnd hwnd = OpenFilled();
    const auto result = Read(hwnd, [](const Dialog& d) {
        auto* list = const_cast<ListView*>(d.Get<ListView>(kList));
        // Deleting row 1, below the mark at 3, moves the mark to 2; the new column 1 shifts Port
        // to column 2, so row 2 (now r3) has empty text in column 1.
        list->SetSelectionMark(3);
        list->DeleteRow(1);
        list->InsertColumn(1, "Location", 30);
        // Text set in column 4 reads back; row 9 does not exist and reads as empty text with data
        // 0.
        list->SetItemText(0, 4, "far");
        return std::make_tuple(list->RowCount(), list->SelectionMark(), list->ItemText(2, 0),
                               list->ItemText(2, 1), list->ItemText(2, 2), list->ItemText(0, 4),
                               list->ItemText(9, 0), list->ItemData(9));
    });
    EXPECT_EQ(result, std::make_tuple(4, 2, std::string("r3"), std::string(""), std::string("p"),
                                      std::string("far"), std::string(""), std::uintptr_t{0}));
}

TEST_F(ListViewTest, GeometryScrollingAndCellRectangles) {
    const Hwnd hwnd = OpenFilled();
    const auto geometry = Read(hwnd, [](const Dialog& d) {
        auto* list = const_cast<ListView*>(d.Get<ListView>(kList));
        // Fifteen more rows make twenty, enough to scroll.
        for (int i = 5; i < 20; ++i) list->InsertRow(i, {"x"}, 0);
        const int perPage = list->CountPerPage();
        // With perPage 4, row 12 ends on the last visible line, so the top becomes 9; scrolling up
        // three row heights gives 6, and a scroll far past the end stops at top 16, with row 19
        // last.
        list->EnsureVisible(12);
        const int topAfterEnsure = list->TopIndex();
        list->Scroll(0, -list->RowHeight() * 3);
        const int topAfterScroll = list->TopIndex();
        list->Scroll(0, 100000);
        const int bottomTop = list->TopIndex();
        const Rect cell = list->SubItemRect(bottomTop + 1, 1);
        const Rect first = list->SubItemRect(bottomTop, 0);
        return std::make_tuple(perPage, topAfterEnsure, topAfterScroll, bottomTop, cell, first,
                               list->Place(), list->HeaderHeight(), list->RowHeight());
    });
    const auto [perPage, topAfterEnsure, topAfterScroll, bottomTop, cell, first, place, header,
                rowHeight] = geometry;
    ASSERT_GT(perPage, 0);
    // A page counts only whole rows below the header.
    EXPECT_EQ(perPage, (place.Height() - header) / rowHeight);
    EXPECT_EQ(topAfterEnsure, 12 - perPage + 1);
    EXPECT_EQ(topAfterScroll, topAfterEnsure - 3);
    EXPECT_EQ(bottomTop, 20 - perPage);
    // Column 1 starts after column 0 (60 wide); the row is one below the top one.
    EXPECT_EQ(cell, (Rect{place.left + 60, place.top + header + rowHeight, place.left + 110,
                          place.top + header + 2 * rowHeight}));
    // The first column's label leaves room for the check box.
    EXPECT_EQ(first.left, place.left + rowHeight);
}

}  // namespace
}  // namespace pdv::test

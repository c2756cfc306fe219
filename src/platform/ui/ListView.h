#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Control.h"

namespace pdv {

enum class ColumnAlign : std::uint8_t { Left, Right, Center };

// A list view in report style: columns with a header, rows with one text per column, a number of
// the program's own per row (item data), an optional check box, selection, focus and a text
// colour per row.
//
// Every change of a row's selected, focused or checked state, by the program or by a person,
// tells the dialog ItemChanged with the old and new states, as the window system does; texts,
// data and colours change silently.
//
// Geometry is derived from the list's font: a row is the font's character height + 4 pixels
// high, the header (absent with cstyle::kNoHeader) character height + 8; the rows per page are
// the rows that fit fully below the header.
class ListView : public Control {
  public:
    struct Column {
        std::string text;
        int width = 0;
        ColumnAlign align = ColumnAlign::Left;
    };
    struct Row {
        std::vector<std::string> texts;  // one per column, missing ones read as empty
        std::uintptr_t data = 0;
        unsigned state = 0;        // lvis:: bits
        std::uint32_t colour = 0;  // text colour as 0x00BBGGRR
    };
    // Sorting: negative when the row with data `a` comes first.
    using Comparator = std::function<int(std::uintptr_t a, std::uintptr_t b)>;

    ListView(Dialog& owner, int id, unsigned style);

    unsigned ExtendedStyle() const { return extended_; }
    void SetExtendedStyle(unsigned lvstyleBits);
    bool IsSingleSelect() const { return Style() & cstyle::kSingleSelect; }

    // Columns. Insert at `index` (at the end when beyond); returns the index, -1 on failure.
    int InsertColumn(int index, std::string_view text, int width,
                     ColumnAlign align = ColumnAlign::Left);
    bool DeleteColumn(int index);
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    const Column* ColumnAt(int index) const;
    int ColumnWidth(int index) const;  // 0 for a column that is not there
    bool SetColumnWidth(int index, int width);
    // Display order of the columns (indices), changed by header drag and drop.
    const std::vector<int>& ColumnOrder() const { return order_; }
    bool SetColumnOrder(const std::vector<int>& order);

    // Rows. Insert at `index` (at the end when beyond); returns the index, -1 on failure.
    int InsertRow(int index, std::vector<std::string> texts, std::uintptr_t data = 0);
    bool DeleteRow(int index);
    void DeleteAllRows();
    int RowCount() const { return static_cast<int>(rows_.size()); }
    const Row* RowAt(int index) const;
    const std::vector<Row>& Rows() const { return rows_; }
    std::string ItemText(int row, int column) const;
    bool SetItemText(int row, int column, std::string_view text);
    std::uintptr_t ItemData(int row) const;  // 0 for a row that is not there
    bool SetItemData(int row, std::uintptr_t data);
    std::uint32_t TextColour(int row) const;
    bool SetTextColour(int row, std::uint32_t colour);

    // States. Single selection keeps one selected row; focus is on one row at most.
    unsigned ItemState(int row) const;
    bool SetItemState(int row, unsigned state, unsigned mask);
    bool IsChecked(int row) const { return ItemState(row) & lvis::kChecked; }
    bool SetCheck(int row, bool checked);
    bool IsSelected(int row) const { return ItemState(row) & lvis::kSelected; }
    bool Select(int row, bool selected);
    void ClearSelection();
    int SelectedCount() const;
    // The first selected row after `after`, -1 when none.
    int NextSelected(int after = -1) const;
    std::vector<int> SelectedRows() const;
    int FocusedRow() const;
    int SelectionMark() const { return mark_; }
    void SetSelectionMark(int row);

    // Scrolling, in whole rows vertically and pixels horizontally.
    int TopIndex() const { return top_; }
    int HorizontalScroll() const { return hscroll_; }
    // dy in pixels, rounded to rows; dx in pixels. Kept within what the content allows.
    void Scroll(int dx, int dy);
    void SetTopIndex(int row);
    void EnsureVisible(int row);
    int RowHeight() const;
    int HeaderHeight() const;
    int CountPerPage() const;
    bool ScrollBarsEnabled() const { return scrollBars_; }
    void EnableScrollBars(bool enabled);

    // Sorts the rows by their item data; stable, and safe with any comparator.
    void SortItems(const Comparator& compare);
    // Label rectangle of a cell in the list's client pixels (for an in-place editor); an empty
    // rectangle when the row or column is not there.
    Rect SubItemRect(int row, int column) const;
    // Width in pixels of a text in the list's font, as the backend measures it.
    int TextWidth(std::string_view text) const;

    bool OnInput(const UserInput& input) override;
    void OnFocus(bool gained) override;

  private:
    void SetState(int row, unsigned state, unsigned mask, bool report);
    void ClickRow(int row, bool extend);
    int MaxTop() const;

    unsigned extended_ = 0;
    std::vector<Column> columns_;
    std::vector<int> order_;
    std::vector<Row> rows_;
    int mark_ = -1;
    int top_ = 0;
    int hscroll_ = 0;
    bool scrollBars_ = true;
};

}  // namespace pdv

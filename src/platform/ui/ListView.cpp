/*
 * Keeps a list view's columns, rows and view state in memory and turns script input into the
 * notifications a list sends. A column holds text, width and alignment, and order_ lists column
 * indexes in display order. A row holds texts (possibly fewer than there are columns), a data
 * value, a 24-bit colour and state bits. mark_ is the selection mark, top_ the first visible row
 * and hscroll_ the horizontal offset in pixels. Most changes report through Changed, and SetState
 * is the only code that changes state bits and sends ItemChanged.
 */
#include "platform/ui/ListView.h"

#include <algorithm>

#include "platform/ui/Dialog.h"
#include "platform/ui/UserInput.h"

namespace pdv {
namespace {

// Negative indexes are rejected before the cast, so -1 cannot wrap to a huge unsigned value.
bool InRange(int index, std::size_t size) {
    return index >= 0 && static_cast<std::size_t>(index) < size;
}

// Callers check the range first and only then convert.
std::size_t At(int index) {
    return static_cast<std::size_t>(index);
}

}  // namespace

ListView::ListView(Dialog& owner, int id, unsigned style)
    : Control(owner, ControlKind::ListView, id, style) {}

void ListView::SetExtendedStyle(unsigned lvstyleBits) {
    extended_ = lvstyleBits;
    Changed(change::kStyle);
}

// An index past the end appends, and a negative width becomes 0. Rows with fewer texts than the
// insert position get no new text, since their missing texts already read as empty.
int ListView::InsertColumn(int index, std::string_view text, int width, ColumnAlign align) {
    if (index < 0) return -1;
    const int at = std::min(index, ColumnCount());
    columns_.insert(columns_.begin() + at, Column{std::string(text), std::max(width, 0), align});
    for (Row& row : rows_) {
        if (row.texts.size() > At(at)) row.texts.insert(row.texts.begin() + at, std::string());
    }
    // Displayed indexes at or above the new column shift up, then the new column is shown at
    // display position `at`. Example: order {1, 0} with an insert at 1 becomes {2, 0} and then {2,
    // 1, 0}.
    for (int& shown : order_) shown += shown >= at;
    order_.insert(order_.begin() + std::min<std::ptrdiff_t>(at, std::ssize(order_)), at);
    Changed(change::kColumns | change::kItems);
    return at;
}

bool ListView::DeleteColumn(int index) {
    if (!InRange(index, columns_.size())) return false;
    columns_.erase(columns_.begin() + index);
    for (Row& row : rows_) {
        if (row.texts.size() > At(index)) row.texts.erase(row.texts.begin() + index);
    }
    // Removing the index from the display order and closing the gap keeps order_ a permutation:
    // {2, 0, 1} with column 0 deleted becomes {2, 1} and then {1, 0}.
    std::erase(order_, index);
    for (int& shown : order_) shown -= shown > index;
    Changed(change::kColumns | change::kItems);
    return true;
}

const ListView::Column* ListView::ColumnAt(int index) const {
    return InRange(index, columns_.size()) ? &columns_[At(index)] : nullptr;
}

int ListView::ColumnWidth(int index) const {
    const Column* column = ColumnAt(index);
    return column ? column->width : 0;
}

bool ListView::SetColumnWidth(int index, int width) {
    if (!InRange(index, columns_.size())) return false;
    columns_[At(index)].width = std::max(width, 0);
    Changed(change::kColumns);
    return true;
}

// The order must be a permutation of 0..n-1 with n equal to the column count. Duplicates fail: {0,
// 0} sorts to a second entry of 0, not 1.
bool ListView::SetColumnOrder(const std::vector<int>& order) {
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (sorted[i] != static_cast<int>(i)) return false;
    }
    if (sorted.size() != columns_.size()) return false;
    order_ = order;
    Changed(change::kColumns);
    return true;
}

// The new row starts with colour 0 and no state. A selection mark at or after the insert point
// moves with its row, and top_ is left as it is.
int ListView::InsertRow(int index, std::vector<std::string> texts, std::uintptr_t data) {
    if (index < 0) return -1;
    const int at = std::min(index, RowCount());
    rows_.insert(rows_.begin() + at, Row{std::move(texts), data, 0, 0});
    if (mark_ >= at) ++mark_;
    Changed(change::kItems, at);
    return at;
}

// A mark on the deleted row is cleared and one after it shifts down. top_ is pulled back so the
// list does not scroll past its new end. No ItemChanged is sent for the removed row.
bool ListView::DeleteRow(int index) {
    if (!InRange(index, rows_.size())) return false;
    rows_.erase(rows_.begin() + index);
    if (mark_ == index) mark_ = -1;
    if (mark_ > index) --mark_;
    top_ = std::min(top_, MaxTop());
    Changed(change::kItems | change::kScroll);
    return true;
}

void ListView::DeleteAllRows() {
    rows_.clear();
    mark_ = -1;
    top_ = 0;
    Changed(change::kItems | change::kScroll);
}

const ListView::Row* ListView::RowAt(int index) const {
    return InRange(index, rows_.size()) ? &rows_[At(index)] : nullptr;
}

std::string ListView::ItemText(int row, int column) const {
    const Row* r = RowAt(row);
    if (!r || !InRange(column, r->texts.size())) return {};
    return r->texts[At(column)];
}

bool ListView::SetItemText(int row, int column, std::string_view text) {
    // Any non-negative column is accepted, even one beyond the column count, and the row's texts
    // grow with empty strings to reach it.
    if (!InRange(row, rows_.size()) || column < 0) return false;
    auto& texts = rows_[At(row)].texts;
    if (texts.size() <= At(column)) texts.resize(At(column) + 1);
    texts[At(column)] = text;
    Changed(change::kItems, row);
    return true;
}

std::uintptr_t ListView::ItemData(int row) const {
    const Row* r = RowAt(row);
    return r ? r->data : 0;
}

bool ListView::SetItemData(int row, std::uintptr_t data) {
    if (!InRange(row, rows_.size())) return false;
    rows_[At(row)].data = data;
    return true;
}

std::uint32_t ListView::TextColour(int row) const {
    const Row* r = RowAt(row);
    return r ? r->colour : 0;
}

bool ListView::SetTextColour(int row, std::uint32_t colour) {
    if (!InRange(row, rows_.size())) return false;
    // Only the low 24 bits are kept.
    rows_[At(row)].colour = colour & 0xFFFFFF;
    Changed(change::kStyle, row);
    return true;
}

unsigned ListView::ItemState(int row) const {
    const Row* r = RowAt(row);
    return r ? r->state : 0;
}

// The caller guarantees `row` is in range; SetItemState checks it. The recursive calls clear a
// single exclusive bit with state 0, so they never recurse again. Example: in a single-selection
// list with row 2 selected, selecting row 5 reports row 2 losing the selection first, then row 5
// gaining it.
void ListView::SetState(int row, unsigned state, unsigned mask, bool report) {
    // One selected row in a single-selection list, one focused row in any list: the others
    // lose the state first, each with its own report.
    for (unsigned exclusive : {lvis::kSelected, lvis::kFocused}) {
        if (!(mask & exclusive) || !(state & exclusive)) continue;
        if (exclusive == lvis::kSelected && !IsSingleSelect()) continue;
        for (int other = 0; other < RowCount(); ++other) {
            if (other != row && (rows_[At(other)].state & exclusive))
                SetState(other, 0, exclusive, report);
        }
    }
    Row& r = rows_[At(row)];
    const unsigned old = r.state;
    r.state = (old & ~mask) | (state & mask);
    // A request that leaves the bits as they were sends neither Changed nor a notification.
    if (r.state == old) return;
    Changed(change::kState, row);
    if (!report) return;
    Notification notification(NotifyCode::ItemChanged);
    notification.item = row;
    notification.oldState = old;
    notification.newState = r.state;
    Notify(notification);
}

bool ListView::SetItemState(int row, unsigned state, unsigned mask) {
    if (!InRange(row, rows_.size())) return false;
    SetState(row, state, mask, true);
    return true;
}

bool ListView::SetCheck(int row, bool checked) {
    return SetItemState(row, checked ? lvis::kChecked : 0, lvis::kChecked);
}

bool ListView::Select(int row, bool selected) {
    return SetItemState(row, selected ? lvis::kSelected : 0, lvis::kSelected);
}

// Each row that really loses its selection gets its own ItemChanged.
void ListView::ClearSelection() {
    for (int row = 0; row < RowCount(); ++row) Select(row, false);
}

int ListView::SelectedCount() const {
    return static_cast<int>(std::count_if(rows_.begin(), rows_.end(),
                                          [](const Row& r) { return r.state & lvis::kSelected; }));
}

// Searching starts just after `after`, held at 0 or above, so -1 or any lower value starts at row
// 0.
int ListView::NextSelected(int after) const {
    for (int row = std::max(after + 1, 0); row < RowCount(); ++row) {
        if (rows_[At(row)].state & lvis::kSelected) return row;
    }
    return -1;
}

std::vector<int> ListView::SelectedRows() const {
    std::vector<int> rows;
    for (int row = NextSelected(); row >= 0; row = NextSelected(row)) rows.push_back(row);
    return rows;
}

int ListView::FocusedRow() const {
    for (int row = 0; row < RowCount(); ++row) {
        if (rows_[At(row)].state & lvis::kFocused) return row;
    }
    return -1;
}

// An out-of-range row clears the mark to -1.
void ListView::SetSelectionMark(int row) {
    mark_ = InRange(row, rows_.size()) ? row : -1;
}

// Uses the control's own font as the backend measures it, or else the owner dialog's metrics, plus
// four pixels: a character height of 13 gives 17.
int ListView::RowHeight() const {
    const auto metrics = CurrentBackend().MeasureFont(Font());
    return (metrics ? metrics->charHeight : Owner().Metrics().charHeight) + 4;
}

int ListView::HeaderHeight() const {
    return (Style() & cstyle::kNoHeader) ? 0 : RowHeight() + 4;
}

// Only whole rows count. Height 100, header 21 and row 17 give (100 - 21) / 17 = 4. The max keeps
// a zero row height from dividing by zero.
int ListView::CountPerPage() const {
    return std::max(0, (Place().Height() - HeaderHeight()) / std::max(RowHeight(), 1));
}

int ListView::MaxTop() const {
    return std::max(0, RowCount() - CountPerPage());
}

void ListView::SetTopIndex(int row) {
    const int top = std::clamp(row, 0, MaxTop());
    if (top == top_) return;
    top_ = top;
    Changed(change::kScroll);
}

// dy is in pixels and rounds to the nearest whole rows, truncating toward zero after the half-row
// offset. With row height 17, dy 9 gives 1, dy 8 gives 0 and dy -9 gives -1. dx is clamped between
// 0 and the total column width minus the control's width. A call that moves both ways reports
// kScroll twice.
void ListView::Scroll(int dx, int dy) {
    const int height = std::max(RowHeight(), 1);
    // Vertical scrolling moves whole rows: the nearest number of them.
    const int rows = (dy >= 0 ? dy + height / 2 : dy - height / 2) / height;
    int total = 0;
    for (const Column& column : columns_) total += column.width;
    const int hscroll = std::clamp(hscroll_ + dx, 0, std::max(0, total - Place().Width()));
    const bool moved = hscroll != hscroll_;
    hscroll_ = hscroll;
    SetTopIndex(top_ + rows);
    if (moved) Changed(change::kScroll);
}

// A row below the page becomes its last visible row: with top 0 and 4 rows per page, row 6 sets
// the top to 3. At least one row per page is assumed, so a tiny control still scrolls.
void ListView::EnsureVisible(int row) {
    if (!InRange(row, rows_.size())) return;
    const int perPage = std::max(CountPerPage(), 1);
    if (row < top_)
        SetTopIndex(row);
    else if (row >= top_ + perPage)
        SetTopIndex(row - perPage + 1);
}

void ListView::EnableScrollBars(bool enabled) {
    scrollBars_ = enabled;
    Changed(change::kStyle);
}

void ListView::SortItems(const Comparator& compare) {
    // A merge that only asks "may the right one go first": an inconsistent comparator (equal
    // rows answering 1 both ways, say) changes the order but never breaks the sort.
    std::vector<Row> rows = std::move(rows_);
    std::vector<Row> merged(rows.size());
    // A bottom-up merge: runs of width 1, 2, 4 and so on are merged from rows into merged. With 5
    // rows the passes join (0,1)(2,3)(4), then (0-3)(4), then (0-4). With 0 or 1 rows no pass
    // runs.
    for (std::size_t width = 1; width < rows.size(); width *= 2) {
        for (std::size_t low = 0; low < rows.size(); low += 2 * width) {
            const std::size_t mid = std::min(low + width, rows.size());
            const std::size_t high = std::min(low + 2 * width, rows.size());
            std::size_t a = low, b = mid, out = low;
            while (a < mid && b < high) {
                // A tie takes the left row, so equal rows keep their order. The comparator sees
                // only the rows' data values.
                merged[out++] = compare(rows[a].data, rows[b].data) <= 0 ? std::move(rows[a++])
                                                                         : std::move(rows[b++]);
            }
            while (a < mid) merged[out++] = std::move(rows[a++]);
            while (b < high) merged[out++] = std::move(rows[b++]);
        }
        // Every slot of merged is written on each pass, so swapping lets the next pass read the
        // result just built. After the last pass rows holds the sorted list.
        std::swap(rows, merged);
    }
    rows_ = std::move(rows);
    Changed(change::kItems);
}

// The left edge adds the widths of the columns shown before this one in order_, minus the
// horizontal scroll. With order {1, 0} and widths 50 and 80, column 0 starts 80 pixels in. Rows
// above top_ get a top above the list.
Rect ListView::SubItemRect(int row, int column) const {
    if (!InRange(row, rows_.size()) || !InRange(column, columns_.size())) return {};
    int left = Place().left - hscroll_;
    for (int shown : order_) {
        if (shown == column) break;
        left += columns_[At(shown)].width;
    }
    const int top = Place().top + HeaderHeight() + (row - top_) * RowHeight();
    Rect cell{left, top, left + columns_[At(column)].width, top + RowHeight()};
    // The first column's label leaves room for the check box.
    if (column == 0 && (extended_ & lvstyle::kCheckBoxes))
        cell.left = std::min(cell.left + RowHeight(), cell.right);
    return cell;
}

int ListView::TextWidth(std::string_view text) const {
    return CurrentBackend().TextWidth(Font(), text);
}

// A plain click selects only this row, while an extending click toggles it; both make it focused,
// set the mark and scroll it into view. A click outside the rows clears the selection unless it
// extends, in which case nothing happens.
void ListView::ClickRow(int row, bool extend) {
    if (InRange(row, rows_.size())) {
        if (extend) {
            Select(row, !IsSelected(row));
        } else {
            for (int other = 0; other < RowCount(); ++other) {
                if (other != row) Select(other, false);
            }
            Select(row, true);
        }
        SetItemState(row, lvis::kFocused, lvis::kFocused);
        SetSelectionMark(row);
        EnsureVisible(row);
    } else if (!extend) {
        ClearSelection();
    }
}

// Returns true when the control handled the input itself.
bool ListView::OnInput(const UserInput& input) {
    switch (input.kind) {
        case InputKind::Click:
        case InputKind::DoubleClick: {
            // input.on makes the click toggle the row instead of replacing the selection.
            ClickRow(input.item, input.on);
            Notification notification(input.kind == InputKind::Click ? NotifyCode::Click
                                                                     : NotifyCode::DoubleClick);
            // A click outside the rows is reported with item -1.
            notification.item = InRange(input.item, rows_.size()) ? input.item : -1;
            Notify(notification);
            return true;
        }
        case InputKind::CheckRow:
            // Without the check-box style, check input is not handled.
            if (!(extended_ & lvstyle::kCheckBoxes)) return false;
            return SetCheck(input.item, input.on);
        // Unwanted rows are deselected first, then the listed rows are selected in order. A
        // single-selection list takes only the first valid one. Focus and the mark go to the first
        // listed row only when it is in range.
        case InputKind::SelectRows: {
            std::vector<bool> wanted(rows_.size());
            for (int row : input.items) {
                if (InRange(row, rows_.size())) wanted[At(row)] = true;
            }
            for (int row = 0; row < RowCount(); ++row) {
                if (!wanted[At(row)]) Select(row, false);
            }
            for (int row : input.items) {
                if (!InRange(row, rows_.size())) continue;
                Select(row, true);
                if (IsSingleSelect()) break;
            }
            if (!input.items.empty() && InRange(input.items.front(), rows_.size())) {
                SetItemState(input.items.front(), lvis::kFocused, lvis::kFocused);
                SetSelectionMark(input.items.front());
            }
            return true;
        }
        case InputKind::ColumnClick: {
            if (!(Style() & cstyle::kSortHeader) || !InRange(input.item, columns_.size()))
                return false;
            Notification notification(NotifyCode::ColumnClick);
            notification.column = input.item;
            Notify(notification);
            return true;
        }
        case InputKind::ColumnWidth:
            return SetColumnWidth(input.item, input.value);
        case InputKind::ColumnOrder:
            return (extended_ & lvstyle::kHeaderDragDrop) && SetColumnOrder(input.items);
        case InputKind::Scroll:
            // input.item is the wanted top row, clamped by SetTopIndex.
            if (!scrollBars_) return false;
            SetTopIndex(input.item);
            return true;
        case InputKind::Key: {
            // KeyDown is sent for every key before it is handled here.
            Notification notification(NotifyCode::KeyDown);
            notification.key = input.value;
            Notify(notification);
            if (input.value == vk::kUp || input.value == vk::kDown) {
                const int focused = FocusedRow();
                // With no focused row, up and down both go to row 0. Up from row 0 gives -1, which
                // changes nothing, yet the key still counts as handled.
                const int next = focused < 0 ? 0 : focused + (input.value == vk::kUp ? -1 : 1);
                if (InRange(next, rows_.size())) ClickRow(next, false);
                return true;
            }
            // Enter, Escape and Tab are left unhandled so the dialog receives them, while any
            // other key counts as handled.
            return !(input.value == vk::kReturn || input.value == vk::kEscape ||
                     input.value == vk::kTab);
        }
        default:
            return false;
    }
}

// Only losing the focus is reported, as KillFocus.
void ListView::OnFocus(bool gained) {
    if (gained) return;
    Notification notification(NotifyCode::KillFocus);
    Notify(notification);
}

}  // namespace pdv

/*
 * Reads the list's selection, reselects moved rows after a refill, and enables UP and Down as the
 * selection changes. Reselect sets movedUp_ or movedDown_ only while it refills and reselects. A
 * SelectionChanged call made in that span can therefore hand the focus off a button that has just
 * reached its end.
 */
#include "ui/RowOrderButtons.h"

namespace pdv {

std::vector<int> RowOrderButtons::SelectedRows() const {
    return dialog_.Get<ListView>(listId_)->SelectedRows();
}

std::vector<int> RowOrderButtons::Reselect(bool up, const std::vector<int>& moved, int count,
                                           const std::function<void()>& refill) {
    (up ? movedUp_ : movedDown_) = true;
    refill();
    auto& list = *dialog_.Get<ListView>(listId_);
    std::vector<int> places;
    for (int row : moved) {
        // Rows pushed past an end are skipped, e.g. row 0 moved up gives -1. The returned places
        // can therefore be fewer than the selection.
        if (row < 0 || row >= count) continue;
        list.SetItemState(row, lvis::kSelected | lvis::kFocused, lvis::kSelected | lvis::kFocused);
        list.SetSelectionMark(row);
        places.push_back(row);
    }
    // These are cleared after reselection, so a later selection change by the user leaves the
    // focus where it is.
    movedUp_ = movedDown_ = false;
    return places;
}

std::vector<int> RowOrderButtons::SelectionChanged() {
    const auto& list = *dialog_.Get<ListView>(listId_);
    const std::vector<int> rows = list.SelectedRows();
    if (rows.empty()) {
        dialog_.GetControl(upId_)->Enable(false);
        dialog_.GetControl(downId_)->Enable(false);
        return rows;
    }
    const bool atTop = rows.front() == 0;
    // Only the first and last selected rows are checked, which relies on SelectedRows giving rows
    // in ascending order.
    const bool atBottom = rows.back() == list.RowCount() - 1;
    dialog_.GetControl(upId_)->Enable(!atTop);
    if (atTop && movedUp_) dialog_.SetFocus(downId_);
    dialog_.GetControl(downId_)->Enable(!atBottom);
    if (atBottom && movedDown_) dialog_.SetFocus(upId_);
    return rows;
}

}  // namespace pdv

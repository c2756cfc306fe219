#pragma once

#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "platform/ui/Dialog.h"

namespace pdv {

// The UP and Down buttons of a list whose rows show a sequence of entries in order: they move the
// selected rows by one place, and are enabled only while no selected row sits at their end.
class RowOrderButtons {
  public:
    RowOrderButtons(Dialog& dialog, int listId, int upId, int downId)
        : dialog_(dialog), listId_(listId), upId_(upId), downId_(downId) {}

    // Swaps each selected row's entry with its neighbour (in ascending order for UP, descending
    // for Down, so a block moves as a whole), lets `refill` fill the list again from the entries
    // and selects and focuses the moved rows at their new places. Gives those places.
    template <class Entry>
    std::vector<int> Move(bool up, std::span<Entry> entries, const std::function<void()>& refill) {
        const std::vector<int> rows = SelectedRows();
        const int count = static_cast<int>(entries.size());
        std::vector<int> moved;
        if (up) {
            for (int row : rows) {
                if (row > 0 && row < count) std::swap(entries[row - 1], entries[row]);
                moved.push_back(row - 1);
            }
        } else {
            for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
                if (*row >= 0 && *row < count - 1) std::swap(entries[*row], entries[*row + 1]);
                moved.push_back(*row + 1);
            }
        }
        return Reselect(up, moved, count, refill);
    }

    // On a change of the list's selection: UP enabled unless a selected row is the first, Down
    // unless one is the last; a button that has just moved the rows to its end hands the focus
    // to the other. Gives the selected rows.
    std::vector<int> SelectionChanged();

  private:
    std::vector<int> SelectedRows() const;
    std::vector<int> Reselect(bool up, const std::vector<int>& moved, int count,
                              const std::function<void()>& refill);

    Dialog& dialog_;
    int listId_;
    int upId_;
    int downId_;
    bool movedUp_ = false;
    bool movedDown_ = false;
};

}  // namespace pdv

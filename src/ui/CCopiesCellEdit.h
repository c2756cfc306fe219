#pragma once

#include <string>

#include "platform/ui/Dialog.h"

namespace pdv {

// Id of the in-place editor (the id of a hidden edit of the main window's template).
inline constexpr int IDC_EDIT_CELL = 1048;

// The in-place editor of a printer's copies: an edit laid over a cell of a list, taking up to
// three digits. It reports Enter and Esc to its window as key-down messages (WM_KEYDOWN with the
// key as wparam), and losing the focus as Enter, so the window commits or drops the edit.
class CCopiesCellEdit {
  public:
    CCopiesCellEdit(Dialog& dialog, int listId, int column)
        : dialog_(dialog), listId_(listId), column_(column) {}

    // Opens the editor over the cell of `row` with the cell's text, all of it selected, and
    // gives it the focus; the list's scroll bars are off meanwhile.
    void Start(int row);
    bool IsEditing() const { return editing_; }
    int Row() const { return row_; }
    std::string Text() const;
    // Removes the editor, keeps the row selected and turns the scroll bars on again.
    void End();

  private:
    ListView& List() const;

    Dialog& dialog_;
    int listId_;
    int column_;
    bool editing_ = false;
    int row_ = -1;
    unsigned opened_ = 0;  // editors opened so far, so that a late removal spares a newer one
};

}  // namespace pdv

#include "ui/CCopiesCellEdit.h"

#include "platform/looper/Looper.h"
#include "platform/ui/UserInput.h"
#include "platform/ui/WindowMessages.h"

namespace pdv {
namespace {

constexpr std::size_t kCopiesDigits = 3;

}  // namespace

ListView& CCopiesCellEdit::List() const {
    return *dialog_.Get<ListView>(listId_);
}

void CCopiesCellEdit::Start(int row) {
    ListView& list = List();
    editing_ = true;
    row_ = row;
    ++opened_;
    list.EnableScrollBars(false);
    list.Select(row, true);
    // The editor is a child of the list there; here it lies over the cell in window pixels.
    Rect cell = list.SubItemRect(row, column_);
    cell.left += list.Place().left;
    cell.right += list.Place().left;
    cell.top += list.Place().top;
    cell.bottom += list.Place().top;
    dialog_.RemoveControl(IDC_EDIT_CELL);
    auto* edit = static_cast<Edit*>(
        dialog_.AddControl({IDC_EDIT_CELL, ControlKind::Edit, "", {}, cstyle::kDigitsOnly}, cell));
    edit->SetFont(dialog_.Font());
    edit->SetLimit(kCopiesDigits);
    edit->SetCharFilter([](char32_t c) { return c < 0x20 || (c >= U'0' && c <= U'9'); });
    edit->SetWantsAllKeys(true);
    // Enter and Esc belong to the window, which commits or drops the edit.
    const Hwnd window = dialog_.GetHwnd();
    edit->SetKeyHook([window](int key) {
        if (key != vk::kReturn && key != vk::kEscape) return false;
        Looper::Post(window, WM_KEYDOWN, static_cast<WParam>(key), 0);
        return true;
    });
    edit->SetText(list.ItemText(row, column_));
    edit->SetSelection(0, -1);
    dialog_.SetFocus(IDC_EDIT_CELL);
}

std::string CCopiesCellEdit::Text() const {
    const Control* edit = dialog_.GetControl(IDC_EDIT_CELL);
    return edit ? edit->Text() : std::string();
}

void CCopiesCellEdit::End() {
    if (!editing_) return;
    editing_ = false;
    ListView& list = List();
    if (dialog_.FocusedId() == IDC_EDIT_CELL) dialog_.SetFocus(listId_);
    // The editor may be ending from one of its own notifications (losing the focus): it goes
    // out of sight now and away once that has returned, unless a new editor took its place.
    if (Control* editor = dialog_.GetControl(IDC_EDIT_CELL)) {
        editor->Show(false);
        PostWindowTask(dialog_.GetHwnd(), [this, opened = opened_](Dialog& d) {
            if (!editing_ && opened_ == opened) d.RemoveControl(IDC_EDIT_CELL);
        });
    }
    list.Select(row_, true);
    list.EnableScrollBars(true);
}

}  // namespace pdv

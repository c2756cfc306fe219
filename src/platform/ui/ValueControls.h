#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Control.h"

namespace pdv {

// An up-down (spin) button with a range and a position, optionally attached to a buddy edit.
// An arrow press first takes the buddy's number as position (within the range), tells the dialog
// SpinDelta (which may refuse), then moves by one within the range and writes the new position
// into the buddy as "%d" (which tells the dialog Changed for the buddy).
class SpinButton : public Control {
  public:
    SpinButton(Dialog& owner, int id, unsigned style)
        : Control(owner, ControlKind::SpinButton, id, style) {}

    void SetRange(int low, int high);
    int Low() const { return low_; }
    int High() const { return high_; }
    void SetPosition(int position);  // kept within the range
    int Position() const { return position_; }
    void SetBuddy(int editId);
    int Buddy() const { return buddy_; }
    // Makes `editId` the buddy and sits inside its right edge: the edit gives up `widthDlu`
    // dialog units (at most its whole width) to the spin, which takes the dialog's font.
    void AttachInside(int editId, int widthDlu);

    bool IsTabStop() const override { return false; }
    bool OnInput(const UserInput& input) override;

  private:
    int low_ = 0;
    int high_ = 100;
    int position_ = 0;
    int buddy_ = 0;
};

// A progress bar: a position kept within its range.
class ProgressBar : public Control {
  public:
    ProgressBar(Dialog& owner, int id, unsigned style)
        : Control(owner, ControlKind::ProgressBar, id, style) {}

    void SetRange(int low, int high);
    int Low() const { return low_; }
    int High() const { return high_; }
    void SetPosition(int position);
    int Position() const { return position_; }
    // The position as a whole percentage of the range.
    int Percent() const;
    bool IsTabStop() const override { return false; }

  private:
    int low_ = 0;
    int high_ = 100;
    int position_ = 0;
};

// A drop-down list of texts, each with a number of the program's own (item data).
class DropDownList : public Control {
  public:
    struct Item {
        std::string text;
        std::uintptr_t data = 0;
    };

    DropDownList(Dialog& owner, int id, unsigned style)
        : Control(owner, ControlKind::DropDownList, id, style) {}

    int AddString(std::string_view text);  // the new item's index
    void ResetContent();
    int Count() const { return static_cast<int>(items_.size()); }
    const Item* ItemAt(int index) const;
    bool SetItemData(int index, std::uintptr_t data);
    std::uintptr_t ItemData(int index) const;  // 0 for an index out of range
    // -1 clears the selection; false (and nothing selected) for an index out of range.
    bool SetCurSel(int index);
    int CurSel() const { return current_; }
    const std::vector<Item>& Items() const { return items_; }

    bool OnInput(const UserInput& input) override;

  private:
    std::vector<Item> items_;
    int current_ = -1;
};

}  // namespace pdv

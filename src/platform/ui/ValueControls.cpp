/*
 * Implements the spin button, progress bar and drop-down list. Each keeps a value or an item list
 * and reports every change through Changed with change:: bits. The spin button and the drop-down
 * list also turn a person's input into a notification or a command to the dialog.
 */
#include "platform/ui/ValueControls.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "platform/ui/Dialog.h"
#include "platform/ui/UserInput.h"

namespace pdv {

void SpinButton::SetRange(int low, int high) {
    low_ = std::min(low, high);
    high_ = std::max(low, high);
    // Swapped bounds are put in order first, so SetRange(10, 0) gives 0..10 and pulls a position
    // of 50 down to 10.
    position_ = std::clamp(position_, low_, high_);
    Changed(change::kState);
}

void SpinButton::SetPosition(int position) {
    position_ = std::clamp(position, low_, high_);
    Changed(change::kState);
}

void SpinButton::SetBuddy(int editId) {
    buddy_ = editId;
    Changed(change::kStyle);
}

void SpinButton::AttachInside(int editId, int widthDlu) {
    Dialog& dialog = Owner();
    Control* field = dialog.GetControl(editId);
    if (!field) return;
    const Rect place = field->Place();
    // MapDialogRect turns the dialog units into pixels; the spin never takes more than the whole
    // edit.
    const int width = std::min(dialog.MapDialogRect({0, 0, widthDlu, 0}).Width(), place.Width());
    field->Move({place.left, place.top, place.right - width, place.bottom});
    Move({place.right - width, place.top, place.right, place.bottom});
    SetFont(dialog.Font());
    SetBuddy(editId);
}

bool SpinButton::OnInput(const UserInput& input) {
    if (input.kind != InputKind::Spin || input.value == 0) return false;
    Edit* buddy = buddy_ ? Owner().Get<Edit>(buddy_) : nullptr;
    if (buddy) {
        // The buddy's number is where the arrow starts from, as a person sees it.
        const std::string& text = buddy->Text();
        int number = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        // from_chars reads a leading number, so "12abc" starts from 12; an empty or non-numeric
        // text keeps the current position.
        if (error == std::errc() && end != text.data()) SetPosition(number);
    }
    Notification notification(NotifyCode::SpinDelta);
    notification.position = position_;
    notification.delta = input.value > 0 ? 1 : -1;
    Notify(notification);
    if (notification.refuse) return true;
    SetPosition(position_ + notification.delta);
    // The text written back is the clamped value, so at the top of the range the buddy reads the
    // high bound.
    if (buddy) buddy->SetText(std::to_string(position_));
    return true;
}

void ProgressBar::SetRange(int low, int high) {
    low_ = std::min(low, high);
    high_ = std::max(low, high);
    position_ = std::clamp(position_, low_, high_);
    Changed(change::kState);
}

void ProgressBar::SetPosition(int position) {
    const int clamped = std::clamp(position, low_, high_);
    // Unlike the spin button, an unchanged position reports no change.
    if (clamped == position_) return;
    position_ = clamped;
    Changed(change::kState);
}

int ProgressBar::Percent() const {
    if (high_ == low_) return 0;
    // The difference is widened before it is multiplied by 100 so that large ranges do not
    // overflow; 50 in 0..200 gives 25, and the division truncates.
    return static_cast<int>(static_cast<long long>(position_ - low_) * 100 / (high_ - low_));
}

int DropDownList::AddString(std::string_view text) {
    items_.push_back(Item{std::string(text), 0});
    const int index = Count() - 1;
    Changed(change::kItems, index);
    return index;
}

void DropDownList::ResetContent() {
    items_.clear();
    current_ = -1;
    Changed(change::kItems | change::kState);
}

const DropDownList::Item* DropDownList::ItemAt(int index) const {
    return index >= 0 && index < Count() ? &items_[static_cast<std::size_t>(index)] : nullptr;
}

bool DropDownList::SetItemData(int index, std::uintptr_t data) {
    if (!ItemAt(index)) return false;
    items_[static_cast<std::size_t>(index)].data = data;
    return true;
}

std::uintptr_t DropDownList::ItemData(int index) const {
    const Item* item = ItemAt(index);
    return item ? item->data : 0;
}

bool DropDownList::SetCurSel(int index) {
    // An invalid index still reports a state change, because it clears the selection.
    const bool valid = index == -1 || ItemAt(index);
    current_ = valid ? index : -1;
    Changed(change::kState);
    return valid;
}

bool DropDownList::OnInput(const UserInput& input) {
    if (input.kind != InputKind::SelectItem || !ItemAt(input.item)) return false;
    SetCurSel(input.item);
    // Sent even when the chosen item was already selected.
    Command(CommandCode::SelectionChanged);
    return true;
}

}  // namespace pdv

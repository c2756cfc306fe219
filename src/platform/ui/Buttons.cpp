/*
 * Implements the button-like controls: each setter stores its state and reports a real change to
 * the backend, and clicks become Clicked commands to the dialog. Radio buttons find their group by
 * walking the dialog's control list, so a click on one unchecks the rest of that group. Arrow keys
 * move both the focus and the choice round the group.
 */
#include "platform/ui/Buttons.h"

#include <algorithm>

#include "platform/ui/Dialog.h"
#include "platform/ui/UserInput.h"

namespace pdv {

void Button::SetIcon(int icon) {
    icon_ = icon;
    // Unlike the other setters, this reports even when the icon is unchanged.
    Changed(change::kStyle);
}

void Button::MarkDefault(bool isDefault) {
    if (default_ == isDefault) return;
    default_ = isDefault;
    Changed(change::kStyle);
}

bool Button::OnInput(const UserInput& input) {
    // Keys return false, so Enter and the other keys go on to the dialog, which clicks a focused
    // button itself.
    if (input.kind == InputKind::Click) {
        Command(CommandCode::Clicked);
        return true;
    }
    if (input.kind == InputKind::DoubleClick) {
        Command(CommandCode::DoubleClicked);
        return true;
    }
    return false;
}

void CheckBox::SetCheck(bool checked) {
    if (checked_ == checked) return;
    checked_ = checked;
    Changed(change::kState);
}

bool CheckBox::OnInput(const UserInput& input) {
    if (input.kind != InputKind::Click) return false;
    SetCheck(!checked_);
    Command(CommandCode::Clicked);
    return true;
}

void RadioButton::SetCheck(bool checked) {
    if (checked_ == checked) return;
    checked_ = checked;
    Changed(change::kState);
}

bool RadioButton::IsTabStop() const {
    // Only the checked button, or one carrying the group-start style, is a Tab stop, so Tab enters
    // a group once.
    return Control::IsTabStop() && (checked_ || (Style() & cstyle::kGroup));
}

std::vector<RadioButton*> RadioButton::Group() const {
    // The group runs from the nearest group start at or before this button to the next one.
    const auto& controls = Owner().Controls();
    std::size_t self = 0;
    while (controls[self].get() != this) ++self;
    std::size_t first = self;
    while (first > 0 && !(controls[first]->Style() & cstyle::kGroup)) --first;
    std::vector<RadioButton*> group;
    for (std::size_t i = first; i < controls.size(); ++i) {
        // The next group-start control ends the group; controls inside it that are not radio
        // buttons are passed over.
        if (i > first && (controls[i]->Style() & cstyle::kGroup)) break;
        if (auto* radio = dynamic_cast<RadioButton*>(controls[i].get())) group.push_back(radio);
    }
    return group;
}

bool RadioButton::OnInput(const UserInput& input) {
    if (input.kind == InputKind::Key) return MoveInGroup(input.value);
    if (input.kind != InputKind::Click) return false;
    // Checks this one and unchecks every other button of its group; each reports only if its own
    // state changes.
    for (RadioButton* radio : Group()) radio->SetCheck(radio == this);
    Command(CommandCode::Clicked);
    return true;
}

bool RadioButton::MoveInGroup(int key) {
    const bool back = key == vk::kLeft || key == vk::kUp;
    if (!back && key != vk::kRight && key != vk::kDown) return false;
    // The arrows go round the group's usable buttons, and the one reached is chosen at once.
    const std::vector<RadioButton*> group = Group();
    const int count = static_cast<int>(group.size());
    const int self = static_cast<int>(std::find(group.begin(), group.end(), this) - group.begin());
    for (int step = 1; step < count; ++step) {
        RadioButton* next = group[static_cast<std::size_t>(
            ((self + (back ? -step : step)) % count + count) % count)];
        // Hidden or disabled buttons are skipped.
        if (!next->TakesInput()) continue;
        const int id = next->Id();
        Dialog& dialog = Owner();
        dialog.SetFocus(id);
        // Focus handlers may have taken the button away.
        if (auto* reached = dialog.Get<RadioButton>(id); reached && reached->TakesInput())
            reached->OnInput(UserInput::Of(InputKind::Click, id));
        return true;
    }
    // The arrow is consumed even when no usable button was reached, so the dialog does nothing
    // more with it.
    return true;
}

void Picture::SetImage(int image) {
    if (image_ == image) return;
    image_ = image;
    Changed(change::kImage);
}

void Picture::SetStretched(bool stretch) {
    if (stretch_ == stretch) return;
    stretch_ = stretch;
    Changed(change::kImage);
}

}  // namespace pdv

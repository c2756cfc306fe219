#pragma once

#include <vector>

#include "platform/ui/Control.h"

namespace pdv {

// A push button; a click tells the dialog Clicked.
class Button : public Control {
  public:
    Button(Dialog& owner, int id, unsigned style)
        : Control(owner, ControlKind::Button, id, style) {}

    // The default button takes Enter; the dialog keeps at most one (Dialog::SetDefaultId).
    bool IsDefault() const { return default_; }
    // An icon resource drawn on the button instead of its text; 0 for none.
    int Icon() const { return icon_; }
    void SetIcon(int icon);

    bool OnInput(const UserInput& input) override;

  private:
    friend class Dialog;
    void MarkDefault(bool isDefault);
    bool default_ = false;
    int icon_ = 0;
};

// A check box that checks and unchecks itself when clicked, then tells the dialog Clicked.
class CheckBox : public Control {
  public:
    CheckBox(Dialog& owner, int id, unsigned style)
        : Control(owner, ControlKind::CheckBox, id, style) {}
    bool IsChecked() const { return checked_; }
    void SetCheck(bool checked);
    bool OnInput(const UserInput& input) override;

  private:
    bool checked_ = false;
};

// A radio button: a click checks it, unchecks the others of its group (the radio buttons from
// a group-start one up to the next group start, in template order) and tells the dialog Clicked.
class RadioButton : public Control {
  public:
    RadioButton(Dialog& owner, int id, unsigned style)
        : Control(owner, ControlKind::RadioButton, id, style) {}
    bool IsChecked() const { return checked_; }
    void SetCheck(bool checked);
    bool IsTabStop() const override;
    // A click chooses this button of its group; an arrow key moves the focus and the choice to
    // the previous (left, up) or next (right, down) button of the group.
    bool OnInput(const UserInput& input) override;
    // The radio buttons of this one's group, in tab order.
    std::vector<RadioButton*> Group() const;

  private:
    bool MoveInGroup(int key);

    bool checked_ = false;
};

// A frame with a caption around other controls.
class GroupBox : public Control {
  public:
    GroupBox(Dialog& owner, int id, unsigned style)
        : Control(owner, ControlKind::GroupBox, id, style) {}
    bool IsTabStop() const override { return false; }
};

// A static text; "&" marks the mnemonic, "&&" is one ampersand.
class Label : public Control {
  public:
    Label(Dialog& owner, int id, unsigned style) : Control(owner, ControlKind::Label, id, style) {}
    bool IsTabStop() const override { return false; }
};

// A picture showing one image resource, stretched over the control or at its own size from the
// top left. Animations change the image on a timer.
class Picture : public Control {
  public:
    Picture(Dialog& owner, int id, unsigned style)
        : Control(owner, ControlKind::Picture, id, style), stretch_(style & cstyle::kStretch) {}
    int Image() const { return image_; }
    void SetImage(int image);
    bool IsStretched() const { return stretch_; }
    void SetStretched(bool stretch);
    bool IsTabStop() const override { return false; }

  private:
    int image_ = 0;
    bool stretch_;
};

}  // namespace pdv

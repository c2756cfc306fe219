#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Styles.h"
#include "platform/ui/WindowMessages.h"

namespace pdv {

class Dialog;
struct UserInput;

// What changed in a control, as bits of ControlChange::what; a backend redraws that much.
namespace change {
inline constexpr unsigned kText = 1u << 0;
inline constexpr unsigned kPlace = 1u << 1;
inline constexpr unsigned kEnabled = 1u << 2;
inline constexpr unsigned kVisible = 1u << 3;
inline constexpr unsigned kFont = 1u << 4;
inline constexpr unsigned kState = 1u << 5;     // check, position, selection, caret, focus row
inline constexpr unsigned kItems = 1u << 6;     // rows or items added, removed, re-texted, sorted
inline constexpr unsigned kColumns = 1u << 7;   // list columns: texts, widths, order
inline constexpr unsigned kStyle = 1u << 8;     // styles, limits, default mark, icon, row colour
inline constexpr unsigned kImage = 1u << 9;     // picture image
inline constexpr unsigned kScroll = 1u << 10;   // list scroll position
inline constexpr unsigned kCreated = 1u << 11;  // added at run time (Dialog::AddControl)
inline constexpr unsigned kRemoved = 1u << 12;  // about to go (Dialog::RemoveControl)
inline constexpr unsigned kAll = (1u << 11) - 1;
}  // namespace change

struct ControlChange {
    unsigned what = 0;
    int item = -1;  // the one row or item concerned, -1 for several or none
};

// A control of a dialog: a plain object holding its state. Setters change the state, tell the
// backend (which only draws) and, where the window system does so, tell the dialog code.
// Everything here belongs to the dialog's thread.
class Control {
  public:
    Control(Dialog& owner, ControlKind kind, int id, unsigned style);
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    ControlKind Kind() const { return kind_; }
    int Id() const { return id_; }
    unsigned Style() const { return style_; }
    Dialog& Owner() const { return owner_; }

    const std::string& Text() const { return text_; }
    virtual void SetText(std::string_view text);

    // Place in client pixels of the dialog.
    const Rect& Place() const { return place_; }
    void Move(const Rect& place);

    bool IsEnabled() const { return enabled_; }
    virtual void Enable(bool enabled);
    bool IsVisible() const { return visible_; }
    void Show(bool visible);
    // Whether a person can reach it now: visible and enabled.
    bool TakesInput() const { return visible_ && enabled_; }

    // The control's own font, or the dialog's when none was given.
    const LogFont& Font() const;
    bool HasOwnFont() const { return font_.has_value(); }
    void SetFont(const LogFont& font);

    // Whether Tab stops here (when visible and enabled).
    virtual bool IsTabStop() const;

    // Applies a person's action; false when this control does nothing with it.
    virtual bool OnInput(const UserInput& input);
    // Called by the dialog when the control gains or loses the keyboard focus.
    virtual void OnFocus(bool gained) { (void)gained; }

  protected:
    void Changed(unsigned what, int item = -1);
    void Command(CommandCode code);
    void Notify(Notification& notification);

    std::string text_;

  private:
    Dialog& owner_;
    const ControlKind kind_;
    const int id_;
    const unsigned style_;
    Rect place_;
    bool enabled_ = true;
    bool visible_ = true;
    std::optional<LogFont> font_;
};

}  // namespace pdv

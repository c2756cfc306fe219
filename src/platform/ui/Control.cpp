/*
 * Implements the state-holding base control. Setters keep the value, then tell the owning dialog
 * what changed, and the dialog passes that to the backend only while its window exists. Commands
 * and notifications go out through the dialog the same way, carrying this control's id.
 */
#include "platform/ui/Control.h"

#include "platform/ui/Dialog.h"

namespace pdv {

// The starting enabled and visible states come from the template's style bits.
Control::Control(Dialog& owner, ControlKind kind, int id, unsigned style)
    : owner_(owner),
      kind_(kind),
      id_(id),
      style_(style),
      enabled_(!(style & cstyle::kDisabled)),
      visible_(!(style & cstyle::kHidden)) {}

void Control::SetText(std::string_view text) {
    // Text, like the font, is reported even when unchanged.
    text_ = text;
    Changed(change::kText);
}

void Control::Move(const Rect& place) {
    if (place == place_) return;
    place_ = place;
    Changed(change::kPlace);
}

void Control::Enable(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Changed(change::kEnabled);
}

void Control::Show(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    Changed(change::kVisible);
}

const LogFont& Control::Font() const {
    // Refers to the dialog's font while no own font is set, so it follows that font.
    return font_ ? *font_ : owner_.Font();
}

void Control::SetFont(const LogFont& font) {
    font_ = font;
    Changed(change::kFont);
}

bool Control::IsTabStop() const {
    return !(style_ & cstyle::kNoTabStop);
}

bool Control::OnInput(const UserInput& input) {
    (void)input;
    return false;
}

void Control::Changed(unsigned what, int item) {
    owner_.ReportControl(*this, {what, item});
}

void Control::Command(CommandCode code) {
    owner_.DeliverCommand({id_, code});
}

void Control::Notify(Notification& notification) {
    // The id is written here, so callers need not fill it in.
    notification.id = id_;
    owner_.DeliverNotify(notification);
}

}  // namespace pdv

/*
 * Copies a dialog's or a control's state into plain structs that Qt's thread can read later. The
 * control overload fills the fields common to every control, then switches on Kind() to copy the
 * extra fields of that kind. The dialog overload fills the window fields and, when asked, adds a
 * full snapshot of each control. List views copy either one row or all rows, depending on what the
 * change names.
 */
#include "platform/ui/qt/Snapshot.h"

namespace pdv {
namespace {

// Columns are copied by index from 0 up to ColumnCount() - 1, and the column order is copied as
// the list reports it.
void CopyListView(const ListView& list, const ControlChange& change, ControlSnapshot& s) {
    s.extended = list.ExtendedStyle();
    s.rowCount = list.RowCount();
    s.topIndex = list.TopIndex();
    for (int i = 0; i < list.ColumnCount(); ++i) s.columns.push_back(*list.ColumnAt(i));
    s.order = list.ColumnOrder();
    // A row's state or colour changes one row; rows added, removed or re-texted may move others.
    const bool oneRow = change.item >= 0 && change.item < list.RowCount() &&
                        !(change.what & (change::kItems | change::kColumns));
    // Example: item 3 of a 10-row list with only a state bit set gives row = 3 and a single row in
    // rows. An item of -1, or kItems or kColumns set, leaves row at -1 and copies every row.
    if (oneRow) {
        s.row = change.item;
        s.rows.push_back(*list.RowAt(change.item));
    } else {
        s.rows = list.Rows();
    }
}

}  // namespace

ControlSnapshot TakeSnapshot(const Control& control, const ControlChange& change) {
    ControlSnapshot s;
    s.id = control.Id();
    s.kind = control.Kind();
    s.style = control.Style();
    s.what = change.what;
    s.text = control.Text();
    s.place = control.Place();
    s.enabled = control.IsEnabled();
    s.visible = control.IsVisible();
    s.font = control.Font();
    // Each static_cast trusts Kind() to name the control's real class; a mismatch would read the
    // wrong type.
    switch (control.Kind()) {
        case ControlKind::Button: {
            const auto& button = static_cast<const Button&>(control);
            s.isDefault = button.IsDefault();
            s.image = button.Icon();
            break;
        }
        case ControlKind::CheckBox:
            s.checked = static_cast<const CheckBox&>(control).IsChecked();
            break;
        case ControlKind::RadioButton:
            s.checked = static_cast<const RadioButton&>(control).IsChecked();
            break;
        case ControlKind::Picture: {
            const auto& picture = static_cast<const Picture&>(control);
            s.image = picture.Image();
            s.stretched = picture.IsStretched();
            break;
        }
        case ControlKind::Edit: {
            const auto& edit = static_cast<const Edit&>(control);
            s.password = edit.IsPassword();
            s.readOnly = edit.IsReadOnly();
            s.selectionStart = edit.SelectionStart();
            s.selectionEnd = edit.SelectionEnd();
            break;
        }
        case ControlKind::SpinButton: {
            const auto& spin = static_cast<const SpinButton&>(control);
            s.low = spin.Low();
            s.high = spin.High();
            s.position = spin.Position();
            break;
        }
        case ControlKind::ProgressBar: {
            const auto& bar = static_cast<const ProgressBar&>(control);
            s.low = bar.Low();
            s.high = bar.High();
            s.position = bar.Position();
            break;
        }
        case ControlKind::DropDownList: {
            const auto& list = static_cast<const DropDownList&>(control);
            for (const auto& item : list.Items()) s.items.push_back(item.text);
            s.current = list.CurSel();
            break;
        }
        case ControlKind::ListView:
            CopyListView(static_cast<const ListView&>(control), change, s);
            break;
        case ControlKind::AddressField: {
            const auto& field = static_cast<const AddressField&>(control);
            // Exactly four parts, indexed 0 to 3, to match the std::array of four strings in the
            // snapshot.
            for (int i = 0; i < 4; ++i) s.parts[static_cast<std::size_t>(i)] = field.PartText(i);
            s.part = field.CurrentPart();
            s.caret = field.Caret();
            break;
        }
        // Group boxes and labels carry nothing beyond the common fields.
        case ControlKind::GroupBox:
        case ControlKind::Label:
            break;
    }
    return s;
}

WindowSnapshot TakeSnapshot(const Dialog& dialog, unsigned what, bool withControls) {
    WindowSnapshot s;
    s.hwnd = dialog.GetHwnd();
    // A dialog without an owner gets owner 0.
    s.owner = dialog.Owner() ? dialog.Owner()->GetHwnd() : 0;
    s.what = what;
    s.templateName = dialog.Template().name;
    s.title = dialog.Title();
    s.style = dialog.Template().style;
    s.icon = dialog.Icon();
    s.rect = dialog.WindowRect();
    s.client = dialog.ClientRect();
    s.visible = dialog.IsVisible();
    s.enabled = dialog.IsWindowEnabled();
    s.focus = dialog.FocusedId();
    s.font = dialog.Font();
    s.systemMenu = dialog.SystemMenu();
    s.systemClose = dialog.IsSystemCloseEnabled();
    // Each control is taken with change::kAll and item -1, so a list view here always sends all of
    // its rows, as a window being made needs.
    if (withControls) {
        for (const auto& control : dialog.Controls())
            s.controls.push_back(TakeSnapshot(*control, {change::kAll, -1}));
    }
    return s;
}

}  // namespace pdv

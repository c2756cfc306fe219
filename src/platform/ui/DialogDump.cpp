/*
 * Turns a dialog's state into plain text. DumpDialog writes one header line for the window and
 * then one DumpControl line for each control, in the order of Controls(). DumpControl writes the
 * fields every control has, then Details adds fields for that kind by casting to the class that
 * Kind() names. Quoted escapes text so each control starts on a single line. Field writes bools as
 * 0 or 1.
 */
#include "platform/ui/DialogDump.h"

#include <cstdio>
#include <string>

#include "platform/ui/Dialog.h"
#include "platform/ui/TextChars.h"

namespace pdv {
namespace {

const char* KindName(ControlKind kind) {
    switch (kind) {
        case ControlKind::Button:
            return "button";
        case ControlKind::CheckBox:
            return "checkbox";
        case ControlKind::RadioButton:
            return "radio";
        case ControlKind::GroupBox:
            return "group";
        case ControlKind::Label:
            return "label";
        case ControlKind::Picture:
            return "picture";
        case ControlKind::Edit:
            return "edit";
        case ControlKind::SpinButton:
            return "spin";
        case ControlKind::ProgressBar:
            return "progress";
        case ControlKind::ListView:
            return "list";
        case ControlKind::DropDownList:
            return "dropdown";
        case ControlKind::AddressField:
            return "address";
    }
    // Reached only when the kind holds a value that no case above names.
    return "control";
}

// Quotes a text so that one control stays on one line.
std::string Quoted(std::string_view text) {
    // Newline, CR and tab become backslash escapes, and quotes and backslashes get a backslash.
    // For example, say "hi" followed by a newline becomes "say \"hi\"\n" with a literal
    // backslash-n.
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out + "\"";
}

// Bool arguments widen to long long, so true prints as default=1.
std::string Field(const char* name, long long value) {
    return std::string(" ") + name + "=" + std::to_string(value);
}

std::string Details(const Control& control) {
    std::string out;
    switch (control.Kind()) {
        case ControlKind::Button: {
            // Each cast relies on Kind() matching the control's actual class, as the switch key.
            const auto& button = static_cast<const Button&>(control);
            out += Field("default", button.IsDefault()) + Field("icon", button.Icon());
            break;
        }
        case ControlKind::CheckBox:
            out += Field("checked", static_cast<const CheckBox&>(control).IsChecked());
            break;
        case ControlKind::RadioButton:
            out += Field("checked", static_cast<const RadioButton&>(control).IsChecked());
            break;
        case ControlKind::Picture: {
            const auto& picture = static_cast<const Picture&>(control);
            out += Field("image", picture.Image()) + Field("stretch", picture.IsStretched());
            break;
        }
        case ControlKind::Edit: {
            const auto& edit = static_cast<const Edit&>(control);
            // A limit of 0 is printed as is; in Edit it means no limit, because TypeChar skips the
            // check when limit_ is zero.
            out += Field("limit", static_cast<long long>(edit.Limit())) +
                   Field("digits", edit.IsDigitsOnly()) + Field("readonly", edit.IsReadOnly()) +
                   Field("sel", edit.SelectionStart()) + Field("caret", edit.SelectionEnd());
            break;
        }
        case ControlKind::SpinButton: {
            const auto& spin = static_cast<const SpinButton&>(control);
            out += Field("low", spin.Low()) + Field("high", spin.High()) +
                   Field("pos", spin.Position()) + Field("buddy", spin.Buddy());
            break;
        }
        case ControlKind::ProgressBar: {
            const auto& bar = static_cast<const ProgressBar&>(control);
            out +=
                Field("low", bar.Low()) + Field("high", bar.High()) + Field("pos", bar.Position());
            break;
        }
        case ControlKind::DropDownList: {
            const auto& list = static_cast<const DropDownList&>(control);
            // Items are written unquoted as text:data pairs joined by '|'. For example, items A
            // (data 1) and B (data 2) give items=A:1|B:2.
            out += Field("cursel", list.CurSel()) + " items=";
            for (int i = 0; i < list.Count(); ++i) {
                out +=
                    (i ? "|" : "") + list.ItemAt(i)->text + ":" + std::to_string(list.ItemData(i));
            }
            break;
        }
        case ControlKind::AddressField: {
            const auto& field = static_cast<const AddressField&>(control);
            out += Field("part", field.CurrentPart()) + Field("caret", field.Caret());
            break;
        }
        case ControlKind::ListView: {
            const auto& list = static_cast<const ListView&>(control);
            out += Field("ext", list.ExtendedStyle()) + Field("mark", list.SelectionMark()) +
                   Field("top", list.TopIndex()) + Field("focusrow", list.FocusedRow());
            out += " order=";
            // Column order is comma-separated, such as order=2,0,1, and is empty when
            // ColumnOrder() is empty.
            for (std::size_t i = 0; i < list.ColumnOrder().size(); ++i)
                out += (i ? "," : "") + std::to_string(list.ColumnOrder()[i]);
            // Every column and row adds its own line starting with two spaces, so one list view
            // spans several lines of the dump.
            for (int c = 0; c < list.ColumnCount(); ++c) {
                const auto* column = list.ColumnAt(c);
                out += "\n  column " + std::to_string(c) + " " + Quoted(column->text) +
                       Field("width", column->width) +
                       Field("align", static_cast<int>(column->align));
            }
            for (int r = 0; r < list.RowCount(); ++r) {
                const auto* row = list.RowAt(r);
                char colour[16];
                // The colour is written as six upper-case hex digits padded with zeros, so 0xFF
                // prints as 0000FF.
                std::snprintf(colour, sizeof colour, "%06X", row->colour);
                out += "\n  row " + std::to_string(r) +
                       Field("data", static_cast<long long>(row->data)) +
                       Field("state", row->state) + " colour=" + colour;
                // One quoted cell is written per column, left to right by column index.
                for (int c = 0; c < list.ColumnCount(); ++c)
                    out += " " + Quoted(list.ItemText(r, c));
            }
            break;
        }
        // Group boxes and labels have only the common fields.
        case ControlKind::GroupBox:
        case ControlKind::Label:
            break;
    }
    return out;
}

}  // namespace

std::string DumpControl(const Control& control, bool withPlaces) {
    std::string text = control.Text();
    // A password edit's text is replaced by one '*' for each unit CountChars counts, so only its
    // length shows.
    if (const auto* edit = dynamic_cast<const Edit*>(&control); edit && edit->IsPassword())
        text = std::string(CountChars(text), '*');
    std::string out = std::to_string(control.Id()) + " " + KindName(control.Kind()) +
                      " text=" + Quoted(text) + Field("enabled", control.IsEnabled()) +
                      Field("visible", control.IsVisible());
    // The place is written as left,top,widthxheight, such as place=10,20,80x24.
    if (withPlaces) {
        const Rect& place = control.Place();
        out += " place=" + std::to_string(place.left) + "," + std::to_string(place.top) + "," +
               std::to_string(place.Width()) + "x" + std::to_string(place.Height());
    }
    return out + Details(control);
}

std::string DumpDialog(const Dialog& dialog, bool withPlaces) {
    std::string out = "window " + Quoted(dialog.Title()) + Field("visible", dialog.IsVisible()) +
                      Field("enabled", dialog.IsWindowEnabled()) +
                      Field("focus", dialog.FocusedId()) + Field("default", dialog.DefaultId()) +
                      "\n";
    // Each control line ends with a newline, and so does the header, so the output always ends in
    // a newline.
    for (const auto& control : dialog.Controls()) out += DumpControl(*control, withPlaces) + "\n";
    return out;
}

}  // namespace pdv

#pragma once

#include <cstdint>

namespace pdv {

enum class ControlKind : std::uint8_t {
    Button,
    CheckBox,
    RadioButton,
    GroupBox,
    Label,
    Picture,
    Edit,
    SpinButton,
    ProgressBar,
    ListView,
    DropDownList,
    AddressField,
};

// Styles of a dialog window, as bits of DialogTemplate::style.
namespace wstyle {
inline constexpr unsigned kPopup = 1u << 0;
inline constexpr unsigned kCaption = 1u << 1;
inline constexpr unsigned kSystemMenu = 1u << 2;
inline constexpr unsigned kModalFrame = 1u << 3;
inline constexpr unsigned kResizable = 1u << 4;
inline constexpr unsigned kMinimizeBox = 1u << 5;
inline constexpr unsigned kMaximizeBox = 1u << 6;
inline constexpr unsigned kTopmost = 1u << 7;
inline constexpr unsigned kTaskbarEntry = 1u << 8;
inline constexpr unsigned kAcceptFiles = 1u << 9;
inline constexpr unsigned kCentered = 1u << 10;
// The window can only wait for a person (nothing but a person's input ends it): on a backend
// where nobody can operate windows it is closed as soon as it runs modally.
inline constexpr unsigned kNeedsPerson = 1u << 11;
// The window asks a person something when it shows (a prompt): a backend without windows writes
// its texts and offers its push buttons as keys when somebody can answer.
inline constexpr unsigned kQuestion = 1u << 12;
}  // namespace wstyle

// Styles of a control, as bits of ControlTemplate::style. Not every bit means something to
// every kind; the kinds that read a bit are named.
namespace cstyle {
inline constexpr unsigned kHidden = 1u << 0;
inline constexpr unsigned kDisabled = 1u << 1;
inline constexpr unsigned kGroup = 1u << 2;          // starts a group (radio buttons, tab order)
inline constexpr unsigned kNoTabStop = 1u << 3;      // leaves the control out of the tab order
inline constexpr unsigned kDefault = 1u << 4;        // Button: the default button
inline constexpr unsigned kDigitsOnly = 1u << 5;     // Edit
inline constexpr unsigned kPassword = 1u << 6;       // Edit
inline constexpr unsigned kReadOnly = 1u << 7;       // Edit
inline constexpr unsigned kRightAlign = 1u << 8;     // Edit, Label
inline constexpr unsigned kNoWrap = 1u << 9;         // Label
inline constexpr unsigned kSingleSelect = 1u << 10;  // ListView
inline constexpr unsigned kNoHeader = 1u << 11;      // ListView
inline constexpr unsigned kSortHeader = 1u << 12;    // ListView: header clicks are reported
inline constexpr unsigned kShowSelectionAlways = 1u << 13;  // ListView
inline constexpr unsigned kStretch = 1u << 14;              // Picture: the image fills the control
}  // namespace cstyle

// Extended styles of a list view (ListView::SetExtendedStyle).
namespace lvstyle {
inline constexpr unsigned kCheckBoxes = 1u << 0;
inline constexpr unsigned kGridLines = 1u << 1;
inline constexpr unsigned kFullRowSelect = 1u << 2;
inline constexpr unsigned kHeaderDragDrop = 1u << 3;
inline constexpr unsigned kOneClickActivate = 1u << 4;
}  // namespace lvstyle

}  // namespace pdv

#pragma once

#include <cstdint>

#include "platform/looper/Message.h"

namespace pdv {

// Window messages a dialog hears beside those of the looper, with the window system's numbers.
inline constexpr MessageId WM_SIZE = 0x0005;
inline constexpr MessageId WM_NOTIFY = 0x004E;
inline constexpr MessageId WM_KEYDOWN = 0x0100;
inline constexpr MessageId WM_SYSCOMMAND = 0x0112;
inline constexpr MessageId WM_DROPFILES = 0x0233;
// Private to the dialog machinery: user input and tasks posted by backends and test drivers.
inline constexpr MessageId kUserInputMessage = 0x8000 + 0x7F01;
inline constexpr MessageId kWindowTaskMessage = 0x8000 + 0x7F02;

// Standard control ids.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// System-menu commands.
inline constexpr unsigned SC_CLOSE = 0xF060;

// Key codes (virtual keys), as the window system numbers them.
namespace vk {
inline constexpr int kBack = 0x08;
inline constexpr int kTab = 0x09;
inline constexpr int kReturn = 0x0D;
inline constexpr int kEscape = 0x1B;
inline constexpr int kEnd = 0x23;
inline constexpr int kHome = 0x24;
inline constexpr int kLeft = 0x25;
inline constexpr int kUp = 0x26;
inline constexpr int kRight = 0x27;
inline constexpr int kDown = 0x28;
inline constexpr int kDelete = 0x2E;
inline constexpr int kDecimal = 0x6E;  // the keypad's decimal key
inline constexpr int kF1 = 0x70;
}  // namespace vk

// What a control tells its dialog through WM_COMMAND (Dialog::OnCommand).
enum class CommandCode : std::uint16_t {
    Clicked = 0,           // button, check box, radio button; also Enter and Esc (ids 1 and 2)
    DoubleClicked = 5,     // button
    SelectionChanged = 1,  // drop-down list
    SetFocus = 0x100,      // edit
    KillFocus = 0x200,     // edit
    Changed = 0x300,       // edit: its text changed (typed, pasted or set by the program)
};

struct Command {
    int id = 0;  // the control id; IDOK / IDCANCEL for Enter and Esc
    CommandCode code = CommandCode::Clicked;
    friend bool operator==(const Command&, const Command&) = default;
};

// What a control tells its dialog through WM_NOTIFY (Dialog::OnNotify).
enum class NotifyCode : std::uint16_t {
    Click,        // list view: a row (item) was clicked, -1 for empty space
    DoubleClick,  // list view: a row (item) was double-clicked, -1 for empty space
    ItemChanged,  // list view: the state of row `item` changed from oldState to newState
    ColumnClick,  // list view: header of column `column` clicked
    KeyDown,      // list view: key `key` pressed while it had the focus
    KillFocus,    // list view, drop-down list, spin button lost the focus
    SpinDelta,    // spin button: about to move from `position` by `delta`; refuse to cancel
};

// Row states of a list view, as bits of Notification::oldState / newState.
namespace lvis {
inline constexpr unsigned kSelected = 1u << 0;
inline constexpr unsigned kFocused = 1u << 1;
inline constexpr unsigned kChecked = 1u << 2;
}  // namespace lvis

struct Notification {
    explicit Notification(NotifyCode code_ = NotifyCode::Click) : code(code_) {}
    int id = 0;
    NotifyCode code = NotifyCode::Click;
    int item = -1;
    int column = -1;
    unsigned oldState = 0;
    unsigned newState = 0;
    int key = 0;
    int position = 0;
    int delta = 0;
    bool refuse = false;  // set by the handler of SpinDelta to keep the position
};

}  // namespace pdv

#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/looper/Message.h"
#include "platform/ui/Geometry.h"

namespace pdv {

class Dialog;

// What a person did to a window. A backend (or a test driver) posts it to the window's handle;
// the dialog applies it on its own thread with the controls' own rules, exactly as the window
// system would, and tells the dialog code through OnCommand / OnNotify / OnMessage.
enum class InputKind : std::uint8_t {
    Click,        // control: button press; list view: click on row `item` (-1: empty space), with
                  // `on` set the click adds/removes the row (Ctrl); address field: click on part
                  // `item` (-1 left of the first part, 4 right of the last)
    DoubleClick,  // control; list view: row `item`
    Type,         // control (0: the focused one): `text` typed character by character; control
                  // characters (backspace "\b") included
    Paste,        // control (0: the focused one): `text` pasted at the selection
    Key,          // control (0: the focused one): key `value` (vk::) pressed, with Shift held
                  // when `on` (Shift+Tab goes backwards)
    Focus,        // control receives the keyboard focus
    CheckRow,     // list view: check box of row `item` set to `on`
    SelectRows,   // list view: exactly the rows `items` selected (the first one focused)
    SelectItem,   // drop-down list: item `item` chosen
    Spin,         // spin button: arrow pressed, `value` +1 (up) or -1 (down)
    ColumnClick,  // list view: header of column `item` clicked
    ColumnWidth,  // list view: column `item` dragged to width `value`
    ColumnOrder,  // list view: header dragged to show the columns in the order `items`
    Scroll,       // list view: scrolled to top row `item`
    Close,        // window: close box, Alt+F4
    SysCommand,   // window: system-menu command `value`
    DropFiles,    // window: `files` dropped
    MoveWindow,   // window: moved or resized by the person to `rect` (outer, screen pixels)
};

struct UserInput {
    static UserInput Of(InputKind kind, int control = 0) {
        UserInput input;
        input.kind = kind;
        input.control = control;
        return input;
    }
    UserInput& WithItem(int value_) { return item = value_, *this; }
    UserInput& WithValue(int value_) { return value = value_, *this; }
    UserInput& WithOn(bool on_) { return on = on_, *this; }
    UserInput& WithText(std::string_view text_) { return text = text_, *this; }
    UserInput& WithItems(std::vector<int> items_) { return items = std::move(items_), *this; }
    UserInput& WithFiles(std::vector<std::string> files_) {
        return files = std::move(files_), *this;
    }
    UserInput& WithRect(const Rect& rect_) { return rect = rect_, *this; }

    InputKind kind = InputKind::Click;
    int control = 0;  // control id; 0 where the window itself is meant
    int item = -1;
    int value = 0;
    bool on = false;
    std::string text;
    std::vector<int> items;
    std::vector<std::string> files;
    Rect rect;
};

// Posts the input to the window from any thread; false when the window is gone.
bool PostUserInput(Hwnd hwnd, UserInput input);

// Runs `task` on the window's own thread, in order with everything posted to it before; for
// readers that must look at the controls from elsewhere (test drivers, backends that read on
// demand). False when the window is gone; the task is then dropped unrun.
bool PostWindowTask(Hwnd hwnd, std::function<void(Dialog&)> task);

}  // namespace pdv

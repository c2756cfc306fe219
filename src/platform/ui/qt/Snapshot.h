#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"

namespace pdv {

// What Qt's thread needs to draw a control: a copy taken on the window's thread, because the
// model's objects may only be read there and only during the backend's call.
struct ControlSnapshot {
    int id = 0;
    ControlKind kind = ControlKind::Label;
    unsigned style = 0;
    unsigned what = 0;  // change:: bits this snapshot brings
    std::string text;
    Rect place;
    bool enabled = true;
    bool visible = true;
    LogFont font;

    bool checked = false;    // check box, radio button
    bool isDefault = false;  // button
    int image = 0;           // button icon, picture image
    bool stretched = false;  // picture

    bool password = false;  // edit
    bool readOnly = false;
    int selectionStart = 0;
    int selectionEnd = 0;

    int low = 0;  // spin button, progress bar
    int high = 0;
    int position = 0;

    std::vector<std::string> items;  // drop-down list
    int current = -1;

    unsigned extended = 0;  // list view
    std::vector<ListView::Column> columns;
    std::vector<int> order;
    std::vector<ListView::Row> rows;  // all rows, or only row `row` when that is >= 0
    int row = -1;
    int rowCount = 0;
    int topIndex = 0;

    std::array<std::string, 4> parts;  // address field
    int part = 0;
    int caret = 0;
};

struct WindowSnapshot {
    Hwnd hwnd = 0;
    Hwnd owner = 0;
    unsigned what = 0;  // wchange:: bits this snapshot brings
    std::string templateName;
    std::string title;
    unsigned style = 0;
    int icon = 0;
    Rect rect;    // outer, screen pixels, frame included
    Rect client;  // (0, 0, width, height) of the client area inside that frame
    bool visible = false;
    bool enabled = true;
    int focus = 0;
    LogFont font;
    std::vector<SystemMenuItem> systemMenu;
    bool systemClose = true;
    std::vector<ControlSnapshot> controls;  // only when the window is made
};

ControlSnapshot TakeSnapshot(const Control& control, const ControlChange& change);
WindowSnapshot TakeSnapshot(const Dialog& dialog, unsigned what, bool withControls);

}  // namespace pdv

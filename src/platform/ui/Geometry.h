#pragma once

namespace pdv {

// A rectangle in pixels as the window system keeps it: right and bottom lie just outside.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// A place and size in dialog units, as templates and language sections give them.
struct DluRect {
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    friend bool operator==(const DluRect&, const DluRect&) = default;
};

// Where a window of `width` x `height` goes to sit centred over `anchor`, moved inside the work
// area as far as it fits (its top left corner stays inside when it is larger).
inline Rect CentreOver(const Rect& anchor, int width, int height, const Rect& workArea) {
    int left = anchor.left + (anchor.Width() - width) / 2;
    int top = anchor.top + (anchor.Height() - height) / 2;
    if (left + width > workArea.right) left = workArea.right - width;
    if (top + height > workArea.bottom) top = workArea.bottom - height;
    if (left < workArea.left) left = workArea.left;
    if (top < workArea.top) top = workArea.top;
    return {left, top, left + width, top + height};
}

}  // namespace pdv

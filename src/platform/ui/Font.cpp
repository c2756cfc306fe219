#include "platform/ui/Font.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace pdv {
namespace {

// a * b / c rounded half away from zero, as the window system's MulDiv.
int MulDiv(int a, int b, int c) {
    if (c == 0) return 0;
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    const std::int64_t half = std::llabs(c) / 2;
    const bool negative = (product < 0) != (c < 0);
    const std::int64_t magnitude = (std::llabs(product) + half) / std::llabs(c);
    // Held to the int range: a huge place gives the farthest pixel, not a wrapped one.
    return static_cast<int>(
        std::clamp<std::int64_t>(negative ? -magnitude : magnitude, INT32_MIN, INT32_MAX));
}

// A corner from a place and an extent, held to the int range whatever a window text says.
int Sum(int a, int b) {
    const std::int64_t sum = std::int64_t{a} + b;
    return static_cast<int>(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX));
}

}  // namespace

int DluToPixelsX(int units, const FontMetrics& metrics) {
    return MulDiv(units, metrics.averageCharWidth, 4);
}

int DluToPixelsY(int units, const FontMetrics& metrics) {
    return MulDiv(units, metrics.charHeight, 8);
}

Rect DluToPixels(const DluRect& dlu, const FontMetrics& metrics) {
    const int left = DluToPixelsX(dlu.x, metrics);
    const int top = DluToPixelsY(dlu.y, metrics);
    return Rect{left, top, DluToPixelsX(Sum(dlu.x, dlu.cx), metrics),
                DluToPixelsY(Sum(dlu.y, dlu.cy), metrics)};
}

}  // namespace pdv

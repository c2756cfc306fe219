#pragma once

#include <cstdint>

#include "platform/base/FixedString.h"
#include "platform/ui/Geometry.h"

namespace pdv {

// A font description laid out as the window system's font record: the face name (at most 31
// characters), five 32-bit numbers, then eight bytes.
struct LogFont {
    FixedString<32> faceName;
    std::int32_t height = 0;  // negative: character height in pixels; positive: cell height
    std::int32_t width = 0;
    std::int32_t escapement = 0;
    std::int32_t orientation = 0;
    std::int32_t weight = 0;  // 400 normal, 700 bold
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t strikeOut = 0;
    std::uint8_t charSet = 0;
    std::uint8_t outPrecision = 0;
    std::uint8_t clipPrecision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitchAndFamily = 0;

    friend bool operator==(const LogFont&, const LogFont&) = default;
};

// What a backend measured of a font: the average character width and the character height in
// pixels. Dialog units derive from them: a horizontal unit is a quarter of the width, a vertical
// unit an eighth of the height.
struct FontMetrics {
    int averageCharWidth = 0;
    int charHeight = 0;
    friend bool operator==(const FontMetrics&, const FontMetrics&) = default;
};

// The frame a window adds around its client area, in pixels.
struct FrameMetrics {
    int borderWidth = 0;   // each of left and right
    int borderHeight = 0;  // each of top and bottom
    int captionHeight = 0;
};

// Dialog units to pixels with the metrics of the dialog's font, rounded like the window system
// (MulDiv): x, cx by averageCharWidth / 4; y, cy by charHeight / 8. The result is (x, y, x + cx,
// y + cy).
Rect DluToPixels(const DluRect& dlu, const FontMetrics& metrics);
int DluToPixelsX(int units, const FontMetrics& metrics);
int DluToPixelsY(int units, const FontMetrics& metrics);

}  // namespace pdv

#pragma once

#include <string>
#include <string_view>

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace pdv {

// The composite values of a window section of the language file, fields separated by commas:
//   rectangle       x, y, cx, cy
//   text + rect     text, x, y, cx, cy
//   text + number   text, number
//   font            face name, height, width, escapement, orientation, weight, italic,
//                   underline, strike-out, character set, output precision, clip precision,
//                   quality, pitch and family
// A text field: when a double quote occurs in the rest of the value, the text lies between the
// first and second quote (commas included) and the next field starts after the first comma that
// follows the closing quote; otherwise the text runs up to the first comma. A number field runs
// up to the next comma and reads like an integer (blanks and a sign first, up to the first
// non-digit, 0 without digits); the last field may end the value, and anything after a further
// comma is ignored. A missing field, a missing closing quote or comma, or an empty last field
// fails the read; fields read before the failure have been stored. "\n" stays as it is.
//
// Numbers are held to sane ranges, so that no sum or scaling of them can overflow: those of
// rectangles and of text + number to the dialog-unit range of ±kMaxDialogUnits, the five
// leading numbers of a font to ±kMaxFontValue (tenths of a degree for the angles).
//
// Each parse returns 1 when every field was read, else 0.
inline constexpr int kMaxDialogUnits = 32767;
inline constexpr int kMaxFontValue = 3600;
int ParseRect(std::string_view value, DluRect& rect);
int ParseTextRect(std::string_view value, std::string& text, DluRect& rect);
int ParseTextInt(std::string_view value, std::string& text, int& number);
// A face name longer than 31 characters fails the read: a cut name would pick another font.
int ParseFont(std::string_view value, LogFont& font);

}  // namespace pdv

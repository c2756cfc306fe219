#pragma once

#include <QFont>
#include <string_view>

#include "platform/ui/Font.h"

namespace pdv {

// The Qt font for a font record: a negative height is the character height in pixels, a
// positive one the cell height (character height plus internal leading), 0 the stock size.
// Weights keep their 100-900 scale. Escapement, orientation and the precision fields have no
// meaning here. A face the system lacks is replaced by its closest match, as the window system
// does.
QFont ToQFont(const LogFont& font);

// Average character width as the window system measures it (the mean advance of the 52 Latin
// letters, rounded) and the character height (ascent + descent).
FontMetrics MeasureQFont(const QFont& font);
int TextWidthOf(const QFont& font, std::string_view text);

}  // namespace pdv

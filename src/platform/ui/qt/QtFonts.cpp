/*
 * Turns the program's font records into Qt fonts and measures fonts the way the model expects.
 * ToQFont sets the family hint, size, weight and style flags first. It then measures that font
 * with MeasureQFont to derive the width stretch, so the stretch must remain the last step.
 * TextWidthOf gives the advance of UTF-8 text in a given font.
 */
#include "platform/ui/qt/QtFonts.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <algorithm>
#include <QString>
#include <cmath>
#include <cstdlib>

namespace pdv {
namespace {

// Pitch-and-family: the family in the high nibble.
QFont::StyleHint HintOf(std::uint8_t pitchAndFamily) {
    // Only the high nibble is compared; the low bits, the pitch, are ignored.
    switch (pitchAndFamily & 0xF0) {
        case 0x10: return QFont::Serif;       // roman
        case 0x20: return QFont::SansSerif;   // swiss
        case 0x30: return QFont::Monospace;   // modern
        case 0x40: return QFont::Cursive;     // script
        case 0x50: return QFont::Decorative;  // decorative
        default: return QFont::AnyStyle;
    }
}

}  // namespace

QFont ToQFont(const LogFont& logFont) {
    QFont font(QString::fromUtf8(logFont.faceName.c_str()));
    font.setStyleHint(HintOf(logFont.pitchAndFamily));
    // A height of 0 sets no size, so Qt's default size stays in effect.
    if (logFont.height < 0) {
        font.setPixelSize(-logFont.height);
    } else if (logFont.height > 0) {
        // A cell height: find the pixel size whose ascent + descent comes closest to it.
        font.setPixelSize(logFont.height);
        const int cell = QFontMetrics(font).height();
        if (cell > 0) {
            // The pixel size is scaled by the ratio of the requested cell height to the measured
            // one. Height 20 measuring a cell of 23 gives 20 * 20 / 23 = 17.39, rounded to 17.
            const int size = static_cast<int>(std::lround(1.0 * logFont.height * logFont.height / cell));
            font.setPixelSize(size > 0 ? size : 1);
        }
    }
    // Weight 0 keeps Qt's default weight; other values are clamped to 1-1000.
    if (logFont.weight > 0) font.setWeight(static_cast<QFont::Weight>(std::clamp(logFont.weight, 1, 1000)));
    font.setItalic(logFont.italic != 0);
    font.setUnderline(logFont.underline != 0);
    font.setStrikeOut(logFont.strikeOut != 0);
    // The stretch is the requested width as a percentage of the natural average width: width 8
    // against a natural 7 gives a stretch of 114.
    if (logFont.width > 0) {
        const int natural = MeasureQFont(font).averageCharWidth;
        if (natural > 0) font.setStretch(std::clamp(logFont.width * 100 / natural, 1, 4000));
    }
    return font;
}

FontMetrics MeasureQFont(const QFont& font) {
    static const QString letters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const QFontMetricsF metrics(font);
    const int extent = static_cast<int>(std::lround(metrics.horizontalAdvance(letters)));
    const QFontMetrics whole(font);
    // extent / 26 is twice the mean advance, and adding 1 before halving rounds it half up. An
    // extent of 364 gives 14, then (14 + 1) / 2 = 7.
    return FontMetrics{(extent / 26 + 1) / 2, whole.ascent() + whole.descent()};
}

int TextWidthOf(const QFont& font, std::string_view text) {
    return QFontMetrics(font).horizontalAdvance(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace pdv

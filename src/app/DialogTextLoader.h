#pragma once

#include <span>
#include <string_view>

#include "app/IniFile.h"
#include "platform/ui/Dialog.h"

namespace pdv {

// A control placed (and labelled) by a key of the window's section.
struct ControlKey {
    int id = 0;
    std::string_view key;
};

// A list column labelled and sized by a key, with what it gets when the key cannot be read.
struct ColumnKey {
    std::string_view key;
    std::string_view defaultText;
    ColumnAlign align = ColumnAlign::Left;
    int defaultWidth = 0;
};

inline constexpr std::string_view kTitleKey = "ID_TITLE";
inline constexpr std::string_view kFontKey = "ID_FONT";

// Applies a window's section of the language file to the window. Every key that cannot be read
// leaves its control (or the title, or the font) as the template made it; nothing is reported.
// Rectangles are in the window's dialog units, converted with its font's metrics.
class DialogTextLoader : public IniFile {
  public:
    DialogTextLoader(std::string_view languageFile, std::string_view section)
        : IniFile(languageFile, section) {}

    // ID_FONT into the template before the window is made, when the backend can make the font.
    int ApplyFont(DialogTemplate& dialogTemplate);
    // Title and outer size (client rectangle + borders + caption); the position stays.
    int ApplyTitle(Dialog& dialog, std::string_view key = kTitleKey);
    // Text and place of each control that exists, and `font` (when given) for it.
    void ApplyControls(Dialog& dialog, const LogFont* font, std::span<const ControlKey> table);
    // Place only.
    void ApplyPositions(Dialog& dialog, const LogFont* font, std::span<const ControlKey> table);
    // Inserts the columns in table order: text and width from the key, else the defaults.
    void ApplyColumns(ListView& list, std::span<const ColumnKey> table);
};

}  // namespace pdv

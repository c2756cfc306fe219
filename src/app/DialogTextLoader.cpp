/*
 * Applies a window's section of the language file to a dialog and its controls. Font, titles and
 * control texts and rectangles are read through the IniFile getters. Dialog-unit rectangles are
 * mapped to pixels with the dialog's MapDialogRect. ApplyFont changes the template, so it must run
 * before the dialog is made; the other methods work on the made dialog or list.
 */
#include "app/DialogTextLoader.h"

#include <string>

namespace pdv {

int DialogTextLoader::ApplyFont(DialogTemplate& dialogTemplate) {
    LogFont font;
    if (!GetFont(font, kFontKey)) return 0;
    // A font the backend cannot measure is left out of the template, and the method returns 0.
    if (!CurrentBackend().MeasureFont(font)) return 0;
    dialogTemplate.font = font;
    return 1;
}

int DialogTextLoader::ApplyTitle(Dialog& dialog, std::string_view key) {
    std::string title;
    DluRect rect;
    if (!GetTextRect(title, rect, key)) return 0;
    const Rect client = dialog.MapDialogRect(rect);
    const FrameMetrics frame = CurrentBackend().Frame();
    // Example: a 200 by 100 client rectangle, border width and height 3 and caption height 20 give
    // an outer size of 206 by 126.
    const int width = client.Width() + 2 * frame.borderWidth;
    const int height = client.Height() + frame.captionHeight + 2 * frame.borderHeight;
    const Rect& place = dialog.WindowRect();
    dialog.SetTitle(title);
    // The window's current left and top are kept; only the size changes.
    dialog.MoveWindow(Rect{place.left, place.top, place.left + width, place.top + height});
    return 1;
}

void DialogTextLoader::ApplyControls(Dialog& dialog, const LogFont* font,
                                     std::span<const ControlKey> table) {
    for (const ControlKey& row : table) {
        Control* control = dialog.GetControl(row.id);
        std::string text;
        DluRect rect;
        // A missing control or an unreadable key skips that row only. The remaining rows are still
        // applied.
        if (!control || !GetTextRect(text, rect, row.key)) continue;
        control->SetText(text);
        control->Move(dialog.MapDialogRect(rect));
        if (font) control->SetFont(*font);
    }
}

void DialogTextLoader::ApplyPositions(Dialog& dialog, const LogFont* font,
                                      std::span<const ControlKey> table) {
    for (const ControlKey& row : table) {
        Control* control = dialog.GetControl(row.id);
        DluRect rect;
        if (!control || !GetRect(rect, row.key)) continue;
        control->Move(dialog.MapDialogRect(rect));
        if (font) control->SetFont(*font);
    }
}

void DialogTextLoader::ApplyColumns(ListView& list, std::span<const ColumnKey> table) {
    for (const ColumnKey& row : table) {
        // Rows with an empty key add no column, so column indexes follow only the rows that have a
        // key.
        if (row.key.empty()) continue;
        std::string text;
        int width = 0;
        // If the text and width cannot both be read, the row's default text and width are used
        // instead.
        if (GetTextInt(text, width, row.key)) {
            list.InsertColumn(list.ColumnCount(), text, width, row.align);
        } else {
            list.InsertColumn(list.ColumnCount(), row.defaultText, row.defaultWidth, row.align);
        }
    }
}

}  // namespace pdv

/*
 * Keeps a list's column widths under names built by WidthName; for example, prefix Main and column
 * 2 give MainColumnWidth2. Restoring passes each column's current width as the fallback. Noting
 * appends the same names with the current widths to the caller's vector.
 */
#include "app/ColumnWidths.h"

#include "app/PersistentSettings.h"

namespace pdv {
namespace {

std::string WidthName(std::string_view prefix, int column) {
    return std::string(prefix) + "ColumnWidth" + std::to_string(column);
}

}  // namespace

void RestoreColumnWidths(const PersistentSettings& profile, std::string_view section,
                         std::string_view prefix, ListView& list, int columns) {
    for (int column = 0; column < columns; ++column)
        list.SetColumnWidth(column, profile.ReadWindowValue(section, WidthName(prefix, column),
                                                            list.ColumnWidth(column)));
}

void NoteColumnWidths(const ListView& list, std::string_view prefix, int columns,
                      std::vector<std::pair<std::string, int32_t>>& values) {
    for (int column = 0; column < columns; ++column)
        values.emplace_back(WidthName(prefix, column), list.ColumnWidth(column));
}

}  // namespace pdv

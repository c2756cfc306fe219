#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/ListView.h"

namespace pdv {

class PersistentSettings;

// A list's column widths kept in the user's profile as "<prefix>ColumnWidth<n>", n from 0.
// Sets the first `columns` widths from the section's values; a width not kept stays as it is.
void RestoreColumnWidths(const PersistentSettings& profile, std::string_view section,
                         std::string_view prefix, ListView& list, int columns);
// Appends the first `columns` widths to values, for one write of the section.
void NoteColumnWidths(const ListView& list, std::string_view prefix, int columns,
                      std::vector<std::pair<std::string, int32_t>>& values);

}  // namespace pdv

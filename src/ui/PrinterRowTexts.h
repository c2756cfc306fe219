#pragma once

#include <string>
#include <vector>

#include "app/PrinterEntry.h"

namespace pdv {

// The texts of a printer's row in the printer lists: model, location, port (a local printer's
// with its queue name in brackets), then `last`.
std::vector<std::string> PrinterRowTexts(const PrinterEntry& printer, std::string last);

}  // namespace pdv

#pragma once

#include "app/PrintSettings.h"

namespace pdv {

// Copies of each printer after a selection: every output printer prints all copies when
// CopyMode is 1; otherwise the copies are split over the printers in list order, the first
// ones taking one more, and printers not marked for output get none.
void DistributeCopies(PrintSettings& settings);

}  // namespace pdv

#pragma once

#include <span>

#include "app/PrintSettings.h"

namespace pdv {

// Copies of each printer: with `delivery` every printer marked for output prints all `copies`;
// otherwise the copies are split into `shares` parts in list order, the first marked printers
// taking one more, and printers not marked for output get none.
void SplitCopies(int copies, bool delivery, int shares, std::span<PrinterEntry> printers);

// Copies of each printer after a selection: split over all configured printers.
void DistributeCopies(PrintSettings& settings);

}  // namespace pdv

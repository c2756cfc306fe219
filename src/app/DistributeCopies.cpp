/*
 * Sets each printer's copy count: with copy mode 1 every printer marked for output prints all
 * copies, otherwise the copies are split over the configured printers.
 */
#include "app/DistributeCopies.h"

namespace pdv {

void SplitCopies(int copies, bool delivery, int shares, std::span<PrinterEntry> printers) {
    // Example: 7 copies over 3 shares give base 2 and rest 1, so the first marked printer gets 3
    // and later ones 2; unmarked printers take none of the rest.
    const int base = shares > 0 ? copies / shares : 0;
    int rest = shares > 0 ? copies % shares : 0;
    for (PrinterEntry& printer : printers) {
        if (printer.OutPut != 1) {
            printer.PrnCopies = 0;
        } else if (delivery) {
            printer.PrnCopies = static_cast<uint16_t>(copies);
        } else {
            printer.PrnCopies = static_cast<uint16_t>(base + (rest > 0 ? 1 : 0));
            if (rest > 0) --rest;
        }
    }
}

void DistributeCopies(PrintSettings& settings) {
    const int printers = settings.PrinterNum;
    if (printers == 0) return;
    SplitCopies(settings.Copies, settings.CopyMode == 1, printers,
                std::span(settings.Printers, printers));
}

}  // namespace pdv

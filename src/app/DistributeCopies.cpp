#include "app/DistributeCopies.h"

namespace pdv {

void DistributeCopies(PrintSettings& settings) {
    const int printers = settings.PrinterNum;
    if (printers == 0) return;
    const int base = settings.Copies / printers;
    int rest = settings.Copies % printers;
    for (int i = 0; i < printers; ++i) {
        PrinterEntry& printer = settings.Printers[i];
        if (printer.OutPut != 1) {
            printer.PrnCopies = 0;
        } else if (settings.CopyMode == 1) {
            printer.PrnCopies = settings.Copies;
        } else {
            printer.PrnCopies = static_cast<uint16_t>(base + (rest > 0 ? 1 : 0));
            if (rest > 0) --rest;
        }
    }
}

}  // namespace pdv

/*
 * Builds a printer row's four cell texts. Only a non-network printer's port gets its queue name,
 * e.g. "usb1" and queue "Office" give "usb1 (Office)".
 */
#include "ui/PrinterRowTexts.h"

namespace pdv {

std::vector<std::string> PrinterRowTexts(const PrinterEntry& printer, std::string last) {
    std::string port(printer.Port.view());
    if (!printer.IsNetwork()) port += " (" + std::string(printer.PrinterName.view()) + ")";
    return {std::string(printer.ModelName.view()), std::string(printer.Location.view()),
            std::move(port), std::move(last)};
}

}  // namespace pdv

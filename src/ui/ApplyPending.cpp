/*
 * Tells the main window whether its Apply button should be enabled. It compares the working copy
 * of the settings, plus the window's own state, with the last saved settings. It stops at the
 * first difference found.
 */
#include "ui/ApplyPending.h"

namespace pdv {
namespace {

// Only these fields of a printer count; any other field of PrinterEntry can differ without making
// Apply pending.
bool SamePrinter(const PrinterEntry& a, const PrinterEntry& b) {
    return a.PrnCopies == b.PrnCopies && a.OutPut == b.OutPut && a.KindPort == b.KindPort &&
           a.Port == b.Port && a.ModelName == b.ModelName && a.DriverName == b.DriverName;
}

}  // namespace

bool ApplyPending(const PrintSettings& working, const MainWindowState& state,
                  const PrintSettings& saved) {
    // The copies come from the window state, since working.Copies is written only when the window
    // takes its controls on Apply or Print. A password merely edited counts even if it ends up
    // unchanged.
    if (state.currentCopies != saved.Copies || working.Collate != saved.Collate ||
        working.CopyMode != saved.CopyMode || working.ShowDialog != saved.ShowDialog ||
        working.PrinterNum != saved.PrinterNum || working.PasswordSet != state.savedPasswordState ||
        state.passwordEdited)
        return true;
    // The department code counts only while it is enabled.
    if (working.DeptCodeEnabled == 1 && working.DeptCode != saved.DeptCode) return true;
    // Differing PrinterNum already returned true above, so both arrays hold the same count of
    // printers here.
    for (int i = 0; i < working.PrinterNum && i < kMaxPrinters; ++i) {
        if (!SamePrinter(working.Printers[i], saved.Printers[i])) return true;
    }
    return false;
}

}  // namespace pdv

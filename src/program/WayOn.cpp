#include "program/WayOn.h"

#include <algorithm>
#include <optional>

#include "app/DistributeCopies.h"
#include "app/MessageTable.h"
#include "delivery/PrinterEngineServices.h"
#include "platform/looper/Looper.h"
#include "platform/ui/MessageBox.h"
#include "program/CPrintApp.h"
#include "program/PrintRun.h"
#include "ui/CSelectPrinterDlg.h"

namespace pdv {
namespace {

// Said where a window of this version is missing, so the user knows why nothing opened.
constexpr const char* kNoMainWindow =
    "The main window is not available in this version.\nTo print, give the files on the "
    "command line with ShowDialog set to FALSE in the settings file.";

// With no printer configured the user chooses them first; the choice is kept at once. False
// when still none is configured: the run ends.
bool SelectPrintersAtStart(CPrintApp& app) {
    PrintSettings& s = app.Settings;
    PersistentSettings* profile = app.Profile();
    CSelectPrinterDlg window(s, app.Callouts, profile);
    if (window.DoModal() == DialogResult::Ok) {
        const std::vector<PrinterEntry>& chosen = window.Chosen();
        s.PrinterNum = static_cast<uint16_t>(std::min<std::size_t>(chosen.size(), kMaxPrinters));
        if (s.PrinterNum > 0) {
            std::copy_n(chosen.begin(), s.PrinterNum, s.Printers);
            s.PrintersChanged = 1;
            DistributeCopies(s);
        }
        if (profile) profile->SavePrinterList(s);
    }
    if (profile && s.SearchSettingsChanged == 1) profile->SaveSearchSettings(s);
    return s.PrinterNum > 0;
}

}  // namespace

WayOnRoute ChooseWayOn(const PrintSettings& settings, const FileList& files) {
    if (settings.PrinterNum == 0) return WayOnRoute::SelectPrinters;
    if (settings.ShowDialog == 1 || files.Count == 0) return WayOnRoute::MainWindow;
    for (int i = 0; i < settings.PrinterNum; ++i) {
        if (settings.Printers[i].OutPut == 1) return WayOnRoute::PrintRun;
    }
    return WayOnRoute::SelectError;
}

bool RunWayOn(CPrintApp& app) {
    // The windows of the way on run on this thread, which needs a message loop for them.
    std::optional<Looper> loop;
    if (!Looper::Current()) loop.emplace();
    if (ChooseWayOn(app.Settings, app.Files) == WayOnRoute::SelectPrinters &&
        !SelectPrintersAtStart(app))
        return false;
    switch (ChooseWayOn(app.Settings, app.Files)) {
        case WayOnRoute::SelectPrinters:
            return false;
        case WayOnRoute::SelectError: {
            const MessageTable messages(app.Setup.LanguagePath);
            MessageBox(messages.Text("IDS_SELECT_ERROR"), app.AppTitle, MessageBoxButtons::Ok,
                       MessageBoxIcon::Warning);
            [[fallthrough]];
        }
        case WayOnRoute::MainWindow:
            MessageBox(kNoMainWindow, app.AppTitle, MessageBoxButtons::Ok,
                       MessageBoxIcon::Information);
            return false;
        case WayOnRoute::PrintRun: {
            // Texts come from the language file, the saved places from the profile, both read
            // when the windows open.
            CResultThread result(app.Settings.ProgressAutoClose, app.Setup.LanguagePath,
                                 app.LiveProgressAutoClose, app.Profile());
            ProgressWindows progress(app.Setup.LanguagePath, app.LiveProgressAutoClose);
            RunOutcome outcome = PrintRun(app.Settings, app.Files, result, progress,
                                          PrinterEngineServices(app.Setup));
            outcome.leftOut = app.LeftOutPrinters;
            CurrentBackend().Note(NoteStream::Errors, RunSummary(outcome));
            return outcome.AllSent();
        }
    }
    return false;
}

}  // namespace pdv

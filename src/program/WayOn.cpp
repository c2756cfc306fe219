#include "program/WayOn.h"

#include "app/MessageTable.h"
#include "delivery/PrinterEngineServices.h"
#include "platform/ui/MessageBox.h"
#include "program/CPrintApp.h"
#include "program/PrintRun.h"

namespace pdv {
namespace {

// Said where a window of this version is missing, so the user knows why nothing opened.
constexpr const char* kNoSelectionWindow =
    "No printer is configured, and choosing printers in a window is not available in this "
    "version.\nAdd printers to the settings file and start again.";
constexpr const char* kNoMainWindow =
    "The main window is not available in this version.\nTo print, give the files on the "
    "command line with ShowDialog set to FALSE in the settings file.";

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
    switch (ChooseWayOn(app.Settings, app.Files)) {
        case WayOnRoute::SelectPrinters:
            MessageBox(kNoSelectionWindow, app.AppTitle, MessageBoxButtons::Ok,
                       MessageBoxIcon::Information);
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

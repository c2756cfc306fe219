#include "program/WayOn.h"

#include <algorithm>
#include <optional>

#include "app/DistributeCopies.h"
#include "app/MessageTable.h"
#include "delivery/PrinterEngineServices.h"
#include "platform/looper/Looper.h"
#include "platform/net/CommandSocket.h"
#include "platform/ui/MessageBox.h"
#include "program/CPrintApp.h"
#include "program/PrintNow.h"
#include "program/PrintRun.h"
#include "ui/CMainDlg.h"
#include "ui/CSelectPrinterDlg.h"

namespace pdv {
namespace {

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

// The print run of the way on, with `settings` and the files the list holds. True when every
// file reached every printer that was to print it.
bool PrintFiles(CPrintApp& app, const PrintSettings& settings) {
    if (app.Files.Count == 0) {
        CurrentBackend().Note(NoteStream::Errors,
                              "summary: nothing was sent: the file list is empty; exit status 1");
        return false;
    }
    // Texts come from the language file, the saved places from the profile, both read when the
    // windows open.
    CResultThread result(settings.ProgressAutoClose, app.Setup.LanguagePath,
                         app.LiveProgressAutoClose, app.Profile());
    ProgressWindows progress(app.Setup.LanguagePath, app.LiveProgressAutoClose);
    RunOutcome outcome = PrintRun(settings, app.Files, result, progress,
                                  app.Engines ? app.Engines() : PrinterEngineServices(app.Setup));
    outcome.leftOut = app.LeftOutPrinters;
    CurrentBackend().Note(NoteStream::Errors, RunSummary(outcome));
    return outcome.AllSent();
}

// The main window, modal, with the command socket listening while it is open; then what its
// end asks for. True when it ended in a print run that sent everything.
bool RunMainWindow(CPrintApp& app) {
    CMainDlg window(app.Settings, app.Files, app.Models,
                    MainWindowCallouts{app.Callouts, [&app] { app.WinHelp(); }}, app.Profile());
    // Made first, so that the listener has a window to tell, and so that a None from the modal
    // run means a quit ended its loop: only the window posts one, for the registered message.
    if (!window.Create()) return false;
    CommandSocket listener;
    // Without a runtime folder nobody can reach the window this way; it works all the same.
    if (const std::string path = PrintNowSocketPath(app.Setup); !path.empty())
        listener.Start(path, window.GetHwnd(), window.CommandMessage());
    const DialogResult end = window.DoModal();
    listener.Stop();

    PersistentSettings* profile = app.Profile();
    switch (end) {
        case DialogResult::Ok:
            app.Settings = window.Working();
            // The copy points at the same tables; said again so that nothing else can matter.
            app.Settings.Models = &app.Models;
            app.Settings.Setup = &app.Setup;
            if (profile) profile->SaveAllSettings(app.Settings);
            return PrintFiles(app, app.Settings);
        case DialogResult::None:
            // Another program asked to print at once: what was saved, not what the window
            // shows, with the files listed now.
            return PrintFiles(app, app.Settings);
        default:
            if (profile && app.Settings.SearchSettingsChanged == 1)
                profile->SaveSearchSettings(app.Settings);
            CurrentBackend().Note(
                NoteStream::Errors,
                "summary: nothing was sent: the main window was cancelled; exit status 1");
            return false;
    }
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
            return RunMainWindow(app);
        case WayOnRoute::PrintRun:
            return PrintFiles(app, app.Settings);
    }
    return false;
}

}  // namespace pdv

#include "program/CPrintApp.h"

#include <cstdio>
#include <cstdlib>

#include "app/CommandLineFiles.h"
#include "app/IniFile.h"
#include "app/MessageTable.h"
#include "app/PrintRunText.h"
#include "platform/store/IniReader.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Identity.h"
#include "platform/sys/Locale.h"
#include "platform/sys/Process.h"
#include "platform/ui/MessageBox.h"
#include "program/WayOn.h"

namespace pdv {
namespace {

// Built-in texts: they serve only when the installation files cannot be read.
constexpr const char* kSetupFailedText =
    "Failed to load the setup file.\nThe application will now close.\nPerform installation again. ";
constexpr const char* kBuiltInTitle = "Prindova";

// A model file that names no model would otherwise only leave its printers out of the list.
void ShowNamelessModel(const SetupRecord& setup, const std::string& modelFile) {
    const MessageTable messages(setup.LanguagePath);
    const std::string text = messages.TextOr(
        "IDS_MODEL_NO_NAME",
        "The model file %s names no printer model (no Machine under [Main]): it is damaged or "
        "not a model file.\r\nThe application will now close.\r\nPerform installation again.",
        1024);
    MessageBox(FillText(text, "%s", modelFile), messages.TextOr("IDS_APP_TITLE", kBuiltInTitle),
               MessageBoxButtons::Ok, MessageBoxIcon::Error);
}

// The language file's text, then the printer as the settings file names it: model, section and
// the address as written there.
std::string InvalidAddressText(const std::string& languagePath, const PrinterEntry& printer,
                               int index) {
    char section[16];
    std::snprintf(section, sizeof section, "Printer%02d", index);
    const std::string named = std::string(printer.ModelName.view()) + " (" + section + "): \"" +
                              std::string(printer.Port.view()) + "\"";
    const std::string text = MessageTable(languagePath)
                                 .TextOr("IDS_INVALID_ADDRESS",
                                         "This printer's address is not four numbers of 0 to 255 "
                                         "naming one printer, so it is left out; correct its "
                                         "address in the settings file:\r\n%s",
                                         1024);
    return FillText(text, "%s", named);
}

}  // namespace

bool CPrintApp::InitInstance(const std::vector<std::string>& arguments) {
    bool done = StartUp(arguments);
    // 15 onwards: the way on ends the run.
    if (done && wayOn_) done = RunWayOn(*this);
    exitCode_ = done ? 0 : 1;
    // Everything the run allocated goes with it; the lock is released last.
    Models.clear();
    Settings.Models = nullptr;
    lock_.Release();
    return false;
}

void CPrintApp::ShowSetupFailure() {
    MessageBox(kSetupFailedText, kBuiltInTitle, MessageBoxButtons::Ok, MessageBoxIcon::Error);
}

void CPrintApp::ShowSecondInstanceNotice() {
    const MessageTable messages(Setup.LanguagePath);
    const std::string title = messages.Text("IDS_APP_TITLE");
    if (!Setup.Present || Setup.LanguagePath.empty() || !messages.IsPresent() || title.empty()) {
        ShowSetupFailure();
        return;
    }
    MessageBox(messages.Text("IDS_DOUBLE"), title, MessageBoxButtons::Ok, MessageBoxIcon::Error);
}

bool CPrintApp::StartUp(const std::vector<std::string>& arguments) {
    // 1-2: the setup file and its lock name.
    Settings = PrintSettings{};
    LeftOutPrinters = 0;
    Setup = ReadSetupRecord(InstallFolder());
    Settings.Setup = &Setup;
    if (!Setup.Present || Setup.MutexName.empty()) {
        ShowSetupFailure();
        return false;
    }
    // 3: one instance per lock name.
    const InstanceLock::Result lock = lock_.Acquire(std::string(Setup.MutexName.view()));
    if (lock == InstanceLock::Result::HeldElsewhere) {
        ShowSecondInstanceNotice();
        return false;
    }
    if (lock == InstanceLock::Result::Failed) {
        ShowSetupFailure();
        return false;
    }
    // 4-5: the profile's company and the times.
    if (Setup.Company.empty()) {
        ShowSetupFailure();
        return false;
    }
    Settings.RetryTime = Setup.RetryTime;
    Settings.AutoCloseTime = Setup.AutoCloseTime;

    // 7: the user's settings; a missing language file shows at the next step.
    const std::string company(Setup.Company.view());
    store_ = std::make_unique<SettingsStore>(PersistentSettings::ProfilePath(company));
    profile_ = std::make_unique<PersistentSettings>(
        *store_, Setup, countryCode_ >= 0 ? countryCode_ : TelephoneCountryCode());
    int32_t live = 0;
    profile_->LoadSettings(Settings, live);
    LiveProgressAutoClose = live;

    // 8: the model files.
    std::string namelessModel;
    if (!LoadModelProfiles(Setup, Models, Settings.DeptCodeEnabled, Texts, &namelessModel)) {
        if (namelessModel.empty())
            ShowSetupFailure();
        else
            ShowNamelessModel(Setup, namelessModel);
        return false;
    }
    Settings.Models = &Models;

    // 9: the language file and the caption of every box from here on.
    const MessageTable messages(Setup.LanguagePath);
    AppTitle = messages.Text("IDS_APP_TITLE");
    if (Settings.LanguageFile.empty() || !messages.IsPresent() || AppTitle.empty()) {
        ShowSetupFailure();
        return false;
    }
    // A settings file that could not be read was left as it is; the user learns why here.
    if (const std::string problem = profile_->LoadProblemText(messages); !problem.empty())
        MessageBox(problem, AppTitle, MessageBoxButtons::Ok, MessageBoxIcon::Warning);

    // 10-12: identity, printers of known models, their file types.
    ReadIdentity();
    RemoveUnsupportedPrinters();
    BuildActiveFileTypes(Settings);

    // 13-14: the files; names given but none taken ends the run (the boxes said why).
    ReadCommandLineFiles(arguments, Settings.ActiveFileTypes, Texts, AppTitle, Files);
    if (Files.Count == 0 && !arguments.empty()) return false;

    ReportWhatWasTaken();
    return true;
}

void CPrintApp::ReadIdentity() {
    Settings.FoundPrinters.reset();
    Settings.UserName = LoggedOnUserName();
    Settings.ComputerName = ComputerHostName();
    Settings.HostAddressValid = 0;
    if (const auto address = FirstIPv4Address(ComputerHostName())) {
        char text[16];
        std::snprintf(text, sizeof text, "%03d.%03d.%03d.%03d", (*address)[0], (*address)[1],
                      (*address)[2], (*address)[3]);
        Settings.HostAddressText = text;
        Settings.HostAddressValid = 1;
    }
}

void CPrintApp::RemoveUnsupportedPrinters() {
    int kept = 0;
    for (int i = 0; i < Settings.PrinterNum; ++i) {
        const PrinterEntry& printer = Settings.Printers[i];
        bool known = false;
        for (const ModelProfile& model : Models)
            known = known || model.MachineName == printer.ModelName;
        if (!known) continue;
        // An address that is not a printer's is never guessed at: the jobs would go elsewhere.
        if (printer.IsNetwork() && !IsPrinterAddress(printer.Port.view())) {
            MessageBox(InvalidAddressText(Setup.LanguagePath, printer, i), AppTitle,
                       MessageBoxButtons::Ok, MessageBoxIcon::Warning);
            LeftOutPrinters += printer.OutPut == 1;
            continue;
        }
        Settings.Printers[kept++] = printer;
    }
    for (int i = kept; i < Settings.PrinterNum; ++i) Settings.Printers[i] = PrinterEntry{};
    Settings.PrinterNum = static_cast<uint16_t>(kept);
}

void CPrintApp::ReportWhatWasTaken() const {
    Backend& ui = CurrentBackend();
    for (int i = 0; i < Settings.PrinterNum; ++i) {
        const PrinterEntry& p = Settings.Printers[i];
        ui.Note(NoteStream::Out,
                "printer " + std::to_string(i + 1) + ": " + std::string(p.ModelName.view()) +
                    " at " + std::string(p.Port.view()) + ", " +
                    (p.IsNetwork() ? "network" : "local") + ", " + std::to_string(p.PrnCopies) +
                    (p.PrnCopies == 1 ? " copy" : " copies") + (p.OutPut == 1 ? ", output" : ""));
    }
    for (int i = 0; i < Files.Count; ++i)
        ui.Note(NoteStream::Out,
                "file " + std::to_string(i + 1) + ": " + std::string(Files.Files[i].view()));
}

void CPrintApp::WinHelp() {
    std::string help = ProgramPath();
    const size_t dot = help.rfind('.');
    const size_t slash = help.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) help.resize(dot);
    // The help is an HTML page here, which every desktop can show.
    OpenWithDesktopViewer(help + ".html");
}

}  // namespace pdv

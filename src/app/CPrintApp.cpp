#include "app/CPrintApp.h"

#include <cstdio>
#include <cstdlib>

#include "app/CommandLineFiles.h"
#include "app/IniFile.h"
#include "app/MessageTable.h"
#include "app/PrintRunText.h"
#include "app/WayOn.h"
#include "platform/store/IniReader.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Identity.h"
#include "platform/sys/Locale.h"
#include "platform/sys/Process.h"
#include "platform/ui/MessageBox.h"

namespace pdv {
namespace {

// Built-in texts: they serve only when the installation files cannot be read.
constexpr const char* kSetupFailedText =
    "Failed to load the setup file.\nThe application will now close.\nPerform installation again. ";
constexpr const char* kBuiltInTitle = "Prindova";

// Scrambles the saved password when no keyring takes it; an installation may choose its own.
constexpr uint32_t kDefaultPasswordKey = 0x5AC3178E;

CPrintApp* currentApp = nullptr;

// A model file that names no model would otherwise only leave its printers out of the list.
void ShowNamelessModel(std::string_view languageFile, const std::string& modelFile) {
    const MessageTable messages(InstallPath(languageFile));
    std::string title = messages.Text("IDS_APP_TITLE");
    std::string text = messages.Text("IDS_MODEL_NO_NAME", 1024);
    if (title.empty()) title = kBuiltInTitle;
    if (text.empty())
        text = "The model file %s names no printer model (no Machine under [Main]): it is damaged "
               "or not a model file.\r\nThe application will now close.\r\nPerform installation "
               "again.";
    MessageBox(FillText(text, "%s", modelFile), title, MessageBoxButtons::Ok, MessageBoxIcon::Error);
}

uint32_t PasswordKey(IniFile& setup) {
    std::string text;
    setup.GetString(text, 16, "PasswordKey", "Main");
    char* end = nullptr;
    const unsigned long key = std::strtoul(text.c_str(), &end, 16);
    return !text.empty() && *end == 0 ? static_cast<uint32_t>(key) : kDefaultPasswordKey;
}

}  // namespace

CPrintApp* CurrentApp() { return currentApp; }

CPrintApp::CPrintApp() { currentApp = this; }

CPrintApp::~CPrintApp() {
    if (currentApp == this) currentApp = nullptr;
}

bool CPrintApp::InitInstance(const std::vector<std::string>& arguments) {
    bool done = StartUp(arguments);
    // 15 onwards: the way on ends the run.
    if (done && runParts_) done = RunWayOn(*this, *runParts_);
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
    IniFile setup;
    setup.SetFileBesideProgram(kSetupIni);
    std::string language;
    setup.GetString(language, 260, "Language", "Main");
    const MessageTable messages(InstallPath(language));
    const std::string title = messages.Text("IDS_APP_TITLE");
    if (!setup.IsPresent() || language.empty() || !messages.IsPresent() || title.empty()) {
        ShowSetupFailure();
        return;
    }
    MessageBox(messages.Text("IDS_DOUBLE"), title, MessageBoxButtons::Ok, MessageBoxIcon::Error);
}

bool CPrintApp::StartUp(const std::vector<std::string>& arguments) {
    // 1-2: the setup file and its lock name.
    Settings = PrintSettings{};
    IniFile setup;
    setup.SetFileBesideProgram(kSetupIni);
    std::string mutexName;
    if (!setup.IsPresent() || !setup.GetString(mutexName, 256, "MutexName", "Main")) {
        ShowSetupFailure();
        return false;
    }
    // 3: one instance per lock name.
    const InstanceLock::Result lock = lock_.Acquire(mutexName);
    if (lock == InstanceLock::Result::HeldElsewhere) {
        ShowSecondInstanceNotice();
        return false;
    }
    if (lock == InstanceLock::Result::Failed) {
        ShowSetupFailure();
        return false;
    }
    // 4-5: the profile's company and the times.
    std::string company;
    if (!setup.GetString(company, 256, "Company", "Main")) {
        ShowSetupFailure();
        return false;
    }
    const int retry = setup.GetInt("RetryTime", "Main");
    Settings.RetryTime = retry <= 0 || retry > 1000 ? 30 : static_cast<uint32_t>(retry);
    const int autoClose = setup.GetInt("AutoCloseTime", "Main");
    Settings.AutoCloseTime = autoClose > 100000 ? 60 : static_cast<uint32_t>(autoClose < 0 ? 0 : autoClose);

    // 7: the user's settings; a missing language file shows at the next step.
    store_ = std::make_unique<SettingsStore>(PersistentSettings::ProfilePath(company));
    profile_ = std::make_unique<PersistentSettings>(
        *store_, company, countryCode_ >= 0 ? countryCode_ : TelephoneCountryCode(),
        PasswordKey(setup));
    int32_t live = 0;
    profile_->LoadSettings(Settings, live);
    LiveProgressAutoClose = live;

    // 8: the model files.
    std::string namelessModel;
    if (!LoadModelProfiles(Models, Settings.DeptCodeEnabled, Texts, &namelessModel)) {
        if (namelessModel.empty()) ShowSetupFailure();
        else ShowNamelessModel(Settings.LanguageFile.view(), namelessModel);
        return false;
    }
    Settings.Models = &Models;

    // 9: the language file and the caption of every box from here on.
    const MessageTable messages(InstallPath(Settings.LanguageFile.view()));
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
    Settings.FoundPrinters.clear();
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
        for (const ModelProfile& model : Models) known = known || model.MachineName == printer.ModelName;
        if (known) Settings.Printers[kept++] = printer;
    }
    for (int i = kept; i < Settings.PrinterNum; ++i) Settings.Printers[i] = PrinterEntry{};
    Settings.PrinterNum = static_cast<uint16_t>(kept);
}

void CPrintApp::ReportWhatWasTaken() const {
    if (CurrentBackend().Name() != "console") return;
    for (int i = 0; i < Settings.PrinterNum; ++i) {
        const PrinterEntry& p = Settings.Printers[i];
        std::printf("printer %d: %s at %s, %s, %u copies%s\n", i + 1, p.ModelName.c_str(),
                    p.Port.c_str(), p.IsNetwork() ? "network" : "local", p.PrnCopies,
                    p.OutPut == 1 ? ", output" : "");
    }
    for (int i = 0; i < Files.Count; ++i) std::printf("file %d: %s\n", i + 1, Files.Files[i].c_str());
    std::fflush(stdout);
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

#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/FileList.h"
#include "app/ModelProfiles.h"
#include "app/PersistentSettings.h"
#include "app/PrintSettings.h"
#include "app/SetupRecord.h"
#include "delivery/CPrintExeDlg.h"
#include "platform/store/SettingsStore.h"
#include "platform/sys/InstanceLock.h"
#include "ui/SelectionCallouts.h"

namespace pdv {

// The application object: it does the whole run in its start-up routine and then ends.
class CPrintApp {
  public:
    // The start-up routine, with the command line's file names. Returns false in every case: the
    // process ends when it returns.
    bool InitInstance(const std::vector<std::string>& arguments);
    // Opens the help page beside the program (its own name with ".html") in the desktop's viewer.
    void WinHelp();

    // 0 when the run did its work (every file sent, when it printed), 1 otherwise.
    int ExitCode() const { return exitCode_; }

    SetupRecord Setup;  // read once at start; Settings.Setup points here
    PrintSettings Settings;
    FileList Files{};
    std::vector<ModelProfile> Models;
    FileCheckTexts Texts;
    std::string AppTitle;
    int LeftOutPrinters = 0;  // output printers taken out at start for an invalid address
    // The searching and search settings windows the printer selection opens: the program gives
    // the real ones (SearchWindowCallouts), tests stand-ins. Without them no search is made.
    SelectionCallouts Callouts;
    // What a print run's engines reach the printers with: unset, the real printers; tests give
    // stand-ins.
    std::function<EngineServices()> Engines;
    // Read by every progress window, written by the result window's check box.
    std::atomic<int32_t> LiveProgressAutoClose{0};

    // Tests give the country code instead of the user's locale.
    void SetCountryCode(int code) { countryCode_ = code; }
    PersistentSettings* Profile() { return profile_.get(); }
    // Start-up alone, for its tests and benchmark: nothing is shown or sent after it.
    void StopAfterStartUp() { wayOn_ = false; }

  private:
    bool StartUp(const std::vector<std::string>& arguments);
    void ShowSetupFailure();
    void ShowSecondInstanceNotice();
    void ReadIdentity();
    void RemoveUnsupportedPrinters();
    void ReportWhatWasTaken() const;

    InstanceLock lock_;
    std::unique_ptr<SettingsStore> store_;
    std::unique_ptr<PersistentSettings> profile_;
    int countryCode_ = -1;
    bool wayOn_ = true;
    int exitCode_ = 1;
};

}  // namespace pdv

#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/looper/Thread.h"
#include "platform/ui/headless/HeadlessDriver.h"
#include "program/StartUpFixture.h"
#include "support/FakePrinter.h"
#include "support/Watchdog.h"

namespace pdv::test {

// The whole program on a thread of its own, as the program thread, its windows driven by the
// test: the selection window's searches find `found`, its settings window applies `edit`, and
// a print run's engines reach fake printers with a hard disk, one per printer taking part.
class WayOnFixture : public StartUpFixture {
  protected:
    // How the program thread is made: as the process's main thread is with the console and the
    // headless backends (no message loop of its own), or as the desktop's program thread (a
    // thread of the framework, whose loop exists but does not run).
    enum class ProgramThread { Plain, Framework };

    void Start(std::vector<std::string> arguments = {}, ProgramThread kind = ProgramThread::Plain) {
        install.Install();
        app = std::make_unique<CPrintApp>();
        app->SetCountryCode(49);
        app->Callouts.search = [this](const SearchRequest&,
                                      Dialog&) -> std::optional<SearchResult> {
            ++searches;
            return found;
        };
        app->Callouts.settings = [this](SearchSettingsEdit& block, const std::string&, Dialog&) {
            if (!edit) return false;
            block = *edit;
            return true;
        };
        {
            std::lock_guard lock(mutex);
            targets.clear();
            printers.clear();
        }
        app->Engines = [this] { return Engines(); };
        auto run = [this, arguments] {
            app->InitInstance(arguments);
            return 0;
        };
        if (kind == ProgramThread::Plain) {
            program = std::thread(run);
        } else {
            framework = std::make_unique<Thread>(run);
            framework->Start();
        }
        driver = std::make_unique<HeadlessDriver>(*ui);
    }
    void Join() {
        if (program.joinable()) program.join();
        if (framework) WaitFor(*framework);
    }
    void TearDown() override {
        Join();
        framework.reset();
        driver.reset();
        StartUpFixture::TearDown();
    }
    // Search settings as the settings window leaves them after an edit.
    static SearchSettingsEdit EditedSearchSettings() {
        SearchSettingsEdit edited;
        edited.TimeOut = 25;
        edited.UseIpOption = 1;
        edited.Addresses = {AddressRange{{10, 0, 0, 1}, {10, 0, 0, 9}, 1}};
        edited.AddressTotal = 9;
        edited.SearchSettingsChanged = 1;
        return edited;
    }
    // The settings as the next run loads them.
    PrintSettings Reloaded() {
        SettingsStore store(install.ProfileFile());
        SetupRecord setup = ReadSetupRecord(install.folder / "install");
        PersistentSettings profile(store, setup, 49);
        PrintSettings s;
        int32_t live = 0;
        EXPECT_EQ(profile.LoadSettings(s, live), 1);
        return s;
    }

    // What the printers were sent: each printer's job description and the jobs it received, by
    // job index.
    std::map<int32_t, SendTarget> Targets() {
        std::lock_guard lock(mutex);
        return targets;
    }
    std::vector<ReceivedJob> Jobs(int32_t jobIndex) {
        std::lock_guard lock(mutex);
        const auto printer = printers.find(jobIndex);
        return printer == printers.end() ? std::vector<ReceivedJob>{}
                                         : printer->second->State().jobs;
    }

    Watchdog watchdog{std::chrono::seconds(60)};
    SearchResult found;
    std::optional<SearchSettingsEdit> edit;
    int searches = 0;
    std::thread program;
    std::unique_ptr<Thread> framework;
    std::unique_ptr<HeadlessDriver> driver;

  private:
    EngineServices Engines() {
        EngineServices services;
        services.makeLink = [this](const SendTarget& target, Hwnd engine) {
            std::lock_guard lock(mutex);
            targets[target.JobIndex] = target;
            auto& printer = printers[target.JobIndex];
            if (!printer) printer = std::make_shared<FakePrinter>(CapPdfInterpreter | CapHardDisk);
            return printer->Factory()(target, engine);
        };
        services.openPause = std::chrono::milliseconds(10);
        return services;
    }

    std::mutex mutex;
    std::map<int32_t, SendTarget> targets;
    std::map<int32_t, std::shared_ptr<FakePrinter>> printers;
};

}  // namespace pdv::test

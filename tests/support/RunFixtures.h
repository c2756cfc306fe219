#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/PersistentSettings.h"
#include "support/Watchdog.h"
#include "platform/looper/Thread.h"
#include "platform/looper/WindowRegistry.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/headless/HeadlessDriver.h"
#include "support/TempDir.h"

namespace pdv::test {

// The headless backend on a work area and with window frames of the test's choosing.
class ScreenBackend : public HeadlessBackend {
  public:
    Rect WorkArea() const override { return workArea; }
    FrameMetrics Frame() const override { return frame; }
    Rect workArea{0, 0, 1024, 728};
    FrameMetrics frame = HeadlessBackend().Frame();
};

// A window on a thread of its own that keeps every message it is sent: it stands for a send
// engine or a result window.
class MessageSink : public Receiver {
  public:
    struct Received {
        MessageId msg;
        WParam wparam;
        LParam lparam;
    };

    MessageSink() : thread_([this] { return Serve(); }) {
        thread_.Start();
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return hwnd_ != 0; });
    }
    ~MessageSink() override {
        thread_.PostQuit(0);
        pdv::WaitFor(thread_);
    }

    Hwnd hwnd() const { return hwnd_; }
    void HandleMessage(Message& message) override {
        std::lock_guard lock(mutex_);
        received_.push_back({message.msg, message.wparam, message.lparam});
        changed_.notify_all();
    }
    // Waits for the n-th message of that number (counted from 1) and gives it.
    std::optional<Received> WaitFor(MessageId msg, int n = 1,
                                    std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        std::unique_lock lock(mutex_);
        std::optional<Received> found;
        changed_.wait_for(lock, timeout, [&] {
            int seen = 0;
            for (const Received& r : received_) {
                if (r.msg == msg && ++seen == n) found = r;
            }
            return found.has_value();
        });
        return found;
    }
    int Count(MessageId msg) {
        std::lock_guard lock(mutex_);
        int count = 0;
        for (const Received& r : received_) count += r.msg == msg;
        return count;
    }

  private:
    int Serve() {
        WindowHandle handle(*this);
        {
            std::lock_guard lock(mutex_);
            hwnd_ = handle.get();
        }
        changed_.notify_all();
        return Looper::Current()->Run();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Received> received_;
    Hwnd hwnd_ = 0;
    Thread thread_;
};

// Headless windows of a print run with the shipped language file and a profile of their own.
class RunWindowsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto backend = std::make_unique<ScreenBackend>();
        ui = backend.get();
        previous = InstallBackend(std::move(backend));
        driver = std::make_unique<HeadlessDriver>(*ui);
        store = std::make_unique<SettingsStore>(dir / "PDV.conf");
        profile = std::make_unique<PersistentSettings>(*store, ProfileSetup(), 49);
    }
    void TearDown() override {
        driver.reset();
        InstallBackend(std::move(previous));
    }
    static SetupRecord ProfileSetup() {
        SetupRecord setup;
        setup.Company = "Prindova";
        setup.PasswordKey = 0x01020304;
        return setup;
    }
    // A profile read afresh from the file, as the next run would see it.
    int32_t Saved(std::string_view section, std::string_view name, int32_t fallback = -1) {
        SettingsStore reread(dir / "PDV.conf");
        PersistentSettings again(reread, ProfileSetup(), 49);
        return again.ReadWindowValue(section, name, fallback);
    }

    const std::string languageFile = std::string(PDV_SOURCE_DIR) + "/dist/English.ini";
    Watchdog watchdog{std::chrono::seconds(40)};
    TempDir dir;
    ScreenBackend* ui = nullptr;
    std::unique_ptr<Backend> previous;
    std::unique_ptr<HeadlessDriver> driver;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<PersistentSettings> profile;
    std::atomic<int32_t> live{0};
};

}  // namespace pdv::test

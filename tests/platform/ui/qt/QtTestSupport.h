#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>

#include "support/Watchdog.h"
#include "platform/looper/Thread.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/qt/GuiThread.h"
#include "platform/ui/qt/QtBackend.h"
#include "platform/ui/qt/QtWindow.h"

namespace pdv::test {

// Qt runs on the test program's main thread, offscreen, with the desktop backend installed
// for every test; a test that needs another backend swaps it and puts this one back.
class QtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        // Offscreen unless the run names a platform (a screenshot under Xvfb, say).
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app_ = std::make_unique<QApplication>(argc_, argv_);
        QApplication::setQuitOnLastWindowClosed(false);
        auto backend = std::make_unique<QtBackend>();
        backend_ = backend.get();
        InstallBackend(std::move(backend));
    }
    void TearDown() override {
        InstallBackend(nullptr);
        app_.reset();
    }
    static QtBackend& Backend() { return *backend_; }

  private:
    int argc_ = 1;
    char name_[8] = "test_qt";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
    static inline QtBackend* backend_ = nullptr;
};

// Runs Qt's events on this (Qt's) thread until `done` answers true; false after `limit`.
// Program threads wait for Qt's thread, so the tests never block it otherwise.
inline bool PumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Runs Qt's events until the thread has ended.
inline bool PumpUntilEnded(const Thread& thread) {
    return PumpUntil([&thread] {
        return WaitFor(thread, std::chrono::milliseconds(0)) == WaitResult::Signalled;
    });
}

// Waits until the window's thread has handled everything posted to it so far and Qt has
// drawn what that changed.
inline bool SyncWindow(Hwnd hwnd) {
    auto drawn = std::make_shared<std::atomic<bool>>(false);
    if (!PostWindowTask(hwnd, [drawn](Dialog&) { gui::Post([drawn] { *drawn = true; }); }))
        return false;
    return PumpUntil([&drawn] { return drawn->load(); });
}

// The visible Qt window of a template, once its dialog has shown it.
inline QtWindow* WaitForQtWindow(std::string_view templateName) {
    QtWindow* found = nullptr;
    PumpUntil([&] { return (found = QtEnvironment::Backend().FindWindow(templateName)) != nullptr; });
    return found;
}

}  // namespace pdv::test

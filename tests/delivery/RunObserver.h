#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "delivery/ResultRecord.h"
#include "delivery/SendMessages.h"
#include "platform/looper/Thread.h"
#include "platform/ui/Geometry.h"

namespace pdv::test {

// A message a progress window received from its engine.
struct ProgressEvent {
    MessageId msg = 0;
    WParam wparam = 0;
    LParam lparam = 0;
    std::string path;  // WM_PROGRESS_FILE only
};

// Where the stand-in progress window says it is.
inline constexpr Rect kProgressPlace{100, 200, 500, 400};

struct RunLog {
    std::vector<ResultRecord> results;
    std::vector<ProgressEvent> progress;
    Hwnd engine = 0;
    Hwnd progressWindow = 0;  // the last one started
    int progressWindowsStarted = 0;
    int progressWindowsEnded = 0;
    int syncs = 0;
};

// Stands in for the result window and the progress windows of a run: records what the engine
// tells them, as their real counterparts would receive it.
class RunObserver {
  public:
    RunObserver();
    ~RunObserver();

    Hwnd ResultWindow() const { return resultWindow_; }
    ProgressLauncher Launcher();
    RunLog Log() const;
    bool WaitFor(const std::function<bool(const RunLog&)>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // Returns once the result window has handled everything posted to it before.
    bool SyncResults();
    // Presses Cancel in the progress window: the engine hears of it as from the real one.
    void PressCancel() const;

  private:
    void Record(const std::function<void(RunLog&)>& change);

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    RunLog log_;
    Hwnd resultWindow_ = 0;
    std::unique_ptr<Thread> resultThread_;
};

}  // namespace pdv::test

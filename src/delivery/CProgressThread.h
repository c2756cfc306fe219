#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "delivery/SendMessages.h"
#include "platform/looper/Thread.h"

namespace pdv {

// The thread of one printer's progress window: it runs the window modally and ends with it,
// then quits `companion`, the thread its send engine holds and waits for.
class CProgressThread : public Thread {
  public:
    CProgressThread(const ProgressStart& start, std::string languageFile,
                    std::atomic<int32_t>& liveAutoClose, LooperRef companion);
    ~CProgressThread() override;

  private:
    int Work();

    ProgressStart start_;
    std::string languageFile_;
    std::atomic<int32_t>& liveAutoClose_;
    LooperRef companion_;
};

// The progress windows of one print run. A window that stays open after its printer is done
// must outlive that printer's send thread, so the windows belong here and each engine gets a
// companion thread that ends with its window (or at once when the engine drops it).
class ProgressWindows {
  public:
    ProgressWindows(std::string languageFile, std::atomic<int32_t>& liveAutoClose)
        : languageFile_(std::move(languageFile)), liveAutoClose_(liveAutoClose) {}
    ~ProgressWindows() { WaitAll(); }
    ProgressWindows(const ProgressWindows&) = delete;
    ProgressWindows& operator=(const ProgressWindows&) = delete;

    // The launcher the send engines get; it must not outlive this object.
    ProgressLauncher Launcher();
    // Waits until every window has been closed.
    void WaitAll();

  private:
    std::unique_ptr<Thread> Launch(const ProgressStart& start);

    std::string languageFile_;
    std::atomic<int32_t>& liveAutoClose_;
    std::mutex mutex_;  // engines launch from their own threads
    std::vector<std::unique_ptr<CProgressThread>> windows_;
};

}  // namespace pdv

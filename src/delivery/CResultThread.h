#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/looper/Thread.h"

namespace pdv {

class PersistentSettings;

// The result window's thread as the print run sees it; a run's tests put one in whose window
// cannot be made.
class ResultWindowThread : public Thread {
  public:
    using Thread::Thread;
    // The window's handle once it exists, else 0; any thread may ask.
    virtual Hwnd Window() const = 0;
    // Outcomes the window received and how many of them say "sent" or "cancelled"; read once it
    // has ended.
    virtual int Reported() const = 0;
    virtual int Sent() const = 0;
    virtual int Cancelled() const = 0;
};

// The thread of the result window: it runs the window modally and ends with it.
class CResultThread : public ResultWindowThread {
  public:
    CResultThread(int32_t autoClose, std::string languageFile, std::atomic<int32_t>& liveAutoClose,
                  PersistentSettings* profile);
    ~CResultThread() override;

    Hwnd Window() const override { return window_.load(); }
    int Reported() const override { return reported_.load(); }
    int Sent() const override { return sent_.load(); }
    int Cancelled() const override { return cancelled_.load(); }

  private:
    int Work();

    int32_t autoClose_;
    std::string languageFile_;
    std::atomic<int32_t>& liveAutoClose_;
    PersistentSettings* profile_;
    std::atomic<Hwnd> window_{0};
    std::atomic<int> reported_{0};
    std::atomic<int> sent_{0};
    std::atomic<int> cancelled_{0};
};

}  // namespace pdv

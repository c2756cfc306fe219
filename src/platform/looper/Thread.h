#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/looper/Event.h"
#include "platform/looper/Looper.h"

namespace pdv {

// A thread with its own looper, in the manner of the framework's thread classes.
//
// User-interface thread: derive, override InitInstance (set up; false ends the thread without
// its loop), ExitInstance (clean up; its result is the exit code, by default the WM_QUIT code)
// and HandleThreadMessage. Worker thread: construct with a function; it runs on the thread's
// looper (so it may run modal loops) and its result is the exit code.
//
// End a derived thread (PostQuit, then WaitFor) before destroying it: its overrides must not run
// while it is being destroyed. The destructor posts WM_QUIT and joins only as a last resort.
class Thread {
  public:
    Thread() = default;
    explicit Thread(std::function<int()> work) : work_(std::move(work)) {}
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the thread and returns once its looper exists, so posts made right after reach it.
    // False when already started or when no thread could be made.
    bool Start();

    bool PostThreadMessage(MessageId msg, WParam wparam = 0, LParam lparam = 0,
                           PayloadPtr payload = nullptr) const;
    bool PostQuit(int code) const { return loop_.PostQuit(code); }
    LooperRef Loop() const { return loop_; }

    // The exit code once the thread has ended.
    std::optional<int> ExitCode() const;

  protected:
    virtual bool InitInstance() { return true; }
    virtual int ExitInstance() { return quitCode_; }
    virtual void HandleThreadMessage(Message& message) { (void)message; }

  private:
    friend WaitResult WaitFor(const Thread& thread, std::chrono::milliseconds timeout);
    void Main(Event& ready);

    std::function<int()> work_;
    LooperRef loop_;
    std::thread thread_;
    int quitCode_ = 0;  // touched only by the thread itself

    mutable std::mutex mutex_;  // guards the two fields below
    mutable std::condition_variable ended_;
    bool started_ = false;
    std::optional<int> exitCode_;
};

// Waits until the thread has ended. A thread never started counts as ended.
WaitResult WaitFor(const Thread& thread, std::chrono::milliseconds timeout = kWaitForever);

}  // namespace pdv

#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace pdv {

enum class WaitResult { Signalled, TimedOut };

inline constexpr std::chrono::milliseconds kWaitForever = std::chrono::milliseconds::max();

// An auto-reset event: Set lets exactly one wait through (a waiting one, or the next one to
// come) and the event is unset again.
class Event {
  public:
    void Set();
    void Reset();
    WaitResult Wait(std::chrono::milliseconds timeout = kWaitForever);

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool signalled_ = false;
};

}  // namespace pdv

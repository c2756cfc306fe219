#include "platform/looper/Event.h"

#include "platform/looper/TimedWait.h"

namespace pdv {

void Event::Set() {
    // Notified under the lock: a waiter that sees the flag may destroy the event at once.
    std::lock_guard lock(mutex_);
    signalled_ = true;
    changed_.notify_one();
}

void Event::Reset() {
    std::lock_guard lock(mutex_);
    signalled_ = false;
}

WaitResult Event::Wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    const WaitResult result = TimedWait(changed_, lock, timeout, [this] { return signalled_; });
    if (result == WaitResult::Signalled) signalled_ = false;  // auto-reset: this wait took it
    return result;
}

}  // namespace pdv

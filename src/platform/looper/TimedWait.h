#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/looper/Event.h"

namespace pdv {

// Waits on `changed` until `done()` holds or the time-out passes. kWaitForever waits without
// limit; a time-out too large for the clock counts as forever, a negative one as zero.
template <class Predicate>
WaitResult TimedWait(std::condition_variable& changed, std::unique_lock<std::mutex>& lock,
                     std::chrono::milliseconds timeout, Predicate done) {
    using Clock = std::chrono::steady_clock;
    const auto now = Clock::now();
    const auto room =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::time_point::max() - now);
    if (timeout >= room) {
        changed.wait(lock, done);
        return WaitResult::Signalled;
    }
    const auto deadline = now + std::max(timeout, std::chrono::milliseconds::zero());
    return changed.wait_until(lock, deadline, done) ? WaitResult::Signalled : WaitResult::TimedOut;
}

}  // namespace pdv

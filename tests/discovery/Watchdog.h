/*
 * Ends the program with status 97 when an object outlives its limit. A thread waits on done_ for
 * that long and, unless the destructor has set stopped_ and signalled, it prints what hung and
 * calls std::_Exit.
 */
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace pdv::test {

// Ends the whole test program when a test that waits on the network hangs, instead of holding CI.
class Watchdog {
  public:
    explicit Watchdog(std::chrono::seconds limit, const char* what = "test")
        : thread_([this, limit, what] {
              std::unique_lock lock(mutex_);
              if (!done_.wait_for(lock, limit, [this] { return stopped_; })) {
                  std::fprintf(stderr, "watchdog: %s hung for %llds\n", what,
                               static_cast<long long>(limit.count()));
                  std::_Exit(97);
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        done_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

  private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool stopped_ = false;
    // Declared last, so mutex_, done_ and stopped_ exist before the thread starts using them.
    std::thread thread_;
};

}  // namespace pdv::test

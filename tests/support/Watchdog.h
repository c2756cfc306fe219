#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace pdv::test {

// Ends the whole test program when a test hangs, so that CI fails at once instead of waiting
// out its time limit. Armed for the life of the object.
class Watchdog {
  public:
    // The exit status of a test program ended by its watchdog.
    static constexpr int kHungExit = 97;

    explicit Watchdog(std::chrono::seconds limit = std::chrono::seconds(20),
                      const char* what = "the test")
        : thread_([this, limit, what] {
              std::unique_lock lock(mutex_);
              if (!done_.wait_for(lock, limit, [this] { return stopped_; })) {
                  std::fprintf(stderr, "watchdog: %s hung for %llds\n", what,
                               static_cast<long long>(limit.count()));
                  std::_Exit(kHungExit);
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
    std::thread thread_;
};

}  // namespace pdv::test

#pragma once

#include <sys/epoll.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>

namespace pdv::sim {

// One epoll loop for the whole simulator: every printer's sockets and timers live here, so a
// few hundred printers cost descriptors, not threads.
class EventLoop {
  public:
    using Handler = std::function<void(uint32_t events)>;
    using Clock = std::chrono::steady_clock;
    using TimerId = uint64_t;

    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    bool Valid() const { return epoll_ >= 0; }

    bool Add(int fd, uint32_t events, Handler handler);
    bool Modify(int fd, uint32_t events);
    // Safe from inside the fd's own handler: the handler object lives until it returns.
    void Remove(int fd);

    TimerId AddTimer(std::chrono::milliseconds delay, std::function<void()> action);
    void CancelTimer(TimerId id);

    // Runs until Stop(); a handler may call Stop.
    void Run();
    void Stop() { running_ = false; }

  private:
    int NextTimeoutMs() const;
    void RunDueTimers();

    int epoll_ = -1;
    bool running_ = false;
    std::unordered_map<int, std::shared_ptr<Handler>> handlers_;
    // Ordered by due time, then by id so timers of the same moment run in creation order.
    std::map<std::pair<Clock::time_point, TimerId>, std::function<void()>> timers_;
    std::unordered_map<TimerId, Clock::time_point> timerDue_;
    TimerId nextTimer_ = 1;
};

}  // namespace pdv::sim

/*
 * Wraps one epoll instance and a timer queue. Run waits with a timeout taken from the earliest
 * timer, dispatches each ready descriptor to the handler registered by Add, then runs due timers.
 * timers_ orders actions by due time and id, and timerDue_ maps an id back to its due time so that
 * CancelTimer can find the entry.
 */
#include "EventLoop.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace pdv::sim {

EventLoop::EventLoop() : epoll_(epoll_create1(EPOLL_CLOEXEC)) {}

EventLoop::~EventLoop() {
    if (epoll_ >= 0) close(epoll_);
}

bool EventLoop::Add(int fd, uint32_t events, Handler handler) {
    epoll_event ev{};
    ev.events = events;
    ev.data.fd = fd;
    if (epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev) != 0) return false;
    // The handler is held in a shared_ptr so that Run can keep a copy alive while the handler
    // removes itself.
    handlers_[fd] = std::make_shared<Handler>(std::move(handler));
    return true;
}

bool EventLoop::Modify(int fd, uint32_t events) {
    epoll_event ev{};
    ev.events = events;
    ev.data.fd = fd;
    return epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &ev) == 0;
}

void EventLoop::Remove(int fd) {
    // A failing epoll_ctl is ignored, and the handler is erased either way.
    epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    handlers_.erase(fd);
}

EventLoop::TimerId EventLoop::AddTimer(std::chrono::milliseconds delay,
                                       std::function<void()> action) {
    const TimerId id = nextTimer_++;
    const auto due = Clock::now() + delay;
    timers_.emplace(std::make_pair(due, id), std::move(action));
    timerDue_[id] = due;
    return id;
}

void EventLoop::CancelTimer(TimerId id) {
    auto it = timerDue_.find(id);
    // Cancelling an unknown id, or the id of a timer that already ran, does nothing.
    if (it == timerDue_.end()) return;
    timers_.erase({it->second, id});
    timerDue_.erase(it);
}

int EventLoop::NextTimeoutMs() const {
    if (timers_.empty()) return -1;
    const auto wait = timers_.begin()->first.first - Clock::now();
    if (wait <= Clock::duration::zero()) return 0;
    // Round up so a timer never fires a moment early and spins the loop.
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count());
}

void EventLoop::RunDueTimers() {
    const auto now = Clock::now();
    while (!timers_.empty() && timers_.begin()->first.first <= now) {
        // Each timer is taken out before its action runs, so the action may add or cancel timers,
        // itself included, without disturbing this loop.
        auto node = timers_.extract(timers_.begin());
        timerDue_.erase(node.key().second);
        node.mapped()();
    }
}

void EventLoop::Run() {
    running_ = true;
    std::vector<epoll_event> events(256);
    while (running_) {
        const int n =
            epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), NextTimeoutMs());
        // EINTR only leads to a recomputed timeout, while any other error ends Run.
        if (n < 0 && errno != EINTR) break;
        // running_ is checked before each event, so Stop from a handler takes effect at once.
        for (int i = 0; i < n && running_; ++i) {
            auto it = handlers_.find(events[i].data.fd);
            if (it == handlers_.end()) continue;
            auto handler = it->second;  // keeps it alive if it removes itself
            (*handler)(events[i].events);
        }
        if (running_) RunDueTimers();
    }
}

}  // namespace pdv::sim

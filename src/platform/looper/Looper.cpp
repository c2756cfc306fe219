#include "platform/looper/Looper.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/looper/MessageQueue.h"
#include "platform/looper/WindowRegistry.h"

namespace pdv {

using Clock = std::chrono::steady_clock;

struct Looper::Timer {
    Hwnd hwnd = 0;
    TimerId id = 0;
    Clock::duration interval{};
    Clock::time_point due{};
    std::uint64_t serial = 0;  // changes when the timer is set again, so old ticks are dropped
    bool pending = false;      // a tick is queued and not yet dispatched
};

struct Looper::FdWatch {
    WatchId id = 0;
    int fd = -1;
    IoEvents interest = io::kNone;
    // Shared so that a callback may unwatch itself while it runs.
    std::shared_ptr<std::function<void(IoEvents)>> callback;
};

namespace {

thread_local Looper* tCurrent = nullptr;

// The window system's own bounds: a shorter period would spin the loop, a longer one would
// overflow the clock.
constexpr std::chrono::milliseconds kMinimumTimerInterval{10};
constexpr std::chrono::milliseconds kMaximumTimerInterval{0x7FFFFFFF};

short PollMask(IoEvents interest) {
    short mask = 0;
    if (interest & io::kReadable) mask |= POLLIN;
    if (interest & io::kWritable) mask |= POLLOUT;
    return mask;
}

IoEvents EventsOf(short revents) {
    IoEvents events = io::kNone;
    if (revents & POLLIN) events |= io::kReadable;
    if (revents & POLLOUT) events |= io::kWritable;
    if (revents & (POLLERR | POLLNVAL)) events |= io::kError;
    if (revents & POLLHUP) events |= io::kHangup;
    return events;
}

}  // namespace

Looper::Looper() : queue_(std::make_shared<MessageQueue>()) {
    if (tCurrent) {
        std::fputs("a thread may have only one message loop\n", stderr);
        std::abort();
    }
    tCurrent = this;
}

Looper::~Looper() {
    WindowRegistry::UnregisterAllOf(*this);
    queue_->Close();
    if (tCurrent == this) tCurrent = nullptr;
}

Looper* Looper::Current() {
    return tCurrent;
}

bool Looper::Post(Hwnd hwnd, MessageId msg, WParam wparam, LParam lparam, PayloadPtr payload) {
    auto queue = WindowRegistry::QueueOf(hwnd);
    if (!queue) return false;
    return queue->Push(Message{hwnd, msg, wparam, lparam, std::move(payload)});
}

bool Looper::PostThread(MessageId msg, WParam wparam, LParam lparam, PayloadPtr payload) {
    return queue_->Push(Message{0, msg, wparam, lparam, std::move(payload)});
}

LooperRef Looper::Ref() const {
    return LooperRef(queue_);
}

void Looper::SetThreadHandler(std::function<void(Message&)> handler) {
    threadHandler_ = std::move(handler);
}

bool Looper::SetTimer(Hwnd hwnd, TimerId id, std::chrono::milliseconds interval) {
    if (!WindowRegistry::ReceiverOf(hwnd, *this)) return false;
    const Clock::duration period =
        std::clamp(interval, kMinimumTimerInterval, kMaximumTimerInterval);
    auto found = std::find_if(timers_.begin(), timers_.end(),
                              [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    Timer& timer = found != timers_.end() ? *found : timers_.emplace_back();
    timer = Timer{hwnd, id, period, Clock::now() + period, ++serial_, false};
    return true;
}

bool Looper::KillTimer(Hwnd hwnd, TimerId id) {
    return std::erase_if(timers_, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; }) > 0;
}

void Looper::DropTimersOf(Hwnd hwnd) {
    std::erase_if(timers_, [&](const Timer& t) { return t.hwnd == hwnd; });
}

WatchId Looper::Watch(int fd, IoEvents interest, std::function<void(IoEvents)> callback) {
    if (fd < 0 || !callback) return 0;
    const WatchId id = nextWatch_++;
    watches_.push_back(FdWatch{
        id, fd, interest, std::make_shared<std::function<void(IoEvents)>>(std::move(callback))});
    return id;
}

bool Looper::SetWatchInterest(WatchId watch, IoEvents interest) {
    for (auto& w : watches_) {
        if (w.id == watch) {
            w.interest = interest;
            return true;
        }
    }
    return false;
}

bool Looper::Unwatch(WatchId watch) {
    return std::erase_if(watches_, [&](const FdWatch& w) { return w.id == watch; }) > 0;
}

int Looper::Run() {
    return RunUntil({}).value_or(0);
}

std::optional<int> Looper::RunUntil(const std::function<bool()>& done) {
    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(++d) {}
        ~DepthGuard() { --depth; }
    };
    std::optional<int> quit;
    {
        DepthGuard guard(depth_);
        while (!(done && done())) {
            quit = Step();
            if (quit) break;
        }
    }
    // The loop outside must end too: a quit closes a modal window and then its thread.
    if (quit && depth_ > 0) PostQuit(*quit);
    return quit;
}

std::optional<int> Looper::Step() {
    if (next_ == ready_.size()) {
        ready_.clear();
        next_ = 0;
        Collect();
        if (ready_.empty()) return std::nullopt;
    }
    // Moved out first: a nested loop run by the handler goes on with the same round.
    Envelope envelope = std::move(ready_[next_++]);
    const Message& m = envelope.message;
    if (envelope.kind == Envelope::Kind::Posted && m.hwnd == 0 && m.msg == WM_QUIT) {
        return static_cast<int>(m.wparam);
    }
    Dispatch(envelope);
    return std::nullopt;
}

void Looper::Collect() {
    std::optional<Clock::duration> timeout;  // none: until something happens
    if (queue_->HasMessages()) {
        timeout = Clock::duration::zero();
    } else {
        for (const Timer& t : timers_) {
            if (t.pending) continue;
            const auto wait = std::max(t.due - Clock::now(), Clock::duration::zero());
            if (!timeout || wait < *timeout) timeout = wait;
        }
    }
    Poll(timeout);
}

void Looper::Poll(std::optional<Clock::duration> timeout) {
    // Scratch space kept per thread; polling runs no outside code, so no nested use.
    thread_local std::vector<pollfd> fds;
    thread_local std::vector<WatchId> ids;
    fds.clear();
    ids.clear();
    fds.push_back(pollfd{queue_->WakeFd(), POLLIN, 0});
    for (const auto& w : watches_) {
        // A paused watch is left out: poll would report its hang-up over and over.
        if (w.interest == io::kNone) continue;
        fds.push_back(pollfd{w.fd, PollMask(w.interest), 0});
        ids.push_back(w.id);
    }
    timespec wait{};
    if (timeout) {
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(*timeout).count();
        wait.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
        wait.tv_nsec = static_cast<long>(ns % 1'000'000'000);
    }
    const int ready = ::ppoll(fds.data(), fds.size(), timeout ? &wait : nullptr, nullptr);
    if (ready > 0 && (fds[0].revents & POLLIN)) queue_->ClearWake();

    // Cleared before taking the batch: a post made after this point wakes the next poll.
    queue_->TakeAll(ready_);
    for (std::size_t i = 1; ready > 0 && i < fds.size(); ++i) {
        if (!fds[i].revents) continue;
        if (fds[i].revents & POLLNVAL) SetWatchInterest(ids[i - 1], io::kNone);  // closed fd
        Envelope event;
        event.kind = Envelope::Kind::Io;
        event.watch = ids[i - 1];
        event.events = EventsOf(fds[i].revents);
        ready_.push_back(std::move(event));
    }
    QueueDueTimers(Clock::now());
}

void Looper::QueueDueTimers(Clock::time_point now) {
    std::vector<Timer*> due;
    for (Timer& t : timers_) {
        if (!t.pending && t.due <= now) due.push_back(&t);
    }
    // The one due first ticks first.
    std::stable_sort(due.begin(), due.end(),
                     [](const Timer* a, const Timer* b) { return a->due < b->due; });
    for (Timer* t : due) {
        Envelope tick;
        tick.message = Message{t->hwnd, WM_TIMER, t->id, 0, nullptr};
        tick.kind = Envelope::Kind::TimerTick;
        tick.serial = t->serial;
        ready_.push_back(std::move(tick));
        t->pending = true;
        // A late loop gets one tick, not a burst of the missed ones.
        t->due += t->interval;
        if (t->due <= now) t->due = now + t->interval;
    }
}

void Looper::Dispatch(Envelope& envelope) {
    switch (envelope.kind) {
        case Envelope::Kind::TimerTick:
            DispatchTimer(envelope);
            return;
        case Envelope::Kind::Io:
            DispatchIo(envelope);
            return;
        case Envelope::Kind::Posted:
            break;
    }
    Message& message = envelope.message;
    if (message.hwnd == 0) {
        if (threadHandler_) threadHandler_(message);
        return;
    }
    // A window destroyed after the post: the message is dropped and its payload freed.
    if (Receiver* receiver = WindowRegistry::ReceiverOf(message.hwnd, *this)) {
        receiver->HandleMessage(message);
    }
}

void Looper::DispatchTimer(Envelope& envelope) {
    const Message& m = envelope.message;
    auto found = std::find_if(timers_.begin(), timers_.end(),
                              [&](const Timer& t) { return t.hwnd == m.hwnd && t.id == m.wparam; });
    // Killed or set again since the tick was queued.
    if (found == timers_.end() || found->serial != envelope.serial) return;
    found->pending = false;
    Receiver* receiver = WindowRegistry::ReceiverOf(m.hwnd, *this);
    if (!receiver) {
        // The window was unregistered from another thread.
        DropTimersOf(m.hwnd);
        return;
    }
    receiver->HandleMessage(envelope.message);
}

void Looper::DispatchIo(const Envelope& envelope) {
    auto found = std::find_if(watches_.begin(), watches_.end(),
                              [&](const FdWatch& w) { return w.id == envelope.watch; });
    if (found == watches_.end()) return;
    // An earlier callback of this round may have changed what the watch asks for.
    const IoEvents events = envelope.events & (found->interest | io::kError | io::kHangup);
    if (events == io::kNone) return;
    auto callback = found->callback;
    (*callback)(events);
}

}  // namespace pdv

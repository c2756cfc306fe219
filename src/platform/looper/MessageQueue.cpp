#include "platform/looper/MessageQueue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace pdv {

namespace {

int MakeWakeFd() {
    const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd < 0) {
        // Without it no loop can wait; nothing sensible is left to do.
        std::perror("eventfd");
        std::abort();
    }
    return fd;
}

}  // namespace

MessageQueue::MessageQueue() : owner_(std::this_thread::get_id()), wakeFd_(MakeWakeFd()) {}

MessageQueue::~MessageQueue() {
    ::close(wakeFd_);
}

bool MessageQueue::Push(Message&& message) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        if (closed_) return false;
        // The owner checks the queue before it waits, so only another thread needs to wake it,
        // and only once per batch: a non-empty queue has had its wake-up already.
        wake = incoming_.empty() && std::this_thread::get_id() != owner_;
        incoming_.push_back(Envelope{.message = std::move(message)});
    }
    if (wake) {
        const std::uint64_t one = 1;
        // Can only fail when the counter is full, and then the loop is awake anyway.
        [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
    }
    return true;
}

void MessageQueue::TakeAll(std::vector<Envelope>& into) {
    std::lock_guard lock(mutex_);
    if (into.empty()) {
        into.swap(incoming_);  // the two buffers take turns, so steady traffic allocates nothing
    } else {
        for (auto& envelope : incoming_) into.push_back(std::move(envelope));
        incoming_.clear();
    }
}

bool MessageQueue::HasMessages() const {
    std::lock_guard lock(mutex_);
    return !incoming_.empty();
}

bool MessageQueue::Closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

void MessageQueue::Close() {
    std::vector<Envelope> dropped;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        dropped.swap(incoming_);
    }
    // The payloads are freed here, outside the lock: a destructor may well post again.
}

void MessageQueue::ClearWake() const {
    std::uint64_t count = 0;
    [[maybe_unused]] const auto got = ::read(wakeFd_, &count, sizeof count);
}

}  // namespace pdv

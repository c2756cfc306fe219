#pragma once

#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/looper/Looper.h"
#include "platform/looper/Message.h"

namespace pdv {

// One entry of a loop's round: a posted message, a timer tick or a descriptor event.
struct Envelope {
    enum class Kind : std::uint8_t { Posted, TimerTick, Io };
    Message message;
    Kind kind = Kind::Posted;
    std::uint64_t serial = 0;  // the tick's timer, or the poll round that saw the event
    WatchId watch = 0;
    IoEvents events = io::kNone;
};

// The part of a looper that other threads touch: the posted messages and the wake-up
// descriptor. Shared with the window registry and looper references, so it outlives its
// looper; once closed it refuses posts.
class MessageQueue {
  public:
    MessageQueue();  // owned by the calling thread
    ~MessageQueue();
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // False when closed; the message (and its payload) is then freed on return.
    bool Push(Message&& message);
    // Appends every queued message to `into`.
    void TakeAll(std::vector<Envelope>& into);
    bool HasMessages() const;
    bool Closed() const;
    // Refuses later posts and frees what is queued.
    void Close();

    int WakeFd() const { return wakeFd_; }
    void ClearWake() const;

  private:
    mutable std::mutex mutex_;  // guards only the two fields below
    std::vector<Envelope> incoming_;
    bool closed_ = false;

    const std::thread::id owner_;
    const int wakeFd_;
};

}  // namespace pdv

#pragma once

#include <memory>

#include "platform/looper/Message.h"

namespace pdv {

class MessageQueue;

// A handle on a thread's looper that may be kept and used from any thread, also after the
// looper has ended: posting then fails and frees the payload.
class LooperRef {
  public:
    LooperRef() = default;

    bool PostThread(MessageId msg, WParam wparam = 0, LParam lparam = 0,
                    PayloadPtr payload = nullptr) const;
    bool PostQuit(int code) const { return PostThread(WM_QUIT, static_cast<WParam>(code)); }
    // True while the looper lives; a false answer is final.
    bool Alive() const;

  private:
    friend class Looper;
    explicit LooperRef(std::shared_ptr<MessageQueue> queue) : queue_(std::move(queue)) {}
    std::shared_ptr<MessageQueue> queue_;
};

}  // namespace pdv

/*
 * Posts thread messages (hwnd 0) into the shared queue; a default reference has no queue, fails
 * every post and is never alive.
 */
#include "platform/looper/LooperRef.h"

#include "platform/looper/MessageQueue.h"

namespace pdv {

bool LooperRef::PostThread(MessageId msg, WParam wparam, LParam lparam, PayloadPtr payload) const {
    if (!queue_) return false;
    return queue_->Push(Message{0, msg, wparam, lparam, std::move(payload)});
}

bool LooperRef::Alive() const {
    return queue_ && !queue_->Closed();
}

}  // namespace pdv

#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/looper/Looper.h"
#include "platform/ui/Backend.h"

namespace pdv {

inline ModalId NextModalId() {
    static std::atomic<ModalId> last{0};
    return ++last;
}

// Opens something modal through `open(id, reply)` and runs the calling thread's loop (one made
// for the wait when the thread has none) until the reply comes. Nothing when WM_QUIT ended the
// wait: the backend is then told to close it, and the quit goes on to the loop outside.
template <class Answer, class Open>
std::optional<Answer> RunModal(Open open) {
    std::optional<Looper> local;
    if (!Looper::Current()) local.emplace();
    Looper& loop = *Looper::Current();
    struct State {
        std::mutex mutex;
        std::optional<Answer> answer;
    };
    auto state = std::make_shared<State>();
    const ModalId id = NextModalId();
    const LooperRef wake = loop.Ref();
    open(id, std::function<void(Answer)>([state, wake](Answer answer) {
             {
                 std::lock_guard lock(state->mutex);
                 state->answer = std::move(answer);
             }
             wake.PostThread(WM_NULL);  // only wakes the loop
         }));
    const auto answered = [&state] {
        std::lock_guard lock(state->mutex);
        return state->answer.has_value();
    };
    if (loop.RunUntil(answered)) {
        CurrentBackend().CloseModal(id);
        return std::nullopt;
    }
    std::lock_guard lock(state->mutex);
    return std::move(state->answer);
}

}  // namespace pdv

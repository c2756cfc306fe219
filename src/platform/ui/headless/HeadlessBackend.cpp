#include "platform/ui/headless/HeadlessBackend.h"

#include <utility>

namespace pdv {

DialogResult HeadlessBackend::ShowMessageBox(const MessageBoxRequest& request) {
    std::lock_guard lock(mutex_);
    boxes_.push_back(request);
    if (script_.empty()) return DefaultAnswer(request);
    const DialogResult answer = script_.front();
    script_.pop_front();
    return answer;
}

void HeadlessBackend::ScriptAnswers(std::initializer_list<DialogResult> answers) {
    std::lock_guard lock(mutex_);
    script_.insert(script_.end(), answers);
}

std::vector<MessageBoxRequest> HeadlessBackend::Boxes() const {
    std::lock_guard lock(mutex_);
    return boxes_;
}

std::vector<MessageBoxRequest> HeadlessBackend::TakeBoxes() {
    std::lock_guard lock(mutex_);
    return std::exchange(boxes_, {});
}

}  // namespace pdv

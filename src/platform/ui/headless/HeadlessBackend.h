#pragma once

#include <deque>
#include <mutex>
#include <vector>

#include "platform/ui/Backend.h"

namespace pdv {

// Nothing is drawn. Every box is recorded for tests to read, and answered from a script of
// answers (in order); when the script is used up a box takes its default answer.
class HeadlessBackend : public Backend {
public:
    std::string_view Name() const override { return "headless"; }
    DialogResult ShowMessageBox(const MessageBoxRequest& request) override;

    void ScriptAnswers(std::initializer_list<DialogResult> answers);
    std::vector<MessageBoxRequest> Boxes() const;
    // The boxes shown so far, forgotten here.
    std::vector<MessageBoxRequest> TakeBoxes();

private:
    mutable std::mutex mutex_;
    std::deque<DialogResult> script_;
    std::vector<MessageBoxRequest> boxes_;
};

}  // namespace pdv

/*
 * Records every box, file dialog and window the program reports, and answers modals from queues of
 * scripted answers, or else holds them for a test or answers them at once. One mutex_ guards all
 * state. Changes to windows, held modals and the stop flag notify changed_. The WaitFor methods
 * sleep on changed_ until their condition holds, StopWaits is called, or the time-out passes.
 * Replies are called with the lock released.
 */
#include "platform/ui/headless/HeadlessBackend.h"

#include <algorithm>
#include <utility>

#include "platform/looper/TimedWait.h"
#include "platform/ui/Dialog.h"

namespace pdv {

DialogResult HeadlessBackend::ShowMessageBox(const MessageBoxRequest& request) {
    // Id 0 is never held, so the lambda runs before OpenMessageBox returns.
    std::optional<DialogResult> answer;
    OpenMessageBox(request, 0, [&](DialogResult given) { answer = given; });
    return answer.value_or(DefaultAnswer(request));
}

void HeadlessBackend::OpenMessageBox(const MessageBoxRequest& request, ModalId id, BoxReply reply) {
    DialogResult answer;
    {
        std::lock_guard lock(mutex_);
        boxes_.push_back(request);
        // A scripted answer comes first even while holding: with one scripted Yes and holding on,
        // the first box gets Yes, and only a second box with a nonzero id is held.
        if (!script_.empty()) {
            answer = script_.front();
            script_.pop_front();
        } else if (hold_ && id != 0) {
            heldBoxes_.push_back(HeldBox{id, request, std::move(reply)});
            // The reply waits for AnswerHeldBox, or CloseModal drops it uncalled.
            changed_.notify_all();
            return;
        } else {
            answer = DefaultAnswer(request);
        }
    }
    reply(answer);  // outside the lock: the reply may run code of the asking thread
}

void HeadlessBackend::OpenFileDialog(const FileDialogRequest& request, ModalId id,
                                     FileReply reply) {
    FileDialogAnswer answer;
    {
        std::lock_guard lock(mutex_);
        fileDialogs_.push_back(request);
        if (!fileScript_.empty()) {
            answer = std::move(fileScript_.front());
            fileScript_.pop_front();
        } else if (hold_) {
            heldFiles_.push_back(HeldFileDialog{id, request, std::move(reply)});
            changed_.notify_all();
            return;
        }
    }
    reply(std::move(answer));
}

void HeadlessBackend::CloseModal(ModalId id) {
    std::lock_guard lock(mutex_);
    // Held entries of that id are dropped without calling their replies.
    std::erase_if(heldBoxes_, [id](const HeldBox& box) { return box.id == id; });
    std::erase_if(heldFiles_, [id](const HeldFileDialog& dialog) { return dialog.id == id; });
}

void HeadlessBackend::WindowCreated(const Dialog& dialog) {
    std::lock_guard lock(mutex_);
    windows_[dialog.GetHwnd()] =
        WindowInfo{dialog.GetHwnd(), dialog.Template().name, dialog.Title(), dialog.IsVisible()};
    changed_.notify_all();
}

void HeadlessBackend::WindowChanged(const Dialog& dialog, unsigned what) {
    // Only title and visibility are mirrored. Other change bits, and windows never reported as
    // created, leave the record and any waiters untouched.
    if (!(what & (wchange::kTitle | wchange::kVisible))) return;
    std::lock_guard lock(mutex_);
    auto found = windows_.find(dialog.GetHwnd());
    if (found == windows_.end()) return;
    found->second.title = dialog.Title();
    found->second.visible = dialog.IsVisible();
    changed_.notify_all();
}

void HeadlessBackend::WindowDestroyed(Hwnd hwnd) {
    std::lock_guard lock(mutex_);
    auto found = windows_.find(hwnd);
    if (found == windows_.end()) return;
    // The record is marked rather than erased, so Windows still lists it and WaitForVisibleWindow
    // skips it.
    found->second.visible = false;
    found->second.destroyed = true;
    changed_.notify_all();
}

void HeadlessBackend::ScriptAnswers(std::initializer_list<DialogResult> answers) {
    std::lock_guard lock(mutex_);
    script_.insert(script_.end(), answers);
}

void HeadlessBackend::ScriptFileDialog(FileDialogAnswer answer) {
    std::lock_guard lock(mutex_);
    fileScript_.push_back(std::move(answer));
}

void HeadlessBackend::HoldUnscripted(bool hold) {
    std::lock_guard lock(mutex_);
    hold_ = hold;
}

std::vector<MessageBoxRequest> HeadlessBackend::Boxes() const {
    std::lock_guard lock(mutex_);
    return boxes_;
}

std::vector<MessageBoxRequest> HeadlessBackend::TakeBoxes() {
    std::lock_guard lock(mutex_);
    // Leaves boxes_ empty, so the next call returns only boxes opened after this one.
    return std::exchange(boxes_, {});
}

std::vector<FileDialogRequest> HeadlessBackend::FileDialogs() const {
    std::lock_guard lock(mutex_);
    return fileDialogs_;
}

std::vector<HeadlessBackend::WindowInfo> HeadlessBackend::Windows() const {
    std::lock_guard lock(mutex_);
    std::vector<WindowInfo> windows;
    for (const auto& [hwnd, info] : windows_) windows.push_back(info);
    return windows;
}

std::optional<Hwnd> HeadlessBackend::WaitForVisibleWindow(std::string_view templateName,
                                                          std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // Handle 0 means no match. Once stopped, the predicate ends the wait before scanning, so
    // nothing is returned even when a matching window is up.
    Hwnd found = 0;
    TimedWait(changed_, lock, timeout, [&] {
        if (stopped_) return true;
        for (const auto& [hwnd, info] : windows_) {
            if (info.templateName == templateName && info.visible && !info.destroyed) {
                found = hwnd;
                return true;
            }
        }
        return false;
    });
    return found ? std::optional<Hwnd>(found) : std::nullopt;
}

bool HeadlessBackend::WaitForDestroyed(Hwnd hwnd, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    const auto gone = [&] {
        auto found = windows_.find(hwnd);
        // A handle never reported counts as gone, as does a destroyed one.
        return found == windows_.end() || found->second.destroyed;
    };
    TimedWait(changed_, lock, timeout, [&] { return stopped_ || gone(); });
    // The state is checked again after the wait, so a stop or time-out still returns true when the
    // window did go.
    return gone();
}

std::optional<MessageBoxRequest> HeadlessBackend::WaitForHeldBox(
    std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    TimedWait(changed_, lock, timeout, [&] { return stopped_ || !heldBoxes_.empty(); });
    if (heldBoxes_.empty()) return std::nullopt;
    return heldBoxes_.front().request;
}

std::optional<FileDialogRequest> HeadlessBackend::WaitForHeldFileDialog(
    std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    TimedWait(changed_, lock, timeout, [&] { return stopped_ || !heldFiles_.empty(); });
    if (heldFiles_.empty()) return std::nullopt;
    return heldFiles_.front().request;
}

void HeadlessBackend::StopWaits() {
    std::lock_guard lock(mutex_);
    // The flag is never reset, so every later wait also ends at once.
    stopped_ = true;
    changed_.notify_all();
}

bool HeadlessBackend::AnswerHeldBox(DialogResult answer) {
    BoxReply reply;
    {
        std::lock_guard lock(mutex_);
        if (heldBoxes_.empty()) return false;
        // The reply is moved out under the lock and called after it is released, so a reply that
        // opens another modal can take mutex_ again without deadlock.
        reply = std::move(heldBoxes_.front().reply);
        heldBoxes_.pop_front();
    }
    reply(answer);
    return true;
}

bool HeadlessBackend::AnswerHeldFileDialog(FileDialogAnswer answer) {
    FileReply reply;
    {
        std::lock_guard lock(mutex_);
        if (heldFiles_.empty()) return false;
        reply = std::move(heldFiles_.front().reply);
        heldFiles_.pop_front();
    }
    reply(std::move(answer));
    return true;
}

}  // namespace pdv

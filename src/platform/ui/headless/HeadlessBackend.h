#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Backend.h"

namespace pdv {

// Nothing is drawn; everything is recorded for tests to read, with the fixed metrics of the
// Backend defaults.
//
// Boxes are answered from a script of answers, in order. When the script is used up a box takes
// its default answer at once, unless boxes are held: then it stays open until a test answers it
// (HeadlessDriver::AnswerBox). File dialogs are answered from their own script; unscripted ones
// are cancelled, or held like boxes.
class HeadlessBackend : public Backend {
  public:
    std::string_view Name() const override { return "headless"; }

    // Synchronous form of a box: records it and answers from the script or by default.
    DialogResult ShowMessageBox(const MessageBoxRequest& request);
    void OpenMessageBox(const MessageBoxRequest& request, ModalId id, BoxReply reply) override;
    void OpenFileDialog(const FileDialogRequest& request, ModalId id, FileReply reply) override;
    void CloseModal(ModalId id) override;

    void WindowCreated(const Dialog& dialog) override;
    void WindowChanged(const Dialog& dialog, unsigned what) override;
    void WindowDestroyed(Hwnd hwnd) override;

    void ScriptAnswers(std::initializer_list<DialogResult> answers);
    void ScriptFileDialog(FileDialogAnswer answer);
    // Keeps unscripted boxes and file dialogs open until answered.
    void HoldUnscripted(bool hold);
    // Who operates the windows: a test or a script (the default), or nobody, as for the program
    // run without a script or once its script is over.
    Attendance Attended() const override { return attended_.load(); }
    void SetAttended(Attendance attended) { attended_.store(attended); }

    std::vector<MessageBoxRequest> Boxes() const;
    // The boxes shown so far, forgotten here.
    std::vector<MessageBoxRequest> TakeBoxes();
    std::vector<FileDialogRequest> FileDialogs() const;

    // Windows as the backend saw them.
    struct WindowInfo {
        Hwnd hwnd = 0;
        std::string templateName;
        std::string title;
        bool visible = false;
        bool destroyed = false;
    };
    std::vector<WindowInfo> Windows() const;

    // Waits, used by HeadlessDriver. Each returns nothing / false on time-out.
    std::optional<Hwnd> WaitForVisibleWindow(std::string_view templateName,
                                             std::chrono::milliseconds timeout);
    bool WaitForDestroyed(Hwnd hwnd, std::chrono::milliseconds timeout);
    std::optional<MessageBoxRequest> WaitForHeldBox(std::chrono::milliseconds timeout);
    std::optional<FileDialogRequest> WaitForHeldFileDialog(std::chrono::milliseconds timeout);
    // Answers the oldest held box / file dialog; false when none is open.
    bool AnswerHeldBox(DialogResult answer);
    bool AnswerHeldFileDialog(FileDialogAnswer answer);
    // Ends every wait now and later at once, as if timed out: nobody is left to wait for.
    void StopWaits();

  private:
    struct HeldBox {
        ModalId id;
        MessageBoxRequest request;
        BoxReply reply;
    };
    struct HeldFileDialog {
        ModalId id;
        FileDialogRequest request;
        FileReply reply;
    };

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<DialogResult> script_;
    std::deque<FileDialogAnswer> fileScript_;
    bool hold_ = false;
    std::atomic<Attendance> attended_{Attendance::OperatesWindows};
    bool stopped_ = false;
    std::vector<MessageBoxRequest> boxes_;
    std::vector<FileDialogRequest> fileDialogs_;
    std::deque<HeldBox> heldBoxes_;
    std::deque<HeldFileDialog> heldFiles_;
    std::map<Hwnd, WindowInfo> windows_;
};

}  // namespace pdv

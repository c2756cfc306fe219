#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/looper/Thread.h"
#include "platform/ui/WindowDriver.h"
#include "platform/ui/headless/HeadlessBackend.h"

namespace pdv {

// A WindowDriver that also waits for windows and answers boxes and file dialogs of the
// headless backend.
class HeadlessDriver : public WindowDriver {
  public:
    explicit HeadlessDriver(HeadlessBackend& backend,
                            std::chrono::milliseconds timeout = std::chrono::seconds(5))
        : WindowDriver(timeout), backend_(backend) {}

    // The first visible window of the template (by name) not yet destroyed.
    std::optional<Hwnd> WaitForWindow(std::string_view templateName);
    bool WaitForClose(Hwnd hwnd);

    // Boxes and file dialogs held open by the backend (HeadlessBackend::HoldUnscripted).
    std::optional<MessageBoxRequest> WaitForBox();
    bool AnswerBox(DialogResult answer) { return backend_.AnswerHeldBox(answer); }
    std::optional<FileDialogRequest> WaitForFileDialog();
    bool AnswerFileDialog(FileDialogAnswer answer) {
        return backend_.AnswerHeldFileDialog(std::move(answer));
    }

  private:
    HeadlessBackend& backend_;
};

}  // namespace pdv

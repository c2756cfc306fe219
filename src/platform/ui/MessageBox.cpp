/*
 * Shows a message box on the current backend and waits modally for its reply; the second overload
 * packs its arguments into one request.
 */
#include "platform/ui/MessageBox.h"

#include "platform/ui/ModalWait.h"

namespace pdv {

DialogResult MessageBox(const MessageBoxRequest& request) {
    const auto answer = RunModal<DialogResult>([&](ModalId id, BoxReply reply) {
        CurrentBackend().OpenMessageBox(request, id, std::move(reply));
    });
    // Empty when WM_QUIT ended the wait.
    return answer.value_or(DialogResult::None);
}

DialogResult MessageBox(const std::string& text, const std::string& caption,
                        MessageBoxButtons buttons, MessageBoxIcon icon, Hwnd owner) {
    return MessageBox(MessageBoxRequest{text, caption, buttons, icon, DialogResult::None, owner});
}

}  // namespace pdv

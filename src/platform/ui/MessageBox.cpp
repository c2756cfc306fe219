#include "platform/ui/MessageBox.h"

namespace pdv {

DialogResult MessageBox(const std::string& text, const std::string& caption,
                        MessageBoxButtons buttons, MessageBoxIcon icon) {
    return CurrentBackend().ShowMessageBox(MessageBoxRequest{text, caption, buttons, icon});
}

}  // namespace pdv

#pragma once

#include <string>

#include "platform/ui/Backend.h"

namespace pdv {

// A modal message box on the current backend. The calling thread's loop keeps running while it
// waits (timers and posted messages go on); a thread without a loop gets one for the wait.
// None when WM_QUIT ended the wait (the quit is passed on to the loop outside).
DialogResult MessageBox(const std::string& text, const std::string& caption,
                        MessageBoxButtons buttons = MessageBoxButtons::Ok,
                        MessageBoxIcon icon = MessageBoxIcon::None, Hwnd owner = 0);
DialogResult MessageBox(const MessageBoxRequest& request);

}  // namespace pdv

#pragma once

#include <string>

#include "platform/ui/Backend.h"

namespace pdv {

// A modal message box on the current backend.
DialogResult MessageBox(const std::string& text, const std::string& caption,
                        MessageBoxButtons buttons = MessageBoxButtons::Ok,
                        MessageBoxIcon icon = MessageBoxIcon::None);

}  // namespace pdv

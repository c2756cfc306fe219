#pragma once

#include <optional>

#include "platform/ui/UserInput.h"

class QKeyEvent;

namespace pdv {

// What a key press means to the dialog model: a typed character (backspace included), a key of
// the window system's numbering, or a paste of the clipboard's text. Nothing for keys the
// model has no use for. The control is left 0 for the caller to fill.
std::optional<UserInput> TranslateKey(const QKeyEvent& event);

}  // namespace pdv

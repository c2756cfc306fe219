#pragma once

#include <optional>
#include <string>

#include "platform/ui/UserInput.h"

class QKeyEvent;

namespace pdv {

class Dialog;

// What a key press means to the dialog model: a typed character (backspace included), a key of
// the window system's numbering, or a paste of the clipboard's text. Nothing for keys the
// model has no use for. The control is left 0 for the caller to fill.
std::optional<UserInput> TranslateKey(const QKeyEvent& event);

// A key pressed with Alt that may be a control's mnemonic: the character, lowered, as text;
// nothing for any other key.
std::optional<std::u32string> MnemonicKey(const QKeyEvent& event);

// The control a label's mnemonic reaches: the next control in tab order after the first visible,
// enabled label whose text marks `letter` ("&Name:" marks "n"); 0 when there is none. Buttons,
// check boxes and radio buttons take their own mnemonics through Qt, which presses them, and so
// do group boxes, whose shortcut the backend turns into the same move as a label's. Runs on the
// dialog's thread.
int MnemonicFocus(const Dialog& dialog, const std::u32string& letter);

}  // namespace pdv

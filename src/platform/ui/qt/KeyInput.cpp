/*
 * Turns Qt key events into the model's user input and finds where a mnemonic sends focus.
 * TranslateKey checks in order for paste, Backtab, named keys, Backspace and then printable typed
 * text. MnemonicKey takes the letter or digit of a key pressed with Alt. MnemonicFocus looks
 * through the dialog's visible, enabled labels for a matching mnemonic and gives the next tab
 * control after that label.
 */
#include "platform/ui/qt/KeyInput.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>

#include "platform/ui/Dialog.h"
#include "platform/ui/qt/ControlView.h"

namespace pdv {
namespace {

int VirtualKeyOf(const QKeyEvent& event) {
    switch (event.key()) {
        case Qt::Key_Tab:
            return vk::kTab;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return vk::kReturn;
        case Qt::Key_Escape:
            return vk::kEscape;
        case Qt::Key_End:
            return vk::kEnd;
        case Qt::Key_Home:
            return vk::kHome;
        case Qt::Key_Left:
            return vk::kLeft;
        case Qt::Key_Up:
            return vk::kUp;
        case Qt::Key_Right:
            return vk::kRight;
        case Qt::Key_Down:
            return vk::kDown;
        case Qt::Key_Delete:
            return vk::kDelete;
        case Qt::Key_F1:
            return vk::kF1;
        case Qt::Key_Period:
            // Only the keypad's period is the decimal key; the main period gives 0 and is typed as
            // text.
            return (event.modifiers() & Qt::KeypadModifier) ? vk::kDecimal : 0;
        default:
            // 0 means the key has no virtual key, so TranslateKey goes on to treat it as typing.
            return 0;
    }
}

// The character after a single "&" of a control's text, lowered; empty when there is none.
std::u32string MnemonicOf(std::string_view text) {
    const QString shown = ToQString(text);
    // "&&" is skipped as a literal ampersand. In "&&Save &As" the first match is "&A", which gives
    // "a"; a trailing lone "&" gives empty.
    for (qsizetype i = 0; i + 1 < shown.size(); ++i) {
        if (shown[i] != '&') continue;
        if (shown[i + 1] == '&') {
            ++i;
            continue;
        }
        // A high surrogate takes two units, so a character outside the BMP is kept whole.
        return shown.mid(i + 1, shown[i + 1].isHighSurrogate() ? 2 : 1).toLower().toStdU32String();
    }
    return {};
}

}  // namespace

std::optional<std::u32string> MnemonicKey(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    // Alt is required and Ctrl or Meta rules the key out; Shift and the keypad flag do not matter,
    // so Alt+Shift+S still gives "s".
    if (!(modifiers & Qt::AltModifier) || (modifiers & (Qt::ControlModifier | Qt::MetaModifier)))
        return std::nullopt;
    // The key's own letter or digit when it has one: with Alt held some keyboards type nothing.
    const int key = event.key();
    QString letter;
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        letter = QChar(key);
    else
        letter = event.text();
    if (letter.isEmpty() || !letter.at(0).isLetterOrNumber()) return std::nullopt;
    return letter.toLower().toStdU32String();
}

int MnemonicFocus(const Dialog& dialog, const std::u32string& letter) {
    for (const auto& control : dialog.Controls()) {
        if (control->Kind() != ControlKind::Label) continue;
        if (!control->IsVisible() || !control->IsEnabled()) continue;
        // Focus goes to the control after the label in tab order, not to the label itself.
        if (MnemonicOf(control->Text()) == letter) return dialog.NextTabControl(control->Id());
    }
    // 0 means no visible, enabled label has that mnemonic.
    return 0;
}

std::optional<UserInput> TranslateKey(const QKeyEvent& event) {
    if (event.matches(QKeySequence::Paste)) {
        const QClipboard* clipboard = QGuiApplication::clipboard();
        UserInput paste = Input(InputKind::Paste);
        // The clipboard text is stored as UTF-8; with no clipboard the paste carries empty text.
        if (clipboard) paste.text = clipboard->text().toStdString();
        return paste;
    }
    // Qt turns Shift+Tab into a key of its own; the dialog knows it as Tab with Shift.
    if (event.key() == Qt::Key_Backtab) return Input(InputKind::Key, -1, vk::kTab, true);
    if (const int key = VirtualKeyOf(event))
        return Input(InputKind::Key, -1, key, (event.modifiers() & Qt::ShiftModifier) != 0);
    UserInput typed = Input(InputKind::Type);
    if (event.key() == Qt::Key_Backspace) {
        typed.text.assign(1, '\b');
        return typed;
    }
    // Shortcuts with Ctrl or Alt type nothing.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return std::nullopt;
    const QString text = event.text();
    if (text.isEmpty() || !text.at(0).isPrint()) return std::nullopt;
    typed.text = text.toStdString();
    return typed;
}

}  // namespace pdv

#include "platform/ui/qt/KeyInput.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>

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
            return (event.modifiers() & Qt::KeypadModifier) ? vk::kDecimal : 0;
        default:
            return 0;
    }
}

}  // namespace

std::optional<UserInput> TranslateKey(const QKeyEvent& event) {
    if (event.matches(QKeySequence::Paste)) {
        const QClipboard* clipboard = QGuiApplication::clipboard();
        UserInput paste = Input(InputKind::Paste);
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

#include "platform/ui/qt/QtBackend.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <cstdlib>

#include "platform/ui/FileDialog.h"
#include "platform/ui/qt/GuiThread.h"
#include "platform/ui/qt/Images.h"
#include "platform/ui/qt/KeyInput.h"
#include "platform/ui/qt/QtFonts.h"
#include "platform/ui/qt/QtWindow.h"
#include "platform/ui/qt/Snapshot.h"
#include "platform/ui/qt/WindowFrame.h"

namespace pdv {
namespace {

bool IsInputEvent(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
            return true;
        default:
            return false;
    }
}

// Keys the dialog takes whichever control has the focus.
bool IsDialogKey(int key) {
    return key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return ||
           key == Qt::Key_Enter || key == Qt::Key_Escape;
}

// The control a widget (or a part of it, such as a list's viewport) stands for; 0 for none.
int ControlIdOf(QWidget* widget) {
    for (; widget && !widget->isWindow(); widget = widget->parentWidget()) {
        const QVariant id = widget->property(kControlIdProperty);
        if (id.isValid()) return id.toInt();
    }
    return 0;
}

QMessageBox::Icon IconOf(MessageBoxIcon icon) {
    switch (icon) {
        case MessageBoxIcon::Error:
            return QMessageBox::Critical;
        case MessageBoxIcon::Warning:
            return QMessageBox::Warning;
        case MessageBoxIcon::Question:
            return QMessageBox::Question;
        case MessageBoxIcon::Information:
            return QMessageBox::Information;
        case MessageBoxIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

DialogResult AnswerOf(QMessageBox::StandardButton button) {
    switch (button) {
        case QMessageBox::Yes:
            return DialogResult::Yes;
        case QMessageBox::No:
            return DialogResult::No;
        default:
            return DialogResult::Ok;
    }
}

QMessageBox* MakeBox(const MessageBoxRequest& request, QWidget* owner) {
    auto* box = new QMessageBox(owner);
    box->setWindowTitle(ToQString(request.caption));
    box->setWindowIcon(LoadIcon(image::kAppIcon));
    // File names and printer answers end up in these texts: never read them as markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(ToQString(request.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    box->setIcon(IconOf(request.icon));
    const bool yesNo = request.buttons == MessageBoxButtons::YesNo;
    box->setStandardButtons(yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    const DialogResult preferred = DefaultAnswer(request);
    box->setDefaultButton(preferred == DialogResult::Yes  ? QMessageBox::Yes
                          : preferred == DialogResult::No ? QMessageBox::No
                                                          : QMessageBox::Ok);
    return box;
}

// "PDF(*.pdf)|*.pdf; |" as Qt's name filters; the patterns go in the brackets Qt reads, the
// description is shown as it stands.
QStringList NameFiltersOf(const std::string& filter) {
    QStringList filters;
    for (const FileFilter& f : ParseFileFilter(filter)) {
        QStringList patterns;
        for (const std::string& pattern : f.patterns) patterns << ToQString(pattern);
        filters << ToQString(f.description) + QStringLiteral(" (") + patterns.join(' ') + ')';
    }
    return filters;
}

}  // namespace

// Turns keys into user input for the model, and keeps input away from a window that a modal
// window of its thread blocks.
class QtBackend::InputFilter : public QObject {
  public:
    bool eventFilter(QObject* target, QEvent* event) override {
        auto* widget = dynamic_cast<QWidget*>(target);
        if (!widget) return false;
        auto* window = dynamic_cast<QtWindow*>(widget->window());
        if (!window) return false;
        const QEvent::Type type = event->type();
        if (IsInputEvent(type) && !window->TakesInput()) {
            if (type == QEvent::MouseButtonPress) window->RaiseBlockingWindow();
            return true;
        }
        if (type == QEvent::FocusIn) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            const int id = ControlIdOf(widget);
            if (reason == Qt::MouseFocusReason && id) {
                UserInput focus = Input(InputKind::Focus);
                focus.control = id;
                window->Post(std::move(focus));
            }
            return false;
        }
        if (type == QEvent::Shortcut && dynamic_cast<QGroupBox*>(widget)) {
            // A group box's mnemonic: the focus goes on to the control after it, as a label's
            // does (Qt would look for a control inside the box, and there is none).
            if (const int id = ControlIdOf(widget); id && window->TakesInput()) {
                PostWindowTask(window->GetHwnd(), [id](Dialog& dialog) {
                    if (const int next = dialog.NextTabControl(id)) dialog.SetFocus(next);
                });
            }
            return true;
        }
        if (type != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Alt and a letter no button or group box took through Qt: a label's mnemonic.
        if (auto letter = MnemonicKey(*key)) {
            PostWindowTask(window->GetHwnd(), [letter = std::move(*letter)](Dialog& dialog) {
                if (const int id = MnemonicFocus(dialog, letter)) dialog.SetFocus(id);
            });
            return true;
        }
        const bool button = dynamic_cast<QAbstractButton*>(widget) != nullptr;
        // A focused button is pressed with the space bar, by Qt, as by the window system.
        if (button && key->key() == Qt::Key_Space) return false;
        // A drop-down list moves through its items itself and reports the choice as made.
        if (dynamic_cast<QComboBox*>(widget) && !IsDialogKey(key->key())) return false;
        std::optional<UserInput> input = TranslateKey(*key);
        if (!input) {
            // Copying is harmless; anything else an edit would do to its text is the model's.
            if (key->matches(QKeySequence::Copy)) return false;
            return dynamic_cast<QLineEdit*>(widget) != nullptr;
        }
        input->control = ControlIdOf(widget);
        window->Post(std::move(*input));
        return true;
    }
};

QtBackend::QtBackend() : filter_(std::make_unique<InputFilter>()) {
    if (const char* dir = std::getenv("PDV_SNAPSHOT_DIR")) snapshotDir_ = dir;
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(filter_.get());
    // Measured while the program starts up; the first window waits for it if need be.
    if (QApplication::instance()) frame_ = std::make_unique<WindowFrameProbe>();
}

FrameMetrics QtBackend::Frame() const {
    return frame_ ? frame_->Frame() : FrameMetrics{};
}

QtBackend::~QtBackend() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(filter_.get());
}

QtWindow* QtBackend::Window(Hwnd hwnd) const {
    const auto found = windows_.find(hwnd);
    return found == windows_.end() ? nullptr : found->second.data();
}

QtWindow* QtBackend::FindWindow(std::string_view templateName) const {
    for (const auto& [hwnd, window] : windows_) {
        if (window && window->isVisible() && window->TemplateName() == templateName)
            return window.data();
    }
    return nullptr;
}

QWidget* QtBackend::ControlWidget(Hwnd hwnd, int id) const {
    QtWindow* window = Window(hwnd);
    return window ? window->ControlWidget(id) : nullptr;
}

void QtBackend::OpenMessageBox(const MessageBoxRequest& request, ModalId id, BoxReply reply) {
    gui::Post([this, request, id, reply = std::move(reply)] {
        QMessageBox* box = MakeBox(request, Window(request.owner));
        box->setAttribute(Qt::WA_DeleteOnClose);
        // Blocks its owner window only; the windows of other threads stay usable.
        box->setWindowModality(request.owner ? Qt::WindowModal : Qt::NonModal);
        modals_[id] = box;
        QObject::connect(box, &QMessageBox::finished, box, [this, box, id, reply] {
            // A box closed by CloseModal is no longer listed and must not answer.
            if (modals_.erase(id) == 0) return;
            reply(AnswerOf(box->standardButton(box->clickedButton())));
        });
        box->show();
    });
}

void QtBackend::OpenFileDialog(const FileDialogRequest& request, ModalId id, FileReply reply) {
    gui::Post([this, request, id, reply = std::move(reply)] {
        auto* dialog = new QFileDialog(Window(request.owner), ToQString(request.title));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setOption(QFileDialog::HideNameFilterDetails);
        dialog->setFileMode(request.multiSelect ? QFileDialog::ExistingFiles
                                                : QFileDialog::ExistingFile);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        const QStringList filters = NameFiltersOf(request.filter);
        dialog->setNameFilters(filters);
        if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
            dialog->selectNameFilter(filters[request.filterIndex - 1]);
        dialog->setDefaultSuffix(ToQString(request.defaultExtension));
        dialog->setWindowModality(request.owner ? Qt::WindowModal : Qt::NonModal);
        modals_[id] = dialog;
        QObject::connect(
            dialog, &QFileDialog::finished, dialog, [this, dialog, id, reply, filters](int result) {
                if (modals_.erase(id) == 0) return;
                FileDialogAnswer answer;
                answer.chosen = result == QDialog::Accepted;
                if (answer.chosen) {
                    for (const QString& path : dialog->selectedFiles())
                        answer.paths.push_back(path.toStdString());
                }
                answer.filterIndex =
                    static_cast<int>(filters.indexOf(dialog->selectedNameFilter())) + 1;
                reply(std::move(answer));
            });
        dialog->show();
    });
}

void QtBackend::CloseModal(ModalId id) {
    gui::Post([this, id] {
        const auto found = modals_.find(id);
        if (found == modals_.end()) return;
        const QPointer<QDialog> dialog = found->second;
        modals_.erase(found);
        if (!dialog) return;
        // done(), not close(): a Yes/No box refuses to be closed without an answer.
        dialog->done(QDialog::Rejected);
        dialog->deleteLater();
    });
}

void QtBackend::WindowCreated(const Dialog& dialog) {
    gui::Post([this, state = TakeSnapshot(dialog, ~0u, true)] {
        windows_[state.hwnd] = new QtWindow(state, Window(state.owner));
    });
}

void QtBackend::WindowChanged(const Dialog& dialog, unsigned what) {
    gui::Post([this, state = TakeSnapshot(dialog, what, false)] {
        QtWindow* window = Window(state.hwnd);
        if (!window) return;
        window->ApplyWindow(state);
        // Everything the dialog set up before showing itself has been drawn by now.
        if ((state.what & wchange::kVisible) && state.visible && !snapshotDir_.empty()) {
            window->grab().save(ToQString(snapshotDir_ + "/" + state.templateName + ".png"), "PNG");
        }
    });
}

void QtBackend::ControlChanged(const Dialog& dialog, const Control& control,
                               const ControlChange& change) {
    gui::Post([this, hwnd = dialog.GetHwnd(), state = TakeSnapshot(control, change)] {
        QtWindow* window = Window(hwnd);
        if (!window) return;
        if (state.what & change::kRemoved) {
            window->RemoveControl(state.id);
        } else {
            window->ApplyControl(state);
        }
    });
}

void QtBackend::WindowDestroyed(Hwnd hwnd) {
    gui::Post([this, hwnd] {
        const auto found = windows_.find(hwnd);
        if (found == windows_.end()) return;
        // A window that owned others takes them along; their handles are gone by now too.
        delete found->second.data();
        windows_.erase(found);
    });
}

std::optional<FontMetrics> QtBackend::MeasureFont(const LogFont& font) const {
    if (font.faceName.empty()) return std::nullopt;
    return gui::Call([&font] { return MeasureQFont(ToQFont(font)); });
}

int QtBackend::TextWidth(const LogFont& font, std::string_view text) const {
    return gui::Call([&font, text] { return TextWidthOf(ToQFont(font), text); });
}

Rect QtBackend::WorkArea() const {
    return gui::Call([] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        return Rect{area.left(), area.top(), area.left() + area.width(),
                    area.top() + area.height()};
    });
}

bool QtBackend::SaveWindowPng(Hwnd hwnd, const std::string& path) const {
    return gui::Call([this, hwnd, &path] {
        QtWindow* window = Window(hwnd);
        return window && window->grab().save(ToQString(path), "PNG");
    });
}

}  // namespace pdv

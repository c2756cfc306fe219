#include "platform/ui/qt/QtWindow.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QSysInfo>

#include "platform/ui/UriList.h"
#include "platform/ui/qt/Images.h"
#include "platform/ui/qt/QtFonts.h"

namespace pdv {
namespace {

// What file managers drag: a list of URIs. Only local files can be printed; the file list
// refuses the rest by name.
constexpr const char* kUriList = "text/uri-list";

QRect ToQRect(const Rect& r) {
    return QRect(r.left, r.top, r.Width(), r.Height());
}

}  // namespace

QtWindow::QtWindow(const WindowSnapshot& s, QWidget* owner)
    : QWidget(owner), hwnd_(s.hwnd), templateName_(s.templateName) {
    ApplyFlags(s.style);
    setAcceptDrops(s.style & wstyle::kAcceptFiles);
    for (const ControlSnapshot& control : s.controls) ApplyControl(control);
    ApplyWindow(s);
}

QtWindow::~QtWindow() = default;

Qt::WindowFlags QtWindow::FlagsOf(unsigned style) {
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    if (style & wstyle::kCaption) flags |= Qt::WindowTitleHint;
    if (!(style & wstyle::kCaption) && (style & wstyle::kPopup)) flags |= Qt::FramelessWindowHint;
    if (style & wstyle::kSystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style & wstyle::kMinimizeBox) flags |= Qt::WindowMinimizeButtonHint;
    if (style & wstyle::kMaximizeBox) flags |= Qt::WindowMaximizeButtonHint;
    if (style & wstyle::kTopmost) flags |= Qt::WindowStaysOnTopHint;
    return flags;
}

void QtWindow::ApplyFlags(unsigned style) {
    setWindowFlags(FlagsOf(style));
    resizable_ = style & wstyle::kResizable;
}

void QtWindow::ApplyWindow(const WindowSnapshot& s) {
    if (s.what & wchange::kTitle) setWindowTitle(ToQString(s.title));
    if ((s.what & wchange::kIcon) && s.icon) setWindowIcon(LoadIcon(s.icon));
    if (s.what & wchange::kFont) setFont(ToQFont(s.font));
    if (s.what & wchange::kPlace) {
        applied_ = ToQRect(s.rect);
        // A window's position is that of its frame; its size is the client area's.
        move(applied_.topLeft());
        if (resizable_) {
            resize(s.client.Width(), s.client.Height());
        } else {
            setFixedSize(s.client.Width(), s.client.Height());
        }
    }
    if (s.what & wchange::kEnabled) enabled_ = s.enabled;
    if (s.what & wchange::kSystemMenu) {
        systemMenu_ = s.systemMenu;
        systemClose_ = s.systemClose;
    }
    if (s.what & wchange::kVisible) {
        setVisible(s.visible);
        if (s.visible) {
            raise();
            activateWindow();
        }
    }
    if (s.what & (wchange::kFocus | wchange::kVisible)) {
        if (QWidget* focused = ControlWidget(s.focus)) {
            // The dialog moves the focus for the keys as much as for the program, so it is
            // always keyboard focus: the style draws a focus frame only while this is set.
            setAttribute(Qt::WA_KeyboardFocusChange);
            focused->setFocus(Qt::OtherFocusReason);
            focused->update();
        }
    }
}

void QtWindow::ApplyControl(const ControlSnapshot& s) {
    auto found = views_.find(s.id);
    if (found == views_.end()) {
        auto view = ControlView::Make(s, hwnd_, this);
        found = views_.emplace(s.id, std::move(view)).first;
    }
    ControlView& view = *found->second;
    QWidget* widget = view.Widget();
    if (s.what & change::kFont) widget->setFont(ToQFont(s.font));
    view.Apply(s);
    if (s.what & (change::kPlace | change::kFont)) widget->setGeometry(view.WidgetPlace(s.place));
    if (s.what & change::kEnabled) widget->setEnabled(s.enabled);
    if (s.what & change::kVisible) widget->setVisible(s.visible);
}

void QtWindow::RemoveControl(int id) {
    views_.erase(id);
}

QWidget* QtWindow::ControlWidget(int id) const {
    const auto found = views_.find(id);
    return found == views_.end() ? nullptr : found->second->Widget();
}

void QtWindow::RaiseBlockingWindow() {
    for (QtWindow* child : findChildren<QtWindow*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible()) continue;
        if (!child->TakesInput()) {
            child->RaiseBlockingWindow();
            return;
        }
        child->raise();
        child->activateWindow();
        return;
    }
}

void QtWindow::Post(UserInput input) const {
    PostUserInput(hwnd_, std::move(input));
}

void QtWindow::closeEvent(QCloseEvent* event) {
    // The dialog decides whether it closes; the model hides or destroys the window.
    event->ignore();
    if (enabled_) Post(Input(InputKind::Close));
}

void QtWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (event->spontaneous()) ReportPlace();
}

void QtWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (event->spontaneous()) ReportPlace();
}

void QtWindow::ReportPlace() {
    // Until the window manager has framed the window its frame geometry is the bare client
    // area, which the model would take for a shrunken window.
    const FrameMetrics frame = CurrentBackend().Frame();
    const bool expectsFrame = frame.borderWidth || frame.borderHeight || frame.captionHeight;
    if (expectsFrame && frameGeometry() == geometry()) return;
    const QRect now = frameGeometry();
    if (now == applied_) return;
    applied_ = now;
    UserInput moved = Input(InputKind::MoveWindow);
    moved.rect = Rect{now.left(), now.top(), now.left() + now.width(), now.top() + now.height()};
    Post(std::move(moved));
}

void QtWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (enabled_ && event->mimeData()->hasFormat(kUriList)) event->acceptProposedAction();
}

void QtWindow::dropEvent(QDropEvent* event) {
    if (!enabled_ || !event->mimeData()->hasFormat(kUriList)) return;
    const QByteArray list = event->mimeData()->data(kUriList);
    std::vector<std::string> files =
        DroppedNames(std::string_view(list.constData(), static_cast<std::size_t>(list.size())),
                     QSysInfo::machineHostName().toStdString());
    if (files.empty()) return;
    event->acceptProposedAction();
    UserInput drop = Input(InputKind::DropFiles);
    drop.files = std::move(files);
    Post(std::move(drop));
}

// The window system's system menu has no place in a Qt window's frame; its items come up on a
// right click on the window's background.
void QtWindow::contextMenuEvent(QContextMenuEvent* event) {
    if (!enabled_ || (systemMenu_.empty() && !systemClose_)) return;
    QMenu menu(this);
    for (const SystemMenuItem& item : systemMenu_) {
        if (item.command == 0) {
            menu.addSeparator();
            continue;
        }
        const unsigned command = item.command;
        menu.addAction(WithoutMnemonic(item.text), [this, command] {
            Post(Input(InputKind::SysCommand, -1, static_cast<int>(command)));
        });
    }
    if (systemClose_) {
        if (!systemMenu_.empty()) menu.addSeparator();
        menu.addAction(tr("Close"), [this] {
            Post(Input(InputKind::SysCommand, -1, static_cast<int>(SC_CLOSE)));
        });
    }
    menu.exec(event->globalPos());
}

}  // namespace pdv

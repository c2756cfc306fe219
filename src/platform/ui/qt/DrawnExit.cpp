#include "platform/ui/qt/DrawnExit.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace pdv {
namespace {

// Waits on every object of the application for the first paint of a shown window.
class DrawnWatch : public QObject {
  public:
    explicit DrawnWatch(std::function<void()> then) : then_(std::move(then)) {}

    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() != QEvent::Paint || fired_) return false;
        auto* widget = qobject_cast<QWidget*>(target);
        // A window made fully transparent (the backend's probe of the window manager's frame)
        // is no window a person sees.
        if (!widget || !widget->window()->isVisible() || widget->window()->windowOpacity() <= 0)
            return false;
        fired_ = true;
        // Queued: the rest of the window is painted and flushed in the pass under way.
        QMetaObject::invokeMethod(
            this,
            [this] {
                QCoreApplication::instance()->removeEventFilter(this);
                then_();
                deleteLater();
            },
            Qt::QueuedConnection);
        return false;
    }

  private:
    std::function<void()> then_;
    bool fired_ = false;
};

}  // namespace

void WhenFirstDrawn(std::function<void()> then) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app) app->installEventFilter(new DrawnWatch(std::move(then)));
}

void ExitWhenFirstDrawnIfAsked() {
    const char* asked = std::getenv("PDV_EXIT_WHEN_DRAWN");
    if (!asked || !*asked) return;
    WhenFirstDrawn([] {
        // Only once the display server has taken every request is the window there.
        QGuiApplication::sync();
        std::fflush(nullptr);
        std::_Exit(0);
    });
}

}  // namespace pdv

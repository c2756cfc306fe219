#include "platform/ui/qt/DrawnExit.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace pdv {
namespace {

// Waits for the first paint of a shown window. A window and its controls are painted in one
// pass and flushed to the display at its end, so the exit is queued behind that pass.
class DrawnWatch : public QObject {
  public:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() != QEvent::Paint || done_) return false;
        auto* widget = qobject_cast<QWidget*>(target);
        if (!widget || !widget->window()->isVisible()) return false;
        done_ = true;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [] {
                // Only once the display server has taken every request is the window there.
                QGuiApplication::sync();
                std::fflush(nullptr);
                std::_Exit(0);
            },
            Qt::QueuedConnection);
        return false;
    }

  private:
    bool done_ = false;
};

}  // namespace

void ExitWhenFirstDrawnIfAsked() {
    const char* asked = std::getenv("PDV_EXIT_WHEN_DRAWN");
    QCoreApplication* app = QCoreApplication::instance();
    if (!asked || !*asked || !app) return;
    // It lives as long as the application; the process ends through it.
    app->installEventFilter(new DrawnWatch);
}

}  // namespace pdv

/*
 * Lets the program's threads check whether they run on Qt's thread and queue work onto it through
 * the application object.
 */
#include "platform/ui/qt/GuiThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace pdv::gui {

bool OnGuiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool Post(std::function<void()> work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    return QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

}  // namespace pdv::gui

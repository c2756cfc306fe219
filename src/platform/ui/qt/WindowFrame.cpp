#include "platform/ui/qt/WindowFrame.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>

#include "platform/ui/qt/QtWindow.h"

namespace pdv {

FrameMetrics FrameOf(const QRect& frame, const QRect& client) {
    const int left = client.left() - frame.left();
    const int right = frame.right() - client.right();
    const int top = client.top() - frame.top();
    const int bottom = frame.bottom() - client.bottom();
    if (left < 0 || right < 0 || top < 0 || bottom < 0) return {};
    const int border = (left + right) / 2;
    return {border, bottom, top - bottom};
}

FrameMetrics MeasureWindowFrame(int waitMs) {
    // The probe wears the flags of a captioned dialog, so that it gets the frame dialogs get.
    QWidget probe;
    probe.setWindowFlags(QtWindow::FlagsOf(wstyle::kCaption | wstyle::kSystemMenu));
    probe.setAttribute(Qt::WA_ShowWithoutActivating);
    probe.setWindowOpacity(0.0);
    probe.move(0, 0);
    probe.setFixedSize(8, 8);
    probe.show();
    QElapsedTimer waited;
    waited.start();
    while (probe.frameGeometry() == probe.geometry() && waited.elapsed() < waitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    const FrameMetrics frame = FrameOf(probe.frameGeometry(), probe.geometry());
    probe.hide();
    return frame;
}

}  // namespace pdv

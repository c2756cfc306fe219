#include "platform/ui/qt/WindowFrame.h"

#include <QCoreApplication>
#include <QThread>
#include <QWidget>

#include "platform/ui/qt/GuiThread.h"
#include "platform/ui/qt/QtWindow.h"

namespace pdv {
namespace {

// How often Qt's loop looks whether the window manager has framed the probe.
constexpr int kLookMs = 2;

}  // namespace

FrameMetrics FrameOf(const QRect& frame, const QRect& client) {
    const int left = client.left() - frame.left();
    const int right = frame.right() - client.right();
    const int top = client.top() - frame.top();
    const int bottom = frame.bottom() - client.bottom();
    if (left < 0 || right < 0 || top < 0 || bottom < 0) return {};
    const int border = (left + right) / 2;
    return {border, bottom, top - bottom};
}

WindowFrameProbe::WindowFrameProbe(int waitMs) : waitMs_(waitMs) {
    // The probe wears the flags of a captioned dialog, so that it gets the frame dialogs get.
    probe_ = std::make_unique<QWidget>();
    probe_->setWindowFlags(QtWindow::FlagsOf(wstyle::kCaption | wstyle::kSystemMenu));
    probe_->setAttribute(Qt::WA_ShowWithoutActivating);
    probe_->setWindowOpacity(0.0);
    probe_->move(0, 0);
    probe_->setFixedSize(8, 8);
    probe_->show();
    waited_.start();
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start(kLookMs);
}

WindowFrameProbe::~WindowFrameProbe() = default;

void WindowFrameProbe::Look() {
    const bool framed = probe_->frameGeometry() != probe_->geometry();
    if (!framed && waited_.elapsed() < waitMs_) return;
    timer_.stop();
    const FrameMetrics frame = FrameOf(probe_->frameGeometry(), probe_->geometry());
    probe_->hide();
    Done(frame);
}

void WindowFrameProbe::Done(const FrameMetrics& frame) {
    {
        std::lock_guard lock(mutex_);
        frame_ = frame;
        done_ = true;
    }
    measured_.notify_all();
}

FrameMetrics WindowFrameProbe::Frame() const {
    std::unique_lock lock(mutex_);
    if (gui::OnGuiThread()) {
        while (!done_) {
            lock.unlock();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(1);
            lock.lock();
        }
    } else {
        measured_.wait(lock, [this] { return done_; });
    }
    return frame_;
}

}  // namespace pdv

#include "platform/ui/qt/WindowFrame.h"

#include <QCoreApplication>
#include <QMargins>
#include <QThread>
#include <QWidget>
#include <optional>

#include "platform/ui/qt/FrameExtents.h"
#include "platform/ui/qt/GuiThread.h"
#include "platform/ui/qt/QtWindow.h"

namespace pdv {
namespace {

// How often Qt's loop looks whether the window manager has framed the probe.
constexpr int kLookMs = 2;

}  // namespace

FrameMetrics FrameOf(const QMargins& widths) {
    if (widths.left() < 0 || widths.right() < 0 || widths.top() < 0 || widths.bottom() < 0)
        return {};
    const int border = (widths.left() + widths.right()) / 2;
    return {border, widths.bottom(), widths.top() - widths.bottom()};
}

FrameMetrics FrameOf(const QRect& frame, const QRect& client) {
    return FrameOf(QMargins(client.left() - frame.left(), client.top() - frame.top(),
                            frame.right() - client.right(), frame.bottom() - client.bottom()));
}

WindowFrameProbe::WindowFrameProbe(int waitMs) : waitMs_(waitMs) {
    // The probe wears the flags of a captioned dialog, so that it gets the frame dialogs get.
    probe_ = std::make_unique<QWidget>();
    probe_->setWindowFlags(QtWindow::FlagsOf(wstyle::kCaption | wstyle::kSystemMenu));
    probe_->setFixedSize(8, 8);
    // A window manager that tells the frame of a window it has not shown spares the screen a
    // window; without a compositor, a transparent one is not transparent.
    request_ = FrameExtentsRequest::Send(*probe_);
    if (!request_) {
        probe_->setAttribute(Qt::WA_ShowWithoutActivating);
        probe_->setWindowOpacity(0.0);
        probe_->move(0, 0);
        probe_->show();
    }
    waited_.start();
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start(kLookMs);
}

WindowFrameProbe::~WindowFrameProbe() = default;

void WindowFrameProbe::Look() {
    std::optional<FrameMetrics> frame;
    if (request_) {
        if (const auto widths = request_->Answer()) frame = FrameOf(*widths);
    } else if (probe_->frameGeometry() != probe_->geometry()) {
        frame = FrameOf(probe_->frameGeometry(), probe_->geometry());
    }
    if (!frame && waited_.elapsed() < waitMs_) return;
    timer_.stop();
    probe_->hide();
    Done(frame.value_or(FrameMetrics{}));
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

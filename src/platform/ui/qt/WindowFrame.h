#pragma once

#include <QElapsedTimer>
#include <QRect>
#include <QTimer>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/ui/Font.h"

class QMargins;
class QWidget;

namespace pdv {

class FrameExtentsRequest;

// The frame the window manager puts around a captioned window: the whole window (frame
// geometry) less its client area, as the three widths the dialog model works with. Left and
// right share one border; top and bottom together make two borders and the caption, so the
// sums stay exact when the frame is uneven.
FrameMetrics FrameOf(const QRect& frame, const QRect& client);
// The same from the frame's left, top, right and bottom widths.
FrameMetrics FrameOf(const QMargins& widths);

// Measures that frame in the background, so that start-up goes on while the window manager
// answers: made on Qt's thread with the application made, it asks the window manager for the
// frame of a small captioned window it does not show (X11 window managers that offer this), or
// else shows one, transparent, and looks on Qt's loop until the window manager has framed it (at
// most `waitMs`). Without a window manager nothing answers and the result is no frame at all.
class WindowFrameProbe {
  public:
    explicit WindowFrameProbe(int waitMs = 600);
    ~WindowFrameProbe();
    WindowFrameProbe(const WindowFrameProbe&) = delete;
    WindowFrameProbe& operator=(const WindowFrameProbe&) = delete;

    // The frame, once measured: another thread waits for Qt's loop to measure it, Qt's own
    // thread runs its events meanwhile.
    FrameMetrics Frame() const;

  private:
    // Qt's thread: done once framed or out of time.
    void Look();
    void Done(const FrameMetrics& frame);

    std::unique_ptr<QWidget> probe_;
    std::unique_ptr<FrameExtentsRequest> request_;  // when the window manager is asked
    QTimer timer_;
    QElapsedTimer waited_;
    int waitMs_;
    mutable std::mutex mutex_;
    mutable std::condition_variable measured_;
    bool done_ = false;
    FrameMetrics frame_;
};

}  // namespace pdv

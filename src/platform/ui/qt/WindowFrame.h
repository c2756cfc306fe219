#pragma once

#include <QRect>

#include "platform/ui/Font.h"

namespace pdv {

// The frame the window manager puts around a captioned window: the whole window (frame
// geometry) less its client area, as the three widths the dialog model works with. Left and
// right share one border; top and bottom together make two borders and the caption, so the
// sums stay exact when the frame is uneven.
FrameMetrics FrameOf(const QRect& frame, const QRect& client);

// Shows a small captioned window once, waits until the window manager has framed it (at most
// `waitMs`), and measures the frame. Qt's thread only, with the application made. Without a
// window manager nothing frames the window and the result is no frame at all.
FrameMetrics MeasureWindowFrame(int waitMs = 600);

}  // namespace pdv

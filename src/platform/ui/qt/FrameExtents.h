#pragma once

#include <QMargins>
#include <memory>
#include <optional>

class QWidget;

namespace pdv {

// On X11, asks the window manager for the frame it would put around a window without the window
// being shown: the window-manager hints' _NET_REQUEST_FRAME_EXTENTS, answered by setting
// _NET_FRAME_EXTENTS on the window. Qt's thread only.
class FrameExtentsRequest {
  public:
    // Sends the request for the window, which gets its native window (unmapped) for it. Nothing
    // when Qt does not run on X11 or the window manager does not offer the request.
    static std::unique_ptr<FrameExtentsRequest> Send(QWidget& window);
    ~FrameExtentsRequest();
    FrameExtentsRequest(const FrameExtentsRequest&) = delete;
    FrameExtentsRequest& operator=(const FrameExtentsRequest&) = delete;

    // The frame's left, top, right and bottom widths once the window manager has answered.
    std::optional<QMargins> Answer() const;

  private:
    struct Connection;
    explicit FrameExtentsRequest(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> connection_;
};

}  // namespace pdv

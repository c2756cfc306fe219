#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

#include "delivery/PrinterCaps.h"
#include "delivery/SendTarget.h"
#include "platform/looper/Message.h"

namespace pdv {

// What the send engine needs of its way to one printer. The link posts WM_SEND_WRITABLE
// (wParam = file index) to the engine window when it may be written. All members are for the
// engine's thread.
class SendLink {
  public:
    virtual ~SendLink() = default;
    // 1 when the printer is reachable and still the expected model; sets Caps().
    virtual int Open() = 0;
    virtual int BeginFile(int fileIndex, std::string_view path) = 0;
    // 1 when all bytes were handed over; else 0 with WouldBlock() or HardError() telling why.
    virtual int Write(const void* bytes, std::size_t length) = 0;
    // After a job's last piece: 1 once the printer has taken every byte of the job; 0 while
    // some is still on its way (Queued() says how much), or with HardError() when the
    // connection broke first.
    virtual int Delivered() = 0;
    virtual std::size_t Queued() const = 0;
    // Gives the current file up so that the printer drops what it has of it.
    virtual int AbortFile() = 0;
    virtual int Disconnect() = 0;
    virtual int Reconnect() = 0;
    virtual int WouldBlock() const = 0;
    virtual int HardError() const = 0;
    virtual PrinterCaps Caps() const = 0;
};

using SendLinkFactory = std::function<std::unique_ptr<SendLink>(const SendTarget&, Hwnd engine)>;

}  // namespace pdv

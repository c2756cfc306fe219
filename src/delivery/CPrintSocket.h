#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/looper/Message.h"
#include "platform/net/AsyncTcpSocket.h"

namespace pdv {

// How a print connection paces itself and how long it waits.
struct PrintSocketTiming {
    // A connection that is not up by then is ended and reported like a refused one.
    std::chrono::milliseconds connectTimeout{15000};
    // How long the end of a finished job waits for the printer to close its side.
    std::chrono::milliseconds drainTimeout{3000};
    // The pause after every SendAll (the setup record's SendPause).
    std::chrono::milliseconds sendPause{10};
    // Pauses that give a printer time between one job's connection and the next (the setup
    // record's DisconnectPause and ReconnectPause).
    std::chrono::milliseconds disconnectPause{100};
    std::chrono::milliseconds reconnectPause{300};
};

// The raw print connection of one file to a network printer. Every member is for the thread
// that connected it, whose looper delivers the socket's events.
//
// The engine learns everything through WM_SEND_WRITABLE posted to its window: once when the
// connection is up, after every would-block when more may go, and also when the connection
// failed or did not come up within the connect time-out, so that the piece the engine holds is
// offered and refused with the hard-error flag, as a connection lost while sending would be.
class CPrintSocket {
  public:
    static constexpr uint16_t kPrintPort = 9100;

    CPrintSocket(Hwnd engineWindow, int fileIndex, PrintSocketTiming timing = {});
    // A job the printer has not taken whole is cut (Abort), so that it is not printed short;
    // anything else ends gracefully (Finish).
    ~CPrintSocket();
    CPrintSocket(const CPrintSocket&) = delete;
    CPrintSocket& operator=(const CPrintSocket&) = delete;

    // Starts connecting to host (dotted address or host name). 1 when the connection is made or
    // under way, 0 when it cannot start.
    int Connect(uint16_t port, std::string_view host);

    // Hands the whole piece to the connection. 1 when all of it is taken; 0 with WouldBlock()
    // when the printer cannot take more now, or with HardError() when the connection failed.
    // A piece that was partly taken before a would-block is offered again whole: the bytes
    // already taken are skipped, so none goes twice and none is lost.
    int SendAll(const void* bytes, std::size_t length);

    // After the job's last piece: 1 once the printer has taken every byte (the system holds
    // none unsent or unacknowledged, and the printer has closed its side after the end of
    // data); 0 while some is still on its way, or with HardError() when the connection broke
    // first. The first call sends the end of data.
    int Delivered();
    // Bytes the printer has not acknowledged, as of the last Delivered().
    std::size_t Queued() const { return queued_; }
    // Bytes went out that the printer has not been seen to take whole.
    bool Unfinished() const { return written_ && !delivered_; }

    // Ends a finished job: half-close, drop what the printer still sends back until it closes
    // or the drain time-out passes, then close. Nothing the printer has not read is lost.
    void Finish();
    // Cuts the connection hard; for a file given up.
    void Abort();

    void SetFileIndex(int fileIndex) { fileIndex_ = fileIndex; }
    int WouldBlock() const { return wouldBlock_; }
    int HardError() const { return hardError_; }
    // errno of the failure and its words for the user.
    int LastError() const { return socket_.Error(); }
    std::string LastErrorText() const { return ConnectionErrorText(socket_.Error()); }

    const std::string& Host() const { return host_; }
    uint16_t Port() const { return port_; }
    uint32_t LocalAddress() const { return socket_.LocalAddress(); }
    uint16_t LocalPort() const { return socket_.LocalPort(); }

  private:
    void NotifyEngine() const;

    Hwnd engine_;
    int fileIndex_;
    PrintSocketTiming timing_;
    std::string host_;
    uint16_t port_ = kPrintPort;
    AsyncTcpSocket socket_;
    int wouldBlock_ = 0;
    int hardError_ = 0;
    // The piece that was cut by a would-block, and how much of it the connection took.
    std::vector<uint8_t> cutPiece_;
    std::size_t cutTaken_ = 0;
    bool written_ = false;
    bool delivered_ = false;
    std::size_t queued_ = 0;
};

}  // namespace pdv

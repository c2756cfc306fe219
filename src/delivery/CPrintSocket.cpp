/*
 * Carries one file's raw print job over an AsyncTcpSocket. Connect resets the per-job state and
 * starts connecting. SendAll pushes pieces and records the would-block and hard-error flags, and
 * Delivered drains until the printer has taken everything. Each socket event becomes a message
 * posted to the engine window with the file index. The destructor picks Abort or Finish from
 * Unfinished, so calls run Connect, SendAll as often as needed, then Delivered until it returns 1.
 */
#include "delivery/CPrintSocket.h"

#include <algorithm>
#include <span>
#include <thread>

#include "delivery/SendMessages.h"

namespace pdv {

CPrintSocket::CPrintSocket(Hwnd engineWindow, int fileIndex, PrintSocketTiming timing)
    : engine_(engineWindow), fileIndex_(fileIndex), timing_(timing) {}

CPrintSocket::~CPrintSocket() {
    if (Unfinished()) {
        Abort();
    } else {
        Finish();
    }
}

int CPrintSocket::Connect(uint16_t port, std::string_view host) {
    port_ = port;
    host_ = std::string(host);
    // Every flag and the saved cut are cleared, so a second job on this object does not inherit
    // the last one's state.
    wouldBlock_ = hardError_ = 0;
    cutPiece_.clear();
    cutTaken_ = 0;
    written_ = delivered_ = false;
    queued_ = 0;
    socket_.ResetOnTermination(true);
    // A failed or late connection posts the same message: the engine's next write of its
    // held piece then reports the hard error.
    AsyncTcpSocket::Handlers handlers{[this] { NotifyEngine(); }, [this](int) { NotifyEngine(); }};
    return socket_.Connect(host_, port_, timing_.connectTimeout, std::move(handlers)) ? 1 : 0;
}

// Example: a 1000-byte piece of which 600 were taken before a would-block is saved with cutTaken_
// 600; offering the same bytes again sends only subspan(600). A different piece discards the saved
// cut and goes whole.
int CPrintSocket::SendAll(const void* bytes, std::size_t length) {
    const std::span<const uint8_t> piece(static_cast<const uint8_t*>(bytes), length);
    std::size_t skip = 0;
    if (cutTaken_ > 0 && std::ranges::equal(piece, cutPiece_)) skip = cutTaken_;
    cutPiece_.clear();
    cutTaken_ = 0;

    const auto result = socket_.Send(piece.subspan(skip));
    // The count includes the skipped bytes, so a second would-block on the same piece keeps the
    // running total.
    const std::size_t taken = skip + result.taken;
    if (result.taken > 0) written_ = true;
    int sent = 0;
    switch (result.status) {
        case AsyncTcpSocket::SendStatus::kAllTaken:
            wouldBlock_ = 0;
            sent = 1;
            break;
        case AsyncTcpSocket::SendStatus::kWouldBlock:
            wouldBlock_ = 1;
            if (taken > 0) {
                cutPiece_.assign(piece.begin(), piece.end());
                cutTaken_ = taken;
            }
            break;
        case AsyncTcpSocket::SendStatus::kFailed:
            wouldBlock_ = 0;  // a retry cannot help
            hardError_ = 1;
            break;
    }
    // The pause follows every outcome, failures included.
    if (timing_.sendPause.count() > 0) std::this_thread::sleep_for(timing_.sendPause);
    return sent;
}

// queued_ is refreshed on each call, so Queued() reflects only the latest drain.
int CPrintSocket::Delivered() {
    const auto state = socket_.Drain();
    queued_ = state.queued;
    switch (state.status) {
        case AsyncTcpSocket::DrainStatus::kDelivered:
            delivered_ = true;
            return 1;
        case AsyncTcpSocket::DrainStatus::kQueued:
            return 0;
        case AsyncTcpSocket::DrainStatus::kFailed:
            wouldBlock_ = 0;
            hardError_ = 1;
            return 0;
    }
    return 0;
}

void CPrintSocket::Finish() {
    socket_.CloseGracefully(timing_.drainTimeout);
}

void CPrintSocket::Abort() {
    socket_.CloseHard();
}

void CPrintSocket::NotifyEngine() const {
    PostWritable(engine_, fileIndex_);
}

}  // namespace pdv

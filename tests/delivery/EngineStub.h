#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "delivery/CPrintSocket.h"
#include "delivery/SendMessages.h"
#include "platform/looper/Looper.h"
#include "platform/looper/WindowRegistry.h"

namespace pdv::test {

// The part of the send engine a transport serves: a window on the test thread's looper that
// counts the writable messages, and the engine's way of offering pieces: the first piece waits
// for the first writable message, a refused piece is kept and offered again whole after the
// next one, and a hard error gives the piece up.
class EngineStub : public Receiver {
  public:
    enum class Outcome { kSent, kHardError, kNoWritable };

    EngineStub() : handle_(*this) { looper_.SetTimer(handle_.get(), kTick, kTickInterval); }

    Hwnd Window() const { return handle_.get(); }
    int Writables() const { return writables_; }
    const std::vector<WParam>& FileIndexes() const { return indexes_; }
    int WouldBlocks() const { return wouldBlocks_; }

    // Runs the loop until `count` writable messages have come or the limit passes.
    bool WaitForWritables(int count, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        looper_.RunUntil(
            [&] { return writables_ >= count || std::chrono::steady_clock::now() > deadline; });
        return writables_ >= count;
    }

    // Offers one piece until it is taken, as the engine does.
    template <class Link>
    Outcome Offer(Link& link, const void* bytes, std::size_t length) {
        for (;;) {
            if (!Writable()) return Outcome::kNoWritable;
            const int seen = writables_;
            if (link.Write(bytes, length)) return Outcome::kSent;
            if (link.HardError()) return Outcome::kHardError;
            ++wouldBlocks_;
            if (!WaitForWritables(seen + 1, offerLimit_)) return Outcome::kNoWritable;
        }
    }
    template <class Link>
    Outcome Offer(Link& link, const std::string& piece) {
        return Offer(link, piece.data(), piece.size());
    }

    // How long one refused piece waits for the printer before Offer gives up.
    void SetOfferLimit(std::chrono::milliseconds limit) { offerLimit_ = limit; }
    // Turns the loop for a while.
    void Turn(std::chrono::milliseconds time) { WaitForWritables(writables_ + 1000000, time); }

    // A new connection (after Reconnect or a new link) starts unwritable again.
    void ExpectNewConnection() { writablesAtConnect_ = writables_; }

  private:
    static constexpr TimerId kTick = 99;
    // Ticks only keep the loop turning so that its deadlines are seen.
    static constexpr std::chrono::milliseconds kTickInterval{20};

    bool Writable() { return WaitForWritables(writablesAtConnect_ + 1); }

    void HandleMessage(Message& message) override {
        if (message.msg != WM_SEND_WRITABLE) return;
        ++writables_;
        indexes_.push_back(message.wparam);
    }

    Looper looper_;
    WindowHandle handle_;
    int writables_ = 0;
    int writablesAtConnect_ = 0;
    int wouldBlocks_ = 0;
    std::chrono::milliseconds offerLimit_{10000};
    std::vector<WParam> indexes_;
};

// A socket under the names Offer uses of a link.
struct SocketAsLink {
    CPrintSocket& socket;
    int Write(const void* bytes, std::size_t length) { return socket.SendAll(bytes, length); }
    int HardError() const { return socket.HardError(); }
};

}  // namespace pdv::test

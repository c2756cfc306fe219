#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include "platform/looper/Looper.h"
#include "platform/looper/WindowRegistry.h"

namespace pdv::test {

// What a window saw, in order.
struct Seen {
    Hwnd hwnd;
    MessageId msg;
    WParam wparam;
    friend bool operator==(const Seen&, const Seen&) = default;
};

// A window of the calling thread that records every message and may act on it.
class Recorder : public Receiver {
  public:
    explicit Recorder(std::function<void(Message&)> onMessage = {})
        : onMessage_(std::move(onMessage)) {}

    void HandleMessage(Message& message) override {
        seen.push_back({message.hwnd, message.msg, message.wparam});
        if (onMessage_) onMessage_(message);
    }
    Hwnd hwnd() const { return handle_.get(); }
    std::size_t Count(MessageId msg) const {
        std::size_t n = 0;
        for (const auto& s : seen) n += s.msg == msg;
        return n;
    }

    std::vector<Seen> seen;

  private:
    std::function<void(Message&)> onMessage_;
    WindowHandle handle_{*this};  // last: unregistered before the rest goes
};

// A record that counts its live copies, to prove that every payload is freed exactly once.
struct Counted {
    static inline std::atomic<int> live{0};
    explicit Counted(int v) : value(v) { ++live; }
    ~Counted() { --live; }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    int value;
};

inline PayloadPtr CountedPayload(int value) {
    return MakePayload<Counted>(value);
}

}  // namespace pdv::test

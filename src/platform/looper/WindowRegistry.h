#pragma once

#include <memory>

#include "platform/looper/Message.h"

namespace pdv {

class Looper;
class MessageQueue;

// What a window handle leads to: the object that handles the window's messages.
class Receiver {
  public:
    virtual ~Receiver() = default;
    virtual void HandleMessage(Message& message) = 0;
};

// The process-wide table of window handles. A window belongs to the looper of the thread that
// registered it: its messages are dispatched there, and it is unregistered there too.
class WindowRegistry {
  public:
    // Gives `receiver` a new handle on the calling thread's looper; 0 when this thread has none.
    static Hwnd Register(Receiver& receiver);
    // Ends the handle: later posts fail, messages already queued are dropped at dispatch and the
    // window's timers stop. Call it on the owning thread, before the receiver is destroyed.
    static void Unregister(Hwnd hwnd);
    static bool IsWindow(Hwnd hwnd);

  private:
    friend class Looper;
    struct Target {
        Receiver* receiver = nullptr;
        Looper* owner = nullptr;
        std::shared_ptr<MessageQueue> queue;
    };
    struct Table;
    static Table& Windows();

    static std::shared_ptr<MessageQueue> QueueOf(Hwnd hwnd);
    // The receiver, when the window exists and belongs to `owner`.
    static Receiver* ReceiverOf(Hwnd hwnd, const Looper& owner);
    static void UnregisterAllOf(const Looper& owner);
};

// Registers a receiver for as long as this object lives; the usual member of a window class.
class WindowHandle {
  public:
    explicit WindowHandle(Receiver& receiver) : hwnd_(WindowRegistry::Register(receiver)) {}
    ~WindowHandle() { WindowRegistry::Unregister(hwnd_); }
    WindowHandle(const WindowHandle&) = delete;
    WindowHandle& operator=(const WindowHandle&) = delete;

    Hwnd get() const { return hwnd_; }

  private:
    Hwnd hwnd_;
};

}  // namespace pdv

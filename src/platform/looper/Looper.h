#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/looper/LooperRef.h"
#include "platform/looper/Message.h"

namespace pdv {

class MessageQueue;
struct Envelope;

// What a watched descriptor is ready for. Error and Hangup are reported whatever was asked.
using IoEvents = unsigned;
namespace io {
inline constexpr IoEvents kNone = 0;
inline constexpr IoEvents kReadable = 1;
inline constexpr IoEvents kWritable = 2;
inline constexpr IoEvents kError = 4;
inline constexpr IoEvents kHangup = 8;
}  // namespace io

using WatchId = std::uint64_t;
using TimerId = std::uintptr_t;

// The message loop of one thread; at most one per thread, created and destroyed on it.
//
// The loop works in rounds. A round waits (poll) until something is due: a message posted to
// the queue, a watched descriptor that is ready, or the next timer. It then takes, in this order,
// every message posted so far, one event per ready descriptor and one WM_TIMER per due timer, and
// dispatches them one by one. Nested loops (a modal window's RunUntil) take their messages from
// the same round, so nothing overtakes what was posted before it, and a nested loop delivers
// everything the outer one would: messages of every window of the thread, thread messages,
// timers and descriptor events.
//
// All members except the posting ones and Ref() are for the owning thread only.
class Looper {
  public:
    Looper();
    ~Looper();
    Looper(const Looper&) = delete;
    Looper& operator=(const Looper&) = delete;

    // The calling thread's looper, or nullptr.
    static Looper* Current();

    // Posts to a window from any thread. False when the handle is gone or its thread has ended;
    // the payload is then freed.
    static bool Post(Hwnd hwnd, MessageId msg, WParam wparam = 0, LParam lparam = 0,
                     PayloadPtr payload = nullptr);
    // Posts a thread message (hwnd 0) to this looper, from any thread.
    bool PostThread(MessageId msg, WParam wparam = 0, LParam lparam = 0,
                    PayloadPtr payload = nullptr);
    // Posts WM_QUIT with the code as wparam: it ends the innermost running loop when it is taken.
    void PostQuit(int code) { PostThread(WM_QUIT, static_cast<WParam>(code)); }
    LooperRef Ref() const;

    // Receives the thread messages; without a handler they are dropped (payload freed).
    void SetThreadHandler(std::function<void(Message&)> handler);

    // Posts WM_TIMER (wparam = id) to the window every `interval` (10 ms to 2^31 - 1 ms) until
    // killed or the window is gone. Setting an existing id restarts it with the new interval. A
    // tick that is still queued is not repeated, and no tick arrives after KillTimer. The window
    // must belong to this looper.
    bool SetTimer(Hwnd hwnd, TimerId id, std::chrono::milliseconds interval);
    bool KillTimer(Hwnd hwnd, TimerId id);

    // Calls `callback` on this thread while `fd` is ready for what `interest` asks (level
    // triggered: a callback that does not read or write is called again next round). Interest
    // kNone pauses the watch. The descriptor stays the caller's; unwatch it before closing it.
    WatchId Watch(int fd, IoEvents interest, std::function<void(IoEvents)> callback);
    bool SetWatchInterest(WatchId watch, IoEvents interest);
    bool Unwatch(WatchId watch);

    // Runs until WM_QUIT is taken and returns its code.
    int Run();
    // Runs a (possibly nested) loop until `done` answers true, checked before each message, or
    // until WM_QUIT is taken. Returns nullopt when `done` ended it, else the quit code; a nested
    // loop then posts the WM_QUIT again so that the loop outside it ends too.
    std::optional<int> RunUntil(const std::function<bool()>& done);
    // Number of loops running on this thread (0 outside any loop).
    int Depth() const { return depth_; }

  private:
    struct Timer;
    struct FdWatch;

    std::optional<int> Step();
    void Collect();
    void Poll(std::optional<std::chrono::steady_clock::duration> timeout);
    void QueueDueTimers(std::chrono::steady_clock::time_point now);
    void Dispatch(Envelope& envelope);
    void DispatchTimer(Envelope& envelope);
    void DispatchIo(const Envelope& envelope);
    void DropTimersOf(Hwnd hwnd);
    friend class WindowRegistry;

    std::shared_ptr<MessageQueue> queue_;
    std::vector<Envelope> ready_;  // the current round; nested loops share it
    std::size_t next_ = 0;
    std::vector<Timer> timers_;
    std::vector<FdWatch> watches_;
    std::function<void(Message&)> threadHandler_;
    std::uint64_t serial_ = 0;  // tells a timer's settings apart
    WatchId nextWatch_ = 1;
    int depth_ = 0;
};

}  // namespace pdv

/*
 * Runs a thread on its own looper: Start waits until Main has published the looper reference, and
 * Main runs either the worker or InitInstance, Run and ExitInstance, then stores the exit code
 * under the mutex and wakes WaitFor.
 */
#include "platform/looper/Thread.h"

#include <system_error>

#include "platform/looper/TimedWait.h"

namespace pdv {

Thread::~Thread() {
    if (!thread_.joinable()) return;
    // Pending messages drain before the quit is taken.
    loop_.PostQuit(0);
    thread_.join();
}

bool Thread::Start() {
    {
        std::lock_guard lock(mutex_);
        if (started_) return false;
        started_ = true;
    }
    Event ready;
    try {
        thread_ = std::thread([this, &ready] { Main(ready); });
    } catch (const std::system_error&) {
        // Clearing the flag lets a later Start try again.
        std::lock_guard lock(mutex_);
        started_ = false;
        return false;
    }
    // `ready` lives in this stack frame, so Start must not return before Main has set it.
    ready.Wait();
    return true;
}

void Thread::Main(Event& ready) {
    int code = 0;
    {
        Looper looper;
        looper.SetThreadHandler([this](Message& message) { HandleThreadMessage(message); });
        loop_ = looper.Ref();
        ready.Set();  // the starter goes on; `ready` is not touched again
        if (work_) {
            code = work_();
        } else {
            // A failed InitInstance skips the loop and leaves quitCode_ unchanged for
            // ExitInstance.
            if (InitInstance()) quitCode_ = looper.Run();
            code = ExitInstance();
        }
    }  // the looper ends here: later posts fail and queued payloads are freed
    {
        std::lock_guard lock(mutex_);
        exitCode_ = code;
    }
    ended_.notify_all();
}

bool Thread::PostThreadMessage(MessageId msg, WParam wparam, LParam lparam,
                               PayloadPtr payload) const {
    return loop_.PostThread(msg, wparam, lparam, std::move(payload));
}

std::optional<int> Thread::ExitCode() const {
    std::lock_guard lock(mutex_);
    return exitCode_;
}

WaitResult WaitFor(const Thread& thread, std::chrono::milliseconds timeout) {
    std::unique_lock lock(thread.mutex_);
    // A thread that never started will never store an exit code, so the predicate could never
    // become true.
    if (!thread.started_) return WaitResult::Signalled;
    return TimedWait(thread.ended_, lock, timeout, [&] { return thread.exitCode_.has_value(); });
}

}  // namespace pdv

#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/looper/Thread.h"
#include "platform/ui/Dialog.h"

namespace pdv {

// Drives windows that run on other threads, as a person would, on any backend. Every action
// posts the input to the window and returns once the window has handled it (and whatever it
// posted to itself before), so the next read sees the result. Actions answer false when the
// window is gone or did not answer within the time-out. Never drive a window of the calling
// thread: the driver waits for it.
class WindowDriver {
  public:
    explicit WindowDriver(std::chrono::milliseconds timeout = std::chrono::seconds(5))
        : timeout_(timeout) {}

    bool Post(Hwnd hwnd, UserInput input);
    bool Click(Hwnd hwnd, int id);
    bool DoubleClick(Hwnd hwnd, int id, int row = -1);
    bool Type(Hwnd hwnd, int id, std::string_view text);
    bool Paste(Hwnd hwnd, int id, std::string_view text);
    bool Key(Hwnd hwnd, int id, int key, bool shift = false);
    bool Focus(Hwnd hwnd, int id);
    bool ClickRow(Hwnd hwnd, int id, int row, bool extend = false);
    bool CheckRow(Hwnd hwnd, int id, int row, bool on);
    bool SelectRows(Hwnd hwnd, int id, std::vector<int> rows);
    bool SelectItem(Hwnd hwnd, int id, int index);
    bool Spin(Hwnd hwnd, int id, int delta);
    bool ClickColumn(Hwnd hwnd, int id, int column);
    bool Close(Hwnd hwnd);
    bool SysCommand(Hwnd hwnd, unsigned command);
    bool DropFiles(Hwnd hwnd, std::vector<std::string> files);

    // Runs `read` on the window's thread and gives its result; nothing when the window is gone.
    template <class F>
    auto Inspect(Hwnd hwnd, F read) -> std::optional<std::invoke_result_t<F, const Dialog&>> {
        using R = std::invoke_result_t<F, const Dialog&>;
        auto promise = std::make_shared<std::promise<R>>();
        auto future = promise->get_future();
        // Only the task holds the promise: a window that goes before running it drops the task,
        // which breaks the promise and ends the wait at once.
        if (!PostWindowTask(hwnd, [promise = std::move(promise), read](Dialog& d) {
                promise->set_value(read(d));
            }))
            return std::nullopt;
        if (future.wait_for(timeout_) != std::future_status::ready) return std::nullopt;
        try {
            return future.get();
        } catch (const std::future_error&) {
            return std::nullopt;
        }
    }
    // Waits until everything posted to the window so far is handled.
    bool Sync(Hwnd hwnd);
    std::string Dump(Hwnd hwnd);
    std::string Text(Hwnd hwnd, int id);

  protected:
    std::chrono::milliseconds timeout_;
};

// Runs a dialog modally on a thread of its own: `make` builds it there, DoModal runs, the
// result is kept. Join with Wait (false on time-out).
class ModalThread {
  public:
    explicit ModalThread(std::function<std::unique_ptr<Dialog>()> make);
    ~ModalThread();
    bool Wait(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    DialogResult Result() const { return result_; }
    const Thread& GetThread() const { return thread_; }

  private:
    DialogResult result_ = DialogResult::None;
    Thread thread_;
};

}  // namespace pdv

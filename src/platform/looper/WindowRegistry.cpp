/*
 * Keeps one process-wide map from each handle to its receiver, owning looper and that looper's
 * queue, behind a shared mutex: lookups take it shared, changes take it exclusively. QueueOf gives
 * a poster the window's queue, while ReceiverOf hands the receiver only to the owning looper.
 * Unregister drops the window's timers at once only when it is called on the owner's thread.
 */
#include "platform/looper/WindowRegistry.h"

#include <shared_mutex>
#include <unordered_map>

#include "platform/looper/Looper.h"
#include "platform/looper/MessageQueue.h"

namespace pdv {

struct WindowRegistry::Table {
    std::shared_mutex mutex;
    std::unordered_map<Hwnd, Target> windows;
    Hwnd last = 0;
};

WindowRegistry::Table& WindowRegistry::Windows() {
    // Built on first use, thread-safely, as a function-local static.
    static Table table;
    return table;
}

Hwnd WindowRegistry::Register(Receiver& receiver) {
    Looper* owner = Looper::Current();
    // Without a looper nothing could dispatch the window's messages, so 0, meaning no window, is
    // returned.
    if (!owner) return 0;
    Table& table = Windows();
    std::unique_lock lock(table.mutex);
    const Hwnd hwnd = ++table.last;
    table.windows.emplace(hwnd, Target{&receiver, owner, owner->queue_});
    return hwnd;
}

void WindowRegistry::Unregister(Hwnd hwnd) {
    if (hwnd == 0) return;
    Looper* owner = nullptr;
    {
        Table& table = Windows();
        std::unique_lock lock(table.mutex);
        auto found = table.windows.find(hwnd);
        if (found == table.windows.end()) return;
        owner = found->second.owner;
        table.windows.erase(found);
    }
    // Elsewhere the owner drops the timers itself when they next come due.
    if (owner == Looper::Current()) owner->DropTimersOf(hwnd);
}

bool WindowRegistry::IsWindow(Hwnd hwnd) {
    Table& table = Windows();
    std::shared_lock lock(table.mutex);
    return table.windows.contains(hwnd);
}

std::shared_ptr<MessageQueue> WindowRegistry::QueueOf(Hwnd hwnd) {
    Table& table = Windows();
    std::shared_lock lock(table.mutex);
    auto found = table.windows.find(hwnd);
    return found == table.windows.end() ? nullptr : found->second.queue;
}

Receiver* WindowRegistry::ReceiverOf(Hwnd hwnd, const Looper& owner) {
    Table& table = Windows();
    std::shared_lock lock(table.mutex);
    auto found = table.windows.find(hwnd);
    // Another looper gets nullptr, so no looper calls into another thread's receiver.
    if (found == table.windows.end() || found->second.owner != &owner) return nullptr;
    return found->second.receiver;
}

void WindowRegistry::UnregisterAllOf(const Looper& owner) {
    Table& table = Windows();
    std::unique_lock lock(table.mutex);
    // Drops every window of that looper in one exclusive pass.
    std::erase_if(table.windows, [&](const auto& entry) { return entry.second.owner == &owner; });
}

}  // namespace pdv

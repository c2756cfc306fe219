#pragma once

#include <functional>
#include <future>
#include <type_traits>
#include <utility>

namespace pdv::gui {

// Qt's widgets live on the process's main thread, while the program's own threads own their
// windows. The program's threads touch widgets only through these calls; what the user does
// comes back to them as messages posted to their loopers.

// True on the thread that runs Qt's event loop.
bool OnGuiThread();

// Queues `work` on Qt's thread and returns at once. Work queued from one thread runs in the
// order it was queued. False when there is no Qt application (the work is dropped).
bool Post(std::function<void()> work);

// Runs `work` on Qt's thread and waits for its result; runs it at once when called there.
// Qt's thread never waits for the program's threads, so this cannot deadlock as long as Qt's
// loop runs, which it does until every program thread has ended.
template <class Work>
auto Call(Work&& work) -> std::invoke_result_t<Work&> {
    using Result = std::invoke_result_t<Work&>;
    if (OnGuiThread()) return work();
    std::packaged_task<Result()> task(std::forward<Work>(work));
    std::future<Result> result = task.get_future();
    // Without a Qt application there are no widgets to race with.
    if (!Post([&task] { task(); })) task();
    return result.get();
}

}  // namespace pdv::gui

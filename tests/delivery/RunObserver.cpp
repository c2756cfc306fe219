/*
 * Records into one RunLog, under one mutex, every message the engine sends to a result window and
 * to the progress windows it launches; each window is served by its own thread and looper. Every
 * change goes through Record, which wakes waiters on the condition variable, so WaitFor and
 * SyncResults block until a predicate on the log holds. The constructor starts the result window's
 * thread and waits for its handle. Launcher hands the engine a function that starts one progress
 * thread per call.
 */
#include "delivery/RunObserver.h"

#include <future>

#include "platform/looper/Looper.h"
#include "platform/looper/WindowRegistry.h"

namespace pdv::test {

namespace {

// A private message: the queue handles messages in order, so this one's arrival shows that all
// earlier ones were handled.
constexpr MessageId kSyncMessage = WM_USER + 900;

class CallbackWindow : public Receiver {
  public:
    explicit CallbackWindow(std::function<void(Message&)> handle) : handle_(std::move(handle)) {}
    void HandleMessage(Message& message) override { handle_(message); }

  private:
    std::function<void(Message&)> handle_;
};

}  // namespace

RunObserver::RunObserver() {
    std::promise<Hwnd> window;
    auto made = window.get_future();
    // window is captured by reference, and made.get() below waits for set_value, so the
    // constructor returns only once the handle exists.
    resultThread_ = std::make_unique<Thread>([this, &window] {
        CallbackWindow receiver([this](Message& message) {
            if (message.msg == kSyncMessage) Record([](RunLog& log) { ++log.syncs; });
            if (message.msg != WM_RESULT_RECORD) return;
            const ResultRecord* record = message.PayloadAs<ResultRecord>();
            // A record message without a payload is ignored.
            if (record) Record([&](RunLog& log) { log.results.push_back(*record); });
        });
        WindowHandle handle(receiver);
        window.set_value(handle.get());
        return Looper::Current()->Run();
    });
    resultThread_->Start();
    resultWindow_ = made.get();
}

RunObserver::~RunObserver() {
    // Quit is posted and then waited for, so the thread is gone before the members it uses are.
    resultThread_->PostQuit(0);
    pdv::WaitFor(*resultThread_);
}

ProgressLauncher RunObserver::Launcher() {
    return [this](const ProgressStart& start) -> std::unique_ptr<Thread> {
        Record([&](RunLog& log) {
            log.engine = start.EngineWindow;
            ++log.progressWindowsStarted;
        });
        const Hwnd engine = start.EngineWindow;
        auto thread = std::make_unique<Thread>([this, engine] {
            bool closed = false;
            CallbackWindow receiver([this, &closed](Message& message) {
                ProgressEvent event{message.msg, message.wparam, message.lparam, {}};
                if (const ProgressFile* file = message.PayloadAs<ProgressFile>())
                    event.path = file->Path.view();
                Record([&](RunLog& log) { log.progress.push_back(event); });
                if (message.msg == WM_PROGRESS_DONE || message.msg == WM_PROGRESS_CANCEL)
                    closed = true;
            });
            WindowHandle handle(receiver);
            const Hwnd hwnd = handle.get();
            Record([hwnd](RunLog& log) { log.progressWindow = hwnd; });
            // Posts READY back to the engine, with this window's handle in lparam and
            // kProgressPlace as the payload.
            Looper::Post(engine, WM_PROGRESS_READY, 0, static_cast<LParam>(hwnd),
                         MakePayload<Rect>(kProgressPlace));
            // Runs until DONE or CANCEL arrives; then the window ends and progressWindowsEnded is
            // counted.
            Looper::Current()->RunUntil([&] { return closed; });
            Record([](RunLog& log) { ++log.progressWindowsEnded; });
            return 0;
        });
        thread->Start();
        return thread;
    };
}

RunLog RunObserver::Log() const {
    std::lock_guard lock(mutex_);
    return log_;
}

bool RunObserver::WaitFor(const std::function<bool(const RunLog&)>& done,
                          std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return done(log_); });
}

bool RunObserver::SyncResults() {
    // syncs is read before posting, so only an increment caused by this marker ends the wait.
    const int before = Log().syncs;
    return Looper::Post(resultWindow_, kSyncMessage) &&
           WaitFor([before](const RunLog& log) { return log.syncs > before; });
}

void RunObserver::PressCancel() const {
    Looper::Post(Log().engine, WM_PROGRESS_CANCEL);
}

void RunObserver::Record(const std::function<void(RunLog&)>& change) {
    std::lock_guard lock(mutex_);
    change(log_);
    changed_.notify_all();
}

}  // namespace pdv::test

#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "discovery/CDeviceSearch.h"
#include "platform/ui/headless/HeadlessDriver.h"
#include "support/Watchdog.h"

namespace pdv::test {

// The headless backend, also keeping every position a progress bar was given, per window.
class BarRecorder : public HeadlessBackend {
  public:
    void ControlChanged(const Dialog& dialog, const Control& control,
                        const ControlChange& change) override {
        HeadlessBackend::ControlChanged(dialog, control, change);
        if (control.Kind() != ControlKind::ProgressBar || !(change.what & change::kState)) return;
        std::lock_guard lock(mutex_);
        positions_[dialog.GetHwnd()].push_back(static_cast<const ProgressBar&>(control).Position());
    }
    std::vector<int> Positions(Hwnd hwnd) const {
        std::lock_guard lock(mutex_);
        const auto found = positions_.find(hwnd);
        return found == positions_.end() ? std::vector<int>{} : found->second;
    }

  private:
    mutable std::mutex mutex_;
    std::map<Hwnd, std::vector<int>> positions_;
};

// A device search that sends nothing anywhere: it reports the broadcast over at once, then
// returns what the test tells it to, or, when told so, nothing as soon as it sees the abort flag.
class FakeSearch {
  public:
    SearchFunction Function() {
        return [this](const SearchRequest& request, const std::atomic<int32_t>& abort,
                      const std::function<void()>& broadcastOver) {
            broadcastOver();
            std::unique_lock lock(mutex_);
            request_ = &request;
            abort_ = &abort;
            changed_.notify_all();
            // The flag is a plain value, not an event: look at it now and then.
            while (!answer_ && !(endOnAbort_ && abort.load() == 1))
                changed_.wait_for(lock, std::chrono::milliseconds(5));
            // The flag belongs to the coordinator, which may go once the search has returned.
            lastAbort_ = abort.load();
            abort_ = nullptr;
            ended_ = true;
            changed_.notify_all();
            if (answer_) return *answer_;
            return std::optional<SearchResult>();
        };
    }
    // The search returns `result` now (none: aborted or failed).
    void Answer(std::optional<SearchResult> result) {
        std::lock_guard lock(mutex_);
        answer_ = std::move(result);
        changed_.notify_all();
    }
    // Ready for the next window's search, the last one having ended.
    void Reset() {
        std::lock_guard lock(mutex_);
        answer_.reset();
        endOnAbort_ = false;
        ended_ = false;
        request_ = nullptr;
        abort_ = nullptr;
        lastAbort_ = -1;
    }
    void EndOnAbort() {
        std::lock_guard lock(mutex_);
        endOnAbort_ = true;
    }
    // Waits until the search runs; the request it was given.
    const SearchRequest* WaitForRun() {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(5), [this] { return request_ != nullptr; });
        return request_;
    }
    bool WaitForEnd() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(5), [this] { return ended_; });
    }
    // The abort flag as the search sees it, or saw it last when it ended; -1 before it ran.
    int32_t AbortFlag() {
        std::lock_guard lock(mutex_);
        return abort_ ? abort_->load() : lastAbort_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<std::optional<SearchResult>> answer_;
    bool endOnAbort_ = false;
    bool ended_ = false;
    const SearchRequest* request_ = nullptr;
    const std::atomic<int32_t>* abort_ = nullptr;
    int32_t lastAbort_ = -1;
};

// A printer as a search finds it.
inline DeviceInfo FoundPrinter(const char* model, std::uint8_t last) {
    DeviceInfo device{};
    device.ModelName = model;
    device.IpAddress[0] = 192;
    device.IpAddress[1] = 168;
    device.IpAddress[2] = 1;
    device.IpAddress[3] = last;
    return device;
}

// Runs a window modally on a thread of its own, as its opener would: `done` sees it once DoModal
// returned, before it goes. A window still open when this goes ends as with WM_QUIT.
class WindowRun {
  public:
    WindowRun(std::function<std::unique_ptr<Dialog>()> make, std::function<void(Dialog&)> done)
        : thread_([this, make = std::move(make), done = std::move(done)] {
              auto dialog = make();
              result_ = dialog->DoModal();
              if (done) done(*dialog);
              return 0;
          }) {
        thread_.Start();
    }
    ~WindowRun() { thread_.PostQuit(0); }
    bool Wait(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        return WaitFor(thread_, timeout) == WaitResult::Signalled;
    }
    // Read after Wait.
    DialogResult Result() const { return result_; }
    const Thread& GetThread() const { return thread_; }

  private:
    DialogResult result_ = DialogResult::None;
    Thread thread_;
};

// The windows of a search on the headless backend, each run modally on a thread of its own.
class SearchWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto backend = std::make_unique<BarRecorder>();
        ui = backend.get();
        previous = InstallBackend(std::move(backend));
        driver = std::make_unique<HeadlessDriver>(*ui);
    }
    void TearDown() override {
        // A search still waiting ends, so that a window still open can go.
        search.Answer(std::nullopt);
        modal.reset();
        driver.reset();
        InstallBackend(std::move(previous));
    }
    // Runs the window `make` gives modally and waits for it to show.
    Hwnd Open(std::function<std::unique_ptr<Dialog>()> make, std::string_view name,
              std::function<void(Dialog&)> done = {}) {
        modal.reset();
        modal = std::make_unique<WindowRun>(std::move(make), std::move(done));
        const auto hwnd = driver->WaitForWindow(name);
        EXPECT_TRUE(hwnd.has_value()) << name;
        return hwnd.value_or(0);
    }
    // The window's result once it closed by itself.
    DialogResult Closed() {
        EXPECT_TRUE(modal->Wait());
        return modal->Result();
    }
    template <class F>
    auto Read(Hwnd hwnd, F read) {
        auto value = driver->Inspect(hwnd, read);
        EXPECT_TRUE(value.has_value());
        return value.value_or(decltype(read(std::declval<const Dialog&>())){});
    }

    const std::string languageFile = std::string(PDV_SOURCE_DIR) + "/dist/English.ini";
    Watchdog watchdog{std::chrono::seconds(60)};
    FakeSearch search;  // outlives the window that runs it
    BarRecorder* ui = nullptr;
    std::unique_ptr<Backend> previous;
    std::unique_ptr<HeadlessDriver> driver;
    std::unique_ptr<WindowRun> modal;
};

}  // namespace pdv::test

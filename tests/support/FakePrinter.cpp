/*
 * Links the engine to a FakePrinter. Factory hands out one FakeLink per send, each holding the
 * printer by shared pointer. Link calls record what they see in the printer's state under its
 * mutex and wake WaitFor through the condition variable. The test arms faults with the printer's
 * setters, and the link uses them up on the next write or delivery check, reporting them through
 * WouldBlock and HardError.
 */
#include "support/FakePrinter.h"

#include "delivery/SendMessages.h"
#include "platform/looper/Looper.h"

namespace pdv::test {

// The engine's link to a FakePrinter: a new job per file, writes that the printer may refuse.
class FakeLink : public SendLink {
  public:
    FakeLink(std::shared_ptr<FakePrinter> printer, Hwnd engine)
        : printer_(std::move(printer)), engine_(engine) {}

    int Open() override {
        std::lock_guard lock(printer_->mutex_);
        ++printer_->state_.openAttempts;
        // The engine's handle is recorded so that SetReading can later post a writable message to
        // it.
        printer_->engine_ = engine_;
        printer_->changed_.notify_all();
        return printer_->reachable_ ? 1 : 0;
    }
    int BeginFile(int fileIndex, std::string_view path) override {
        {
            std::lock_guard lock(printer_->mutex_);
            printer_->state_.jobs.push_back({fileIndex, std::string(path), {}, false});
            printer_->changed_.notify_all();
        }
        fileIndex_ = fileIndex;
        // The new job is announced as writable at once, by a post to the engine's looper rather
        // than a direct call.
        Looper::Post(engine_, WM_SEND_WRITABLE, static_cast<WParam>(fileIndex));
        return 1;
    }
    int Write(const void* bytes, std::size_t length) override {
        std::lock_guard lock(printer_->mutex_);
        // Relies on BeginFile having added a job; each write goes to the latest one.
        auto& job = printer_->state_.jobs.back();
        const char* text = static_cast<const char*>(bytes);
        if (printer_->resetAfter_ >= 0 &&
            static_cast<std::size_t>(printer_->resetAfter_) < length) {
            job.bytes.append(text, static_cast<std::size_t>(printer_->resetAfter_));
            printer_->resetAfter_ = -1;
            hardError_ = 1;
            printer_->changed_.notify_all();
            return 0;
        }
        if (printer_->stopAfter_ >= 0 &&
            job.bytes.size() >= static_cast<std::size_t>(printer_->stopAfter_)) {
            printer_->reading_ = false;
            printer_->stopAfter_ = -1;
        }
        if (!printer_->reading_) {
            wouldBlock_ = 1;
            ++printer_->state_.refusedWrites;
            printer_->changed_.notify_all();
            return 0;
        }
        if (printer_->resetAfter_ >= 0) printer_->resetAfter_ -= static_cast<long>(length);
        job.bytes.append(text, length);
        wouldBlock_ = 0;
        printer_->changed_.notify_all();
        return 1;
    }
    int Delivered() override {
        std::lock_guard lock(printer_->mutex_);
        ++printer_->state_.deliveryChecks;
        printer_->changed_.notify_all();
        // An armed reset is used up by one delivery check, which fails hard instead of reporting
        // held or delivered.
        if (printer_->resetHeld_) {
            printer_->resetHeld_ = false;
            hardError_ = 1;
            return 0;
        }
        return printer_->holding_ ? 0 : 1;
    }
    std::size_t Queued() const override {
        std::lock_guard lock(printer_->mutex_);
        return printer_->holding_ && !printer_->state_.jobs.empty()
                   ? printer_->state_.jobs.back().bytes.size()
                   : 0;
    }
    int AbortFile() override {
        std::lock_guard lock(printer_->mutex_);
        if (!printer_->state_.jobs.empty()) printer_->state_.jobs.back().aborted = true;
        printer_->changed_.notify_all();
        return 1;
    }
    int Disconnect() override { return 1; }
    int Reconnect() override {
        std::lock_guard lock(printer_->mutex_);
        // Reconnecting depends only on reachability and, unlike Open, is not counted.
        return printer_->reachable_ ? 1 : 0;
    }
    int WouldBlock() const override { return wouldBlock_; }
    int HardError() const override { return hardError_; }
    PrinterCaps Caps() const override { return printer_->caps_; }

  private:
    std::shared_ptr<FakePrinter> printer_;
    Hwnd engine_;
    int fileIndex_ = 0;
    int wouldBlock_ = 0;
    int hardError_ = 0;
};

void FakePrinter::SetReachable(bool reachable) {
    std::lock_guard lock(mutex_);
    reachable_ = reachable;
}

void FakePrinter::SetReading(bool reading, bool notify) {
    Hwnd engine = 0;
    {
        std::lock_guard lock(mutex_);
        reading_ = reading;
        engine = engine_;
    }
    // The post happens outside the lock, and only once Open has recorded an engine.
    if (reading && notify && engine) Looper::Post(engine, WM_SEND_WRITABLE);
}

void FakePrinter::StopReadingAfter(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    stopAfter_ = static_cast<long>(bytes);
}

void FakePrinter::ResetAfter(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    resetAfter_ = static_cast<long>(bytes);
}

void FakePrinter::HoldJobs(bool hold, bool reset) {
    std::lock_guard lock(mutex_);
    holding_ = hold;
    resetHeld_ = reset;
}

PrinterState FakePrinter::State() const {
    std::lock_guard lock(mutex_);
    return state_;
}

bool FakePrinter::WaitFor(const std::function<bool(const PrinterState&)>& done,
                          std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // The predicate is rechecked under the lock on each notify, so a change made before the wait
    // starts is not missed.
    return changed_.wait_for(lock, timeout, [&] { return done(state_); });
}

SendLinkFactory FakePrinter::Factory() {
    // shared_from_this requires the printer to be owned by a shared_ptr already.
    auto self = shared_from_this();
    return [self](const SendTarget&, Hwnd engine) -> std::unique_ptr<SendLink> {
        return std::make_unique<FakeLink>(self, engine);
    };
}

}  // namespace pdv::test

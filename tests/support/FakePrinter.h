#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "delivery/SendLink.h"

namespace pdv::test {

// One job as a printer received it: the bytes of one connection (or spooler document).
struct ReceivedJob {
    int fileIndex = 0;
    std::string path;
    std::string bytes;
    bool aborted = false;
};

// What the printer has seen so far.
struct PrinterState {
    std::vector<ReceivedJob> jobs;
    int openAttempts = 0;
    int refusedWrites = 0;
    int deliveryChecks = 0;
};

// A printer the engine reaches through FakeLink. The test changes its behaviour from its own
// thread while the engine runs; every member locks.
class FakePrinter : public std::enable_shared_from_this<FakePrinter> {
  public:
    explicit FakePrinter(PrinterCaps caps = CapPdfInterpreter) : caps_(caps) {}

    void SetReachable(bool reachable);
    // A printer that stops reading refuses every write until it reads again; reading again
    // tells the engine that it may write, unless `notify` is false.
    void SetReading(bool reading, bool notify = true);
    // The printer stops reading once the current job holds `bytes` bytes.
    void StopReadingAfter(std::size_t bytes);
    // The connection breaks once the current job holds `bytes` more bytes.
    void ResetAfter(std::size_t bytes);
    // A printer that takes writes but does not acknowledge them: the job stays queued until
    // released; `reset` breaks the connection instead of acknowledging.
    void HoldJobs(bool hold, bool reset = false);

    PrinterCaps Caps() const { return caps_; }
    PrinterState State() const;
    // Waits until `done` answers true for the state, or the time-out passes.
    bool WaitFor(const std::function<bool(const PrinterState&)>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

    SendLinkFactory Factory();

  private:
    friend class FakeLink;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    PrinterCaps caps_;
    bool reachable_ = true;
    bool reading_ = true;
    long resetAfter_ = -1;
    long stopAfter_ = -1;
    bool holding_ = false;
    bool resetHeld_ = false;
    Hwnd engine_ = 0;
    PrinterState state_;
};

}  // namespace pdv::test

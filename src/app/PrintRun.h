#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "app/FileList.h"
#include "app/PrintSettings.h"
#include "delivery/SendMessages.h"
#include "delivery/SendTarget.h"
#include "platform/looper/Thread.h"

namespace pdv {

// The result window's thread as the print run sees it.
class ResultWindowThread : public Thread {
  public:
    using Thread::Thread;
    // The window's handle once it exists, else 0; any thread may ask.
    virtual Hwnd Window() const = 0;
    // Outcomes the window received and how many of them say "sent" or "cancelled"; read once it
    // has ended.
    virtual int Reported() const = 0;
    virtual int Sent() const = 0;
    virtual int Cancelled() const = 0;
};

// What a print run did.
struct RunOutcome {
    bool started = false;  // the result window came up and the printers were started
    int expected = 0;      // outcomes due: files x printers started
    int reported = 0;
    int sent = 0;
    int cancelled = 0;
    int leftOut = 0;  // output printers taken out at start, their address naming no printer
    // Every file reached every printer that was to print it.
    bool AllSent() const { return started && expected > 0 && sent == expected && leftOut == 0; }
};

// The run's account for whoever reads the program's output: what was sent, failed or
// cancelled, and why the exit status (0 only when everything was sent) is what it is.
std::string RunSummary(const RunOutcome& outcome);

// What a print run starts. The windows and the send engine live above the application core,
// so the program hands them in.
class PrintRunParts {
  public:
    virtual ~PrintRunParts() = default;
    // The result window's thread, not yet started.
    virtual std::unique_ptr<ResultWindowThread> MakeResultThread(int32_t autoClose) = 0;
    // One printer's send thread, not yet started. The settings and files outlive it.
    virtual std::unique_ptr<Thread> MakeSendThread(const SendTarget& target,
                                                   const PrintSettings& settings,
                                                   const FileList& files) = 0;
    // After the result window has gone: waits for windows still open by the user's choice.
    virtual void WaitForWindowsLeftOpen() {}
};

// Copies of each printer after a selection: every output printer prints all copies when
// CopyMode is 1; otherwise the copies are split over the printers in list order, the first
// ones taking one more, and printers not marked for output get none.
void DistributeCopies(PrintSettings& settings);

// The job description of one printer of a run.
SendTarget MakeSendTarget(const PrinterEntry& printer, Hwnd resultWindow, int32_t jobIndex,
                          int32_t outputCount);

// Sends the files to every output printer with copies, each on its own thread, with the result
// window collecting their outcomes; returns when the result window has gone. Nothing is sent
// when the result window cannot be made.
RunOutcome PrintRun(const PrintSettings& settings, const FileList& files, PrintRunParts& parts,
                    std::chrono::milliseconds pollInterval = std::chrono::milliseconds(100));

}  // namespace pdv

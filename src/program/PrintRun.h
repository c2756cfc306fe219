#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "app/FileList.h"
#include "app/PrintSettings.h"
#include "delivery/CPrintExeDlg.h"
#include "delivery/CProgressThread.h"
#include "delivery/CResultThread.h"
#include "delivery/SendTarget.h"

namespace pdv {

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

// The job description of one printer of a run.
SendTarget MakeSendTarget(const PrinterEntry& printer, Hwnd resultWindow, int32_t jobIndex,
                          int32_t outputCount);

// Sends the files to every output printer with copies, each on a CPrintSend thread of its own
// whose engine gets `services` with the run's progress windows, while `result` (not yet
// started) collects their outcomes; returns when the result window and every progress window
// have gone. Nothing is sent when the result window cannot be made.
RunOutcome PrintRun(const PrintSettings& settings, const FileList& files,
                    ResultWindowThread& result, ProgressWindows& progress, EngineServices services,
                    std::chrono::milliseconds pollInterval = std::chrono::milliseconds(100));

}  // namespace pdv

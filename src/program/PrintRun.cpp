/*
 * Runs one print job across the chosen printers and sums it up. PrintRun starts the result window
 * thread and waits until it has a window. It then starts one CPrintSend thread per taking-part
 * printer, each with a SendTarget that carries that window, its own job index and the output
 * count. When every sender has ended, it posts the run-ended message, waits for the result thread,
 * copies its counts into the RunOutcome, and waits for the progress windows. RunSummary turns that
 * outcome into the summary line and exit status.
 */
#include "program/PrintRun.h"

#include <memory>
#include <vector>

#include "delivery/CPrintSend.h"
#include "platform/looper/Looper.h"

namespace pdv {
namespace {

// Counting and starting both use this test, so job indexes run from 0 to one less than
// outputCount.
bool TakesPart(const PrinterEntry& printer) {
    return printer.OutPut == 1 && printer.PrnCopies > 0;
}

}  // namespace

SendTarget MakeSendTarget(const PrinterEntry& printer, Hwnd resultWindow, int32_t jobIndex,
                          int32_t outputCount) {
    SendTarget target{};
    target.ModelName = printer.ModelName;
    target.Location = printer.Location;
    target.KindPort = printer.KindPort;
    for (int i = 0; i < 4; ++i) target.IpAddress[i] = printer.IpAddress[i];
    target.Port = printer.Port;
    target.PrnCopies = printer.PrnCopies;
    target.ModelIndex = printer.ModelIndex;
    target.DriverName = printer.DriverName;
    // Network printers are reached by address; the printer name is copied only for the others.
    if (!printer.IsNetwork()) target.PrinterName = printer.PrinterName;
    target.ResultWindow = resultWindow;
    target.JobIndex = jobIndex;
    target.OutputCount = outputCount;
    return target;
}

RunOutcome PrintRun(const PrintSettings& settings, const FileList& files,
                    ResultWindowThread& result, ProgressWindows& progress, EngineServices services,
                    std::chrono::milliseconds pollInterval) {
    // 1: the result window first, so that every outcome has somewhere to go.
    RunOutcome outcome;
    if (!result.Start()) return outcome;
    Hwnd resultWindow = 0;
    // Polls at pollInterval; if the thread has ended and still has no window, the run returns with
    // started false.
    while ((resultWindow = result.Window()) == 0) {
        // A window that could not be made ends its thread: do not wait for it forever.
        if (WaitFor(result, pollInterval) == WaitResult::Signalled && result.Window() == 0)
            return outcome;
    }

    // 2-3: one send thread per printer that prints, all at once.
    services.launchProgress = progress.Launcher();
    int outputCount = 0;
    // Counted before any thread starts, so it also includes printers whose thread then fails to
    // start.
    for (int i = 0; i < settings.PrinterNum; ++i) outputCount += TakesPart(settings.Printers[i]);
    std::vector<std::unique_ptr<CPrintSend>> senders;
    int jobIndex = 0;
    for (int i = 0; i < settings.PrinterNum; ++i) {
        const PrinterEntry& printer = settings.Printers[i];
        if (!TakesPart(printer)) continue;
        const SendTarget target = MakeSendTarget(printer, resultWindow, jobIndex++, outputCount);
        auto sender = std::make_unique<CPrintSend>(target, settings, files, services);
        if (sender->Start()) senders.push_back(std::move(sender));
    }

    // 4-6: every printer done, then the result window may close.
    for (auto& sender : senders) WaitFor(*sender);
    outcome.started = true;
    // Counts only started senders: 3 files and 2 started printers give 6 outcomes due.
    outcome.expected = files.Count * static_cast<int>(senders.size());
    senders.clear();
    // The auto-close time goes in the message's first parameter.
    Looper::Post(resultWindow, WM_RESULT_RUN_ENDED, settings.AutoCloseTime, 0);
    WaitFor(result);
    outcome.reported = result.Reported();
    outcome.sent = result.Sent();
    outcome.cancelled = result.Cancelled();
    // Windows left open by the user's choice outlive their printers; the run ends with them.
    progress.WaitAll();
    return outcome;
}

std::string RunSummary(const RunOutcome& outcome) {
    if (!outcome.started)
        return "summary: nothing was sent: the run could not start; exit status 1";
    // For example, 6 reported, 4 sent and 1 cancelled give 1 failed; with 8 expected, 2 are
    // missing.
    const int failed = outcome.reported - outcome.sent - outcome.cancelled;
    const int missing = outcome.expected - outcome.reported;
    std::string text = "summary: " + std::to_string(outcome.sent) + " sent, " +
                       std::to_string(failed) + " failed, " + std::to_string(outcome.cancelled) +
                       " cancelled";
    if (missing > 0) text += ", " + std::to_string(missing) + " without a result";
    if (outcome.leftOut > 0)
        text += ", " + std::to_string(outcome.leftOut) + " printer(s) left out for their address";
    text += " of " + std::to_string(outcome.expected) + "; exit status ";
    if (outcome.AllSent()) return text + "0: every file was sent to every printer";
    return text + "1: " +
           (outcome.expected == 0 ? std::string("no printer took part")
                                  : "not every file was sent to every printer chosen");
}

}  // namespace pdv

/*
 * Opens a CSpoolJob on the target's queue, checks that the printer's status monitor reports the
 * expected model, and derives Caps from that status; each file then becomes a spooler document.
 * BeginFile, Write and AbortFile act only while spool_ exists, so Open must succeed first.
 */
#include "delivery/CSpoolerLink.h"

#include <thread>

#include "discovery/LocalPrinterStatus.h"

namespace pdv {

namespace {

constexpr auto kSpoolerReopenPause = std::chrono::milliseconds(200);

}  // namespace

CSpoolerLink::CSpoolerLink(const SendTarget& target, Hwnd engineWindow,
                           std::chrono::milliseconds reconnectPause)
    : CPrinterLink(target, engineWindow), reconnectPause_(reconnectPause) {}

int CSpoolerLink::Open() {
    caps_ = 0;
    spool_ = std::make_unique<CSpoolJob>(CSpoolJob::PostWritableTo(engine_), 0);
    // One failed open is retried once after 200 ms; a second failure drops the job, so later calls
    // see no spool_.
    if (!spool_->Open(target_.PrinterName.view(), target_.Port.view())) {
        std::this_thread::sleep_for(kSpoolerReopenPause);
        if (!spool_->Open(target_.PrinterName.view(), target_.Port.view())) {
            spool_.reset();
            return 0;
        }
    }
    LocalPrinterStatus status(target_.PrinterName.view());
    // A monitor that has not published its section yet is woken once.
    if (!status.Valid) status.Refresh();
    if (!status.Valid || !IsExpectedModel(status.Model.view())) {
        spool_.reset();
        return 0;
    }
    // Caps are rebuilt from zero on each Open: PostScript among the languages gives both PDF caps.
    if (status.HardwareByte & 0x10) caps_ |= CapHardDisk;
    if (status.Languages & kLangPostScript) caps_ |= CapPdfInterpreter | CapPdfPassword;
    return 1;
}

int CSpoolerLink::BeginFile(int fileIndex, std::string_view path) {
    if (!spool_) return 1;
    spool_->SetFileIndex(fileIndex);
    return spool_->StartDocument(path);
}

int CSpoolerLink::Write(const void* bytes, std::size_t length) {
    const int written = spool_ ? spool_->Write(bytes, length) : 0;
    // A refusal sets only WouldBlock; HardError is cleared on every write.
    wouldBlock_ = written ? 0 : 1;
    hardError_ = 0;
    return written;
}

int CSpoolerLink::AbortFile() {
    if (spool_) spool_->Cancel();
    return 1;
}

int CSpoolerLink::Reconnect() {
    std::this_thread::sleep_for(reconnectPause_);
    return 1;
}

}  // namespace pdv

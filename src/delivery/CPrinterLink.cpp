#include "delivery/CPrinterLink.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "discovery/LocalPrinterStatus.h"
#include "discovery/PrinterMibClient.h"
#include "platform/looper/Looper.h"

namespace pdv {

namespace {

constexpr auto kSpoolerReopenPause = std::chrono::milliseconds(200);
constexpr std::size_t kLocationChars = 256;

// The printer's reported model must occur within the name the user chose it by. A printer
// that reports no model at all proves nothing and does not pass.
bool ModelMatches(std::string_view reported, std::string_view expected) {
    return !reported.empty() && expected.find(reported) != std::string_view::npos;
}

}  // namespace

CPrinterLink::CPrinterLink(const SendTarget& target, Hwnd engineWindow)
    : target_(target), engine_(engineWindow) {}

// The spool job releases its open document as it goes.
CPrinterLink::~CPrinterLink() {
    EndSocket(socket_ && !socket_->Unfinished());
}

int CPrinterLink::Open() {
    Caps = 0;
    return target_.IsNetwork() ? OpenNetwork() : OpenLocal();
}

int CPrinterLink::OpenNetwork() {
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", target_.IpAddress[0], target_.IpAddress[1],
                  target_.IpAddress[2], target_.IpAddress[3]);
    address_ = text;

    PrinterMibClient mib;
    mib.Community = Community;
    std::vector<PrinterAnswer> answers;
    if (mib.FindPrintersAt(address_, answers) != 1 ||
        !ModelMatches(answers[0].Description.view(), target_.ModelName.view())) {
        return 0;
    }
    if (mib.HasHardDisk(address_)) Caps |= CapHardDisk;
    if (mib.HasPdfInterpreter(address_)) {
        Caps |= CapPdfInterpreter;
        if (!mib.HasVendorInteger(address_) || mib.QueryVendorInteger(address_) == 3) {
            Caps |= CapPdfPassword;
        }
    }
    char location[kLocationChars];
    if (!mib.QueryLocation(address_, location)) return 0;
    fileIndex_ = 0;
    return 1;
}

int CPrinterLink::OpenLocal() {
    auto notice = [engine = engine_](int fileIndex) {
        Looper::Post(engine, WM_LINK_WRITABLE, static_cast<WParam>(fileIndex), 0);
    };
    spool_ = std::make_unique<CSpoolJob>(notice, 0);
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
    if (!status.Valid || !ModelMatches(status.Model.view(), target_.ModelName.view())) {
        spool_.reset();
        return 0;
    }
    if (status.HardwareByte & 0x10) Caps |= CapHardDisk;
    if (status.Languages & kLangPostScript) Caps |= CapPdfInterpreter | CapPdfPassword;
    return 1;
}

int CPrinterLink::ConnectSocket() {
    socket_ = std::make_unique<CPrintSocket>(engine_, fileIndex_, Timing);
    if (socket_->Connect(CPrintSocket::kPrintPort, address_)) return 1;
    lastError_ = socket_->LastError();
    socket_->Abort();
    socket_.reset();
    return 0;
}

void CPrinterLink::EndSocket(bool gracefully) {
    if (!socket_) return;
    lastError_ = socket_->LastError();
    if (gracefully) {
        socket_->Finish();
    } else {
        socket_->Abort();
    }
    socket_.reset();
}

int CPrinterLink::BeginFile(int fileIndex, std::string_view path) {
    fileIndex_ = fileIndex;
    if (spool_) {
        spool_->SetFileIndex(fileIndex);
        return spool_->StartDocument(path);
    }
    if (socket_) {
        socket_->SetFileIndex(fileIndex);
    } else if (target_.IsNetwork()) {
        Looper::Post(engine_, WM_LINK_WRITABLE, static_cast<WParam>(fileIndex), 0);
    }
    return 1;
}

int CPrinterLink::Write(const void* bytes, std::size_t length) {
    if (!target_.IsNetwork()) {
        const int written = spool_ ? spool_->Write(bytes, length) : 0;
        WouldBlock = written ? 0 : 1;
        HardError = 0;
        return written;
    }
    if (!socket_ && !ConnectSocket()) {
        WouldBlock = 0;
        HardError = 1;
        return 0;
    }
    const int sent = socket_->SendAll(bytes, length);
    WouldBlock = socket_->WouldBlock();
    HardError = socket_->HardError();
    if (HardError) lastError_ = socket_->LastError();
    return sent;
}

int CPrinterLink::Delivered() {
    if (!target_.IsNetwork() || !socket_) return 1;  // the spooler has the document
    const int delivered = socket_->Delivered();
    WouldBlock = 0;
    HardError = socket_->HardError();
    if (HardError) lastError_ = socket_->LastError();
    return delivered;
}

std::size_t CPrinterLink::Queued() const {
    return socket_ ? socket_->Queued() : 0;
}

int CPrinterLink::AbortFile() {
    if (!target_.IsNetwork()) {
        if (spool_) spool_->Cancel();
        return 1;
    }
    // The next file's first write connects anew.
    EndSocket(false);
    return 1;
}

int CPrinterLink::Disconnect() {
    if (!target_.IsNetwork() || !socket_) return 1;
    EndSocket(true);
    std::this_thread::sleep_for(Timing.disconnectPause);
    return 1;
}

int CPrinterLink::Reconnect() {
    if (target_.IsNetwork()) {
        EndSocket(true);
        char location[kLocationChars];
        PrinterMibClient mib;
        mib.Community = Community;
        if (!mib.QueryLocation(address_, location)) return 0;
    }
    std::this_thread::sleep_for(Timing.reconnectPause);
    return 1;
}

std::string CPrinterLink::LastErrorText() const {
    return ConnectionErrorText(socket_ && socket_->LastError() ? socket_->LastError() : lastError_);
}

}  // namespace pdv

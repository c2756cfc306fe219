/*
 * Implements the engine's link to a network printer. Open asks the printer over SNMP whether
 * exactly one printer answers at the address and whether it is the expected model, then records
 * its disk and PDF abilities in caps_. Each file gets its own CPrintSocket, which the first Write
 * creates. EndSocket drops that socket, and AbortFile, Disconnect, Reconnect and the destructor
 * all go through it. Write and Delivered copy the socket's would-block and hard-error state into
 * the fields the engine reads.
 */
#include "delivery/CNetworkLink.h"

#include <thread>
#include <utility>
#include <vector>

#include "delivery/SendMessages.h"
#include "platform/net/Ipv4Address.h"

namespace pdv {

namespace {

constexpr std::size_t kLocationChars = 256;

}  // namespace

CNetworkLink::CNetworkLink(const SendTarget& target, Hwnd engineWindow, PrintSocketTiming timing,
                           std::string community)
    : CPrinterLink(target, engineWindow), timing_(timing), community_(std::move(community)) {}

CNetworkLink::~CNetworkLink() {
    // Ends gracefully only when a socket exists and reports nothing unfinished; otherwise the
    // socket is aborted.
    EndSocket(socket_ && !socket_->Unfinished());
}

int CNetworkLink::Open() {
    caps_ = 0;
    address_ = FormatIPv4(target_.IpAddress);

    const PrinterMibClient mib = Mib();
    std::vector<PrinterAnswer> answers;
    // Zero or several printers answering at the address fail Open, just as a wrong model does.
    if (mib.FindPrintersAt(address_, answers) != 1 ||
        !IsExpectedModel(answers[0].Description.view())) {
        return 0;
    }
    if (mib.HasHardDisk(address_)) caps_ |= CapHardDisk;
    if (mib.HasPdfInterpreter(address_)) {
        caps_ |= CapPdfInterpreter;
        // The password ability is set when the vendor integer is missing or equals 3.
        if (!mib.HasVendorInteger(address_) || mib.QueryVendorInteger(address_) == 3) {
            caps_ |= CapPdfPassword;
        }
    }
    char location[kLocationChars];
    // Only whether the location query succeeds matters; the text itself is discarded.
    if (!mib.QueryLocation(address_, location)) return 0;
    fileIndex_ = 0;
    return 1;
}

PrinterMibClient CNetworkLink::Mib() const {
    PrinterMibClient mib;
    mib.Community = community_;
    return mib;
}

int CNetworkLink::ConnectSocket() {
    // On failure the socket's error goes into lastError_ before the socket is dropped, so
    // LastErrorText can still report it.
    socket_ = std::make_unique<CPrintSocket>(engine_, fileIndex_, timing_);
    if (socket_->Connect(CPrintSocket::kPrintPort, address_)) return 1;
    lastError_ = socket_->LastError();
    socket_->Abort();
    socket_.reset();
    return 0;
}

void CNetworkLink::EndSocket(bool gracefully) {
    if (!socket_) return;
    // The error is read before reset, because socket_ no longer exists afterwards.
    lastError_ = socket_->LastError();
    if (gracefully) {
        socket_->Finish();
    } else {
        socket_->Abort();
    }
    socket_.reset();
}

int CNetworkLink::BeginFile(int fileIndex, std::string_view) {
    fileIndex_ = fileIndex;
    if (socket_) {
        socket_->SetFileIndex(fileIndex);
    } else {
        // With no socket yet, the engine is told at once that it may write.
        PostWritable(engine_, fileIndex);
    }
    return 1;
}

int CNetworkLink::Write(const void* bytes, std::size_t length) {
    if (!socket_ && !ConnectSocket()) {
        // A failed connect counts as a hard error, not a blocked write, so the engine does not
        // keep retrying the write.
        wouldBlock_ = 0;
        hardError_ = 1;
        return 0;
    }
    const int sent = socket_->SendAll(bytes, length);
    wouldBlock_ = socket_->WouldBlock();
    hardError_ = socket_->HardError();
    if (hardError_) lastError_ = socket_->LastError();
    return sent;
}

int CNetworkLink::Delivered() {
    if (!socket_) return 1;
    const int delivered = socket_->Delivered();
    // Polling for delivery is never a blocked write, so would-block is cleared.
    wouldBlock_ = 0;
    hardError_ = socket_->HardError();
    if (hardError_) lastError_ = socket_->LastError();
    return delivered;
}

std::size_t CNetworkLink::Queued() const {
    return socket_ ? socket_->Queued() : 0;
}

int CNetworkLink::AbortFile() {
    // The next file's first write connects anew.
    EndSocket(false);
    return 1;
}

int CNetworkLink::Disconnect() {
    if (!socket_) return 1;
    EndSocket(true);
    // The pause happens only when a socket was actually ended.
    std::this_thread::sleep_for(timing_.disconnectPause);
    return 1;
}

int CNetworkLink::Reconnect() {
    EndSocket(true);
    char location[kLocationChars];
    if (!Mib().QueryLocation(address_, location)) return 0;
    std::this_thread::sleep_for(timing_.reconnectPause);
    return 1;
}

std::string CNetworkLink::LastErrorText() const {
    // The live socket's error is used when it is nonzero; otherwise the stored lastError_ is used.
    return ConnectionErrorText(socket_ && socket_->LastError() ? socket_->LastError() : lastError_);
}

}  // namespace pdv

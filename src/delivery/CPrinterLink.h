#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "delivery/CPrintSocket.h"
#include "delivery/CSpoolJob.h"
#include "delivery/PrinterCaps.h"
#include "delivery/SendTarget.h"

namespace pdv {

// The engine's way to one printer: a raw connection per file to a network printer, or a held
// spooler document per file to a local one. It checks, before anything is sent, that the
// expected model still answers, and learns what the printer has. A network connection is made
// by the first write of a file, so that a file refused before its header opens none. Every
// member is for the engine's thread, whose looper delivers the writable messages to the engine
// window.
class CPrinterLink {
  public:
    CPrinterLink(const SendTarget& target, Hwnd engineWindow);
    // A local document is released; a network job the printer has not taken whole is cut,
    // anything else ends gracefully.
    ~CPrinterLink();
    CPrinterLink(const CPrinterLink&) = delete;
    CPrinterLink& operator=(const CPrinterLink&) = delete;

    // 1 when the printer is reachable and still the expected model; sets Caps.
    int Open();
    // Prepares for the file at index; a local printer starts its held document (0 when none
    // can be started). A network printer's engine is told that it may write.
    int BeginFile(int fileIndex, std::string_view path);
    // 1 when all bytes were handed over; else 0 with WouldBlock or HardError telling why. The
    // first write of a network file starts its connection and waits for it (WouldBlock).
    int Write(const void* bytes, std::size_t length);
    // After a job's last piece: 1 once the printer has taken every byte of it; 0 while some is
    // queued (Queued says how much), or with HardError when the connection broke first.
    int Delivered();
    std::size_t Queued() const;
    // Gives the current file up: a local document is cancelled, a network connection cut (a
    // reset, so that the printer drops the part it has). Returns 1.
    int AbortFile();
    // Ends a network file's connection once the job is complete. Returns 1.
    int Disconnect();
    // Ready for the next file once the printer's location answered again; 1/0.
    int Reconnect();

    bool IsNetwork() const { return target_.IsNetwork(); }
    const std::string& AddressText() const { return address_; }
    // Words for the failure of the network connection, for a prompt or a log.
    std::string LastErrorText() const;

    int WouldBlock = 0;
    int HardError = 0;
    PrinterCaps Caps = 0;
    // Read from the setup file when the link is made; tests may shorten the waits.
    PrintSocketTiming Timing;
    // The community of the link's SNMP questions (the setup record's).
    std::string Community;

  private:
    int OpenNetwork();
    int OpenLocal();
    int ConnectSocket();
    void EndSocket(bool gracefully);

    SendTarget target_;
    Hwnd engine_;
    std::string address_;
    int fileIndex_ = 0;
    std::unique_ptr<CPrintSocket> socket_;
    std::unique_ptr<CSpoolJob> spool_;
    int lastError_ = 0;
};

}  // namespace pdv

#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string_view>

#include "delivery/CPrinterLink.h"
#include "delivery/CSpoolJob.h"

namespace pdv {

// The engine's way to a local printer: its spooler queue must still print on the port it was
// chosen by, and its status monitor must report the expected model; then every file becomes a
// spooler document, held until the next one starts or the link ends.
class CSpoolerLink final : public CPrinterLink {
  public:
    CSpoolerLink(const SendTarget& target, Hwnd engineWindow,
                 std::chrono::milliseconds reconnectPause = std::chrono::milliseconds(300));
    // The open document is released, so that what was spooled prints.
    ~CSpoolerLink() override = default;
    CSpoolerLink(const CSpoolerLink&) = delete;
    CSpoolerLink& operator=(const CSpoolerLink&) = delete;

    // 1 when the queue opens on its port and its status reports the expected model; sets
    // Caps(). The queue stays open for the whole run.
    int Open() override;
    // Releases the previous document and starts a held one for the file (0 when none can be
    // started); the engine is told that it may write.
    int BeginFile(int fileIndex, std::string_view path) override;
    // A refused write is reported as WouldBlock, never as a hard error: the engine keeps
    // offering it and finally shows its busy prompt.
    int Write(const void* bytes, std::size_t length) override;
    // The spooler has every byte it took.
    int Delivered() override { return 1; }
    std::size_t Queued() const override { return 0; }
    // Drops the current document: it never prints. Returns 1.
    int AbortFile() override;
    int Disconnect() override { return 1; }
    // Pauses before the next file; 1.
    int Reconnect() override;

    std::chrono::milliseconds ReconnectPause() const { return reconnectPause_; }

  private:
    std::chrono::milliseconds reconnectPause_;
    std::unique_ptr<CSpoolJob> spool_;
};

}  // namespace pdv

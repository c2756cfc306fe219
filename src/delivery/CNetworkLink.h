#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "delivery/CPrintSocket.h"
#include "delivery/CPrinterLink.h"
#include "discovery/PrinterMibClient.h"

namespace pdv {

// The engine's way to a network printer: the printer is asked by SNMP whether it is still the
// expected model and what it has, then every file goes over a raw connection of its own. The
// connection is made by the first write of a file, so that a file refused before its header
// opens none.
class CNetworkLink final : public CPrinterLink {
  public:
    // community: what the link's SNMP questions carry (empty gives "public").
    CNetworkLink(const SendTarget& target, Hwnd engineWindow, PrintSocketTiming timing = {},
                 std::string community = {});
    // A job the printer has not taken whole is cut; anything else ends gracefully.
    ~CNetworkLink() override;
    CNetworkLink(const CNetworkLink&) = delete;
    CNetworkLink& operator=(const CNetworkLink&) = delete;

    // 1 when the printer answers as the expected model and tells its location; sets Caps().
    int Open() override;
    // Prepares for the file at index; the engine is told that it may write.
    int BeginFile(int fileIndex, std::string_view path) override;
    // The first write of a file starts its connection and waits for it (WouldBlock).
    int Write(const void* bytes, std::size_t length) override;
    int Delivered() override;
    std::size_t Queued() const override;
    // Cuts the connection (a reset, so that the printer drops the part it has). Returns 1.
    int AbortFile() override;
    // Ends the file's connection once the job is complete, then pauses. Returns 1.
    int Disconnect() override;
    // Ready for the next file once the printer's location answered again; 1/0.
    int Reconnect() override;

    const PrintSocketTiming& Timing() const { return timing_; }
    const std::string& Community() const { return community_; }
    const std::string& AddressText() const { return address_; }
    // Words for the failure of the connection, for a prompt or a log.
    std::string LastErrorText() const;

  private:
    PrinterMibClient Mib() const;
    int ConnectSocket();
    void EndSocket(bool gracefully);

    PrintSocketTiming timing_;
    std::string community_;
    std::string address_;
    int fileIndex_ = 0;
    std::unique_ptr<CPrintSocket> socket_;
    int lastError_ = 0;
};

}  // namespace pdv

#pragma once

#include "app/SetupRecord.h"
#include "delivery/CPrintExeDlg.h"
#include "delivery/CPrinterLink.h"
#include "delivery/SendLink.h"

namespace pdv {

// The engine's link to a real printer: the network or spooler link under the engine's
// interface.
class PrinterSendLink final : public SendLink {
  public:
    PrinterSendLink(const SendTarget& target, Hwnd engine, const SetupRecord& setup,
                    std::string community)
        : link_(target, engine) {
        link_.Timing.sendPause = setup.SendPause;
        link_.Timing.disconnectPause = setup.DisconnectPause;
        link_.Timing.reconnectPause = setup.ReconnectPause;
        link_.Community = std::move(community);
    }

    int Open() override { return link_.Open(); }
    int BeginFile(int fileIndex, std::string_view path) override {
        return link_.BeginFile(fileIndex, path);
    }
    int Write(const void* bytes, std::size_t length) override { return link_.Write(bytes, length); }
    int Delivered() override { return link_.Delivered(); }
    std::size_t Queued() const override { return link_.Queued(); }
    int AbortFile() override { return link_.AbortFile(); }
    int Disconnect() override { return link_.Disconnect(); }
    int Reconnect() override { return link_.Reconnect(); }
    int WouldBlock() const override { return link_.WouldBlock; }
    int HardError() const override { return link_.HardError; }
    PrinterCaps Caps() const override { return link_.Caps; }

  private:
    CPrinterLink link_;
};

// What a print run gives its engines: real printer links with the setup's pauses, the printer's
// vendor octets over SNMP, and the progress window from `launchProgress`.
EngineServices PrinterEngineServices(const SetupRecord& setup, ProgressLauncher launchProgress);

}  // namespace pdv

#pragma once

#include "delivery/CPrintExeDlg.h"
#include "delivery/CPrinterLink.h"
#include "delivery/SendLink.h"

namespace pdv {

// The engine's link to a real printer: the network or spooler link under the engine's
// interface.
class PrinterSendLink final : public SendLink {
  public:
    PrinterSendLink(const SendTarget& target, Hwnd engine) : link_(target, engine) {}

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

// What a print run gives its engines: real printer links, the printer's vendor octets over
// SNMP, and the progress window from `launchProgress`.
EngineServices PrinterEngineServices(ProgressLauncher launchProgress);

}  // namespace pdv

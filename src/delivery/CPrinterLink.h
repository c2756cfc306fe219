#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/SetupRecord.h"
#include "delivery/PrinterCaps.h"
#include "delivery/SendLink.h"
#include "delivery/SendTarget.h"

namespace pdv {

// What the engine's two ways to a printer share (CNetworkLink and CSpoolerLink): the printer
// they are for, the engine window they tell when they may be written, the flags of the last
// write, and the check, made before anything is sent, that the expected model still answers
// and what it has. Every member is for the engine's thread.
class CPrinterLink : public SendLink {
  public:
    int WouldBlock() const override { return wouldBlock_; }
    int HardError() const override { return hardError_; }
    PrinterCaps Caps() const override { return caps_; }

  protected:
    CPrinterLink(const SendTarget& target, Hwnd engineWindow)
        : target_(target), engine_(engineWindow) {}

    // The printer's reported model must occur within the name the user chose it by. A printer
    // that reports no model at all proves nothing and does not pass.
    bool IsExpectedModel(std::string_view reported) const;

    SendTarget target_;
    Hwnd engine_;
    int wouldBlock_ = 0;
    int hardError_ = 0;
    PrinterCaps caps_ = 0;
};

// The link to the target's printer, with the setup's pauses: a network link, whose SNMP
// questions carry `community`, for a network printer, else a spooler link.
std::unique_ptr<SendLink> MakePrinterLink(const SendTarget& target, Hwnd engineWindow,
                                          const SetupRecord& setup, const std::string& community);

}  // namespace pdv

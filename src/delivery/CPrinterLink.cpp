/*
 * Holds the model check shared by both link kinds and the factory that picks a network or spooler
 * link, with setup pauses, for a send target.
 */
#include "delivery/CPrinterLink.h"

#include "delivery/CNetworkLink.h"
#include "delivery/CSpoolerLink.h"

namespace pdv {

// Example: a reported "M1" passes against the name "Desk M1 2F" because it occurs inside it; an
// empty report never passes.
bool CPrinterLink::IsExpectedModel(std::string_view reported) const {
    return !reported.empty() && target_.ModelName.view().find(reported) != std::string_view::npos;
}

std::unique_ptr<SendLink> MakePrinterLink(const SendTarget& target, Hwnd engineWindow,
                                          const SetupRecord& setup, const std::string& community) {
    // Only the pauses come from the setup; the connect and drain time-outs keep their defaults,
    // and a spooler link receives only the reconnect pause.
    PrintSocketTiming timing;
    timing.sendPause = setup.SendPause;
    timing.disconnectPause = setup.DisconnectPause;
    timing.reconnectPause = setup.ReconnectPause;
    if (target.IsNetwork())
        return std::make_unique<CNetworkLink>(target, engineWindow, timing, community);
    return std::make_unique<CSpoolerLink>(target, engineWindow, timing.reconnectPause);
}

}  // namespace pdv

#include "delivery/PrinterSendLink.h"

#include "discovery/PrinterMibClient.h"

namespace pdv {

static_assert(WM_SEND_WRITABLE == WM_LINK_WRITABLE, "the link and the engine must agree");

EngineServices PrinterEngineServices(const SetupRecord& setup, ProgressLauncher launchProgress) {
    EngineServices services;
    services.makeLink = [setup](const SendTarget& target,
                                Hwnd engine) -> std::unique_ptr<SendLink> {
        return std::make_unique<PrinterSendLink>(target, engine, setup);
    };
    services.launchProgress = std::move(launchProgress);
    services.vendorOctets = [](std::string_view address) {
        return PrinterMibClient().QueryVendorOctets(address);
    };
    return services;
}

}  // namespace pdv

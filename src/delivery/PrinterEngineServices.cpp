#include "delivery/PrinterEngineServices.h"

#include "delivery/CPrinterLink.h"
#include "discovery/PrinterMibClient.h"

namespace pdv {

EngineServices PrinterEngineServices(const SetupRecord& setup, ProgressLauncher launchProgress) {
    EngineServices services;
    services.makeLink = [setup](const SendTarget& target, Hwnd engine) {
        return MakePrinterLink(target, engine, setup);
    };
    services.launchProgress = std::move(launchProgress);
    services.vendorOctets = [](std::string_view address) {
        return PrinterMibClient().QueryVendorOctets(address);
    };
    return services;
}

}  // namespace pdv

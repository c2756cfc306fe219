/*
 * Builds the engine services of a print run on PrinterSendLink. Each link gets the setup's pauses
 * and the community read once here, vendor queries use a fresh MIB client, and the run's progress
 * launcher is passed through.
 */
#include "delivery/PrinterSendLink.h"

#include "discovery/PrinterMibClient.h"
#include "discovery/SnmpCommunity.h"

namespace pdv {

// The build fails if the link's writable message and the engine's differ.
static_assert(WM_SEND_WRITABLE == WM_LINK_WRITABLE, "the link and the engine must agree");

EngineServices PrinterEngineServices(const SetupRecord& setup, ProgressLauncher launchProgress) {
    EngineServices services;
    // The site's community, read once for the engine's questions.
    const std::string community = CommunityOfCompany(setup.Company.view());
    services.makeLink = [setup, community](const SendTarget& target,
                                           Hwnd engine) -> std::unique_ptr<SendLink> {
        return std::make_unique<PrinterSendLink>(target, engine, setup, community);
    };
    services.launchProgress = std::move(launchProgress);
    services.vendorOctets = [community](std::string_view address) {
        PrinterMibClient mib;
        mib.Community = community;
        return mib.QueryVendorOctets(address);
    };
    return services;
}

}  // namespace pdv

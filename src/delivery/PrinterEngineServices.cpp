/*
 * Builds the engine services of a print run without a progress launcher: links from
 * MakePrinterLink with the setup copied in, and SNMP vendor queries.
 */
#include "delivery/PrinterEngineServices.h"

#include "delivery/CPrinterLink.h"
#include "discovery/PrinterMibClient.h"
#include "discovery/SnmpCommunity.h"

namespace pdv {

EngineServices PrinterEngineServices(const SetupRecord& setup) {
    EngineServices services;
    // The site's community, read once for the engine's questions.
    const std::string community = CommunityOfCompany(setup.Company.view());
    services.makeLink = [setup, community](const SendTarget& target, Hwnd engine) {
        return MakePrinterLink(target, engine, setup, community);
    };
    // Each query makes a fresh MIB client carrying the community read once above.
    services.vendorOctets = [community](std::string_view address) {
        PrinterMibClient mib;
        mib.Community = community;
        return mib.QueryVendorOctets(address);
    };
    return services;
}

}  // namespace pdv

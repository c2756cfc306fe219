/*
 * Checks that MakePrinterLink builds a CNetworkLink for a target of kind kKindNetwork and a
 * CSpoolerLink for kKindLocalOther, and that the pauses in the SetupRecord and the community
 * string reach the link it builds. Each case makes a fresh target, setup and link, so no state
 * carries from one case to the next.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "app/PrinterEntry.h"
#include "delivery/CNetworkLink.h"
#include "delivery/CPrinterLink.h"
#include "delivery/CSpoolerLink.h"

namespace pdv {
namespace {

using std::chrono::milliseconds;

// The print run's links come from one place: the kind of link follows the target, and every
// pause the setup file gives, and the site's community, reach the link that uses them.
TEST(MakePrinterLink, ChoosesTheLinkByTheTargetAndGivesItTheSetupsPauses) {
    // Each case gives the kind of target and the three pauses put into the setup; the local cases
    // set all three too, though only the reconnect pause can be checked on the spooler link.
    struct Case {
        const char* title;
        uint16_t kindPort;
        milliseconds send, disconnect, reconnect;
    } cases[] = {
        {"network, the defaults", kKindNetwork, milliseconds(10), milliseconds(100),
         milliseconds(300)},
        {"network, no pauses", kKindNetwork, milliseconds(0), milliseconds(0), milliseconds(0)},
        {"network, pauses of its own", kKindNetwork, milliseconds(3), milliseconds(7),
         milliseconds(45)},
        {"local, the default", kKindLocalOther, milliseconds(10), milliseconds(100),
         milliseconds(300)},
        {"local, a pause of its own", kKindLocalOther, milliseconds(3), milliseconds(7),
         milliseconds(45)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        SendTarget target{};
        target.ModelName = "Acme RV230";
        target.KindPort = c.kindPort;
        SetupRecord setup;
        setup.SendPause = c.send;
        setup.DisconnectPause = c.disconnect;
        setup.ReconnectPause = c.reconnect;
        // The second argument is 0 in every case, and the community string is checked only on the
        // network link, the one that exposes it.
        const std::unique_ptr<SendLink> link = MakePrinterLink(target, 0, setup, "room-4-only");
        ASSERT_TRUE(link);
        if (c.kindPort == kKindNetwork) {
            const auto* network = dynamic_cast<const CNetworkLink*>(link.get());
            ASSERT_NE(network, nullptr) << "a network printer needs the network link";
            EXPECT_EQ(network->Timing().sendPause, c.send);
            EXPECT_EQ(network->Timing().disconnectPause, c.disconnect);
            EXPECT_EQ(network->Timing().reconnectPause, c.reconnect);
            EXPECT_EQ(network->Community(), "room-4-only");
        } else {
            // The spooler link exposes only its reconnect pause, so for local targets the send and
            // disconnect pauses go unchecked.
            const auto* spooler = dynamic_cast<const CSpoolerLink*>(link.get());
            ASSERT_NE(spooler, nullptr) << "a local printer needs the spooler link";
            EXPECT_EQ(spooler->ReconnectPause(), c.reconnect);
        }
        // Nothing is known of a printer before its link is open.
        EXPECT_EQ(link->Caps(), 0);
        EXPECT_EQ(link->WouldBlock(), 0);
        EXPECT_EQ(link->HardError(), 0);
    }
}

}  // namespace
}  // namespace pdv

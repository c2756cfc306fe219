/*
 * Tests the Printer MIB client against a simulated SNMP printer agent, first on loopback addresses
 * and then through a broadcast inside network namespaces. Each test builds a PrinterSim from named
 * printers, each with an address and key/value settings, and asserts Ready before any query. It
 * then drives a PrinterMibClient and checks what comes back. Between queries, sim.Set changes a
 * printer's settings or answering behaviour on the running agent. The fixture skips the tests
 * unless they run as root, and a per-test Watchdog bounds each one at 90 seconds.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/PrinterEntry.h"
#include "discovery/FakeAgent.h"
#include "discovery/PrinterMibClient.h"
#include "support/Watchdog.h"
#include "support/NetNamespaces.h"
#include "platform/net/Ipv4Address.h"
#include "support/PrinterSim.h"

namespace pdv {
namespace {

using namespace std::chrono_literals;
using test::NetNamespaces;
using test::PrinterSim;
using test::SimPrinterSetup;

// memcpy rather than a pointer cast reads the four bytes without alignment or aliasing concerns.
// The bytes keep their stored order, so the text is right only if Address holds them in the order
// FormatIPv4 reads.
std::string AddressOf(const PrinterAnswer& answer) {
    uint32_t address = 0;
    std::memcpy(&address, answer.Address, 4);
    return FormatIPv4(address);
}

class AgainstPrinterSim : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::IsRoot()) GTEST_SKIP() << "the virtual printer's agent listens on UDP 161";
    }
    // Built anew for each test, so each test gets its own 90-second bound.
    test::Watchdog watchdog_{90s, "virtual printer test"};
};

TEST_F(AgainstPrinterSim, EveryQuestionOfTheProgram) {
    PrinterSim sim({{"office",
                     "127.77.6.1",
                     {{"description", "Quorvane RV230 Office"},
                      {"location", "Floor 2, room 12"},
                      {"disks", "4, 3"},
                      {"languages", "5, 6, 54"},
                      {"options", "1, 3, 9"},
                      {"vendor-integers", "77, 78"},
                      {"vendor-octets", "0a0b0c0d, ff"},
                      {"vendor-status", "15010"},
                      {"device-status", "3"},
                      {"printer-status", "3"}}},
                    {"server", "127.77.6.2", {{"printer-mib", "no"}, {"location", "Rack 4"}}}});
    // The agent must be up before any query, and Error says why it is not.
    ASSERT_TRUE(sim.Ready()) << sim.Error();
    PrinterMibClient client;
    std::vector<PrinterAnswer> answers;
    // FindPrintersAt returns how many printers answered and fills answers; one address gives at
    // most one here.
    ASSERT_EQ(client.FindPrintersAt("127.77.6.1", answers), 1);
    EXPECT_EQ(answers[0].Description, "Quorvane RV230 Office");
    EXPECT_EQ(AddressOf(answers[0]), "127.77.6.1");
    // The server's agent does answer (it has a location), but without the Printer MIB the client
    // does not count it as a printer.
    EXPECT_EQ(client.FindPrintersAt("127.77.6.2", answers), 0) << "no Printer MIB, no printer";

    // Seeded with a value no query should leave, so a call that never writes status fails the next
    // check.
    int32_t status = 99;
    // The model name decides which reading is used: for "RV230" the vendor status 15010 is mapped;
    // for another name the standard device and printer status values are used instead.
    EXPECT_EQ(client.QueryStatus("RV230", "127.77.6.1", status), 1);
    EXPECT_EQ(status, kStatusReady) << "vendor code 15010";
    EXPECT_EQ(client.QueryStatus("Other", "127.77.6.1", status), 1);
    EXPECT_EQ(status, kStatusWarning) << "warning and idle";
    // The status values stay as they were; only the alerts change, and they take precedence over
    // them.
    ASSERT_TRUE(sim.Set("office", "alerts", "13, 23"));
    EXPECT_EQ(client.QueryStatus("Other", "127.77.6.1", status), 1);
    EXPECT_EQ(status, kStatusPowerSave) << "the power saver alert wins";

    char location[64];
    ASSERT_EQ(client.QueryLocation("127.77.6.1", location), 1);
    EXPECT_STREQ(location, "Floor 2, room 12");
    EXPECT_EQ(client.HasHardDisk("127.77.6.1"), 1);
    EXPECT_EQ(client.HasPdfInterpreter("127.77.6.1"), 1);
    EXPECT_EQ(client.QueryOptionFlags("127.77.6.1"), 5);
    EXPECT_EQ(client.HasVendorInteger("127.77.6.1"), 1);
    EXPECT_EQ(client.QueryVendorInteger("127.77.6.1"), 77u);
    // Only the first octet string counts, and its first octet lands in the lowest byte: 0a 0b 0c
    // 0d gives 0x0d0c0b0a.
    EXPECT_EQ(client.QueryVendorOctets("127.77.6.1"), 0x0d0c0b0au);
    EXPECT_EQ(client.HasHardDisk("127.77.6.2"), 0);
    EXPECT_EQ(client.HasPdfInterpreter("127.77.6.2"), 0);
}

TEST_F(AgainstPrinterSim, AnswersThatAreNotTheAnswerAreNotTaken) {
    PrinterSim sim({{"odd", "127.77.6.3", {{"location", "Hall"}}}});
    ASSERT_TRUE(sim.Ready()) << sim.Error();
    PrinterMibClient client;
    // One second keeps the silent case short while leaving room for the 300 ms delay below.
    client.TimeoutSec = 1;
    const struct {
        const char* Behaviour;
        int Found;
    } cases[] = {
        {"wrong-request-id", 0}, {"garbage", 0}, {"truncated", 0}, {"wrong-version", 0},
        {"oversize", 0},         {"silent", 0},  {"normal", 1},
    };
    // Each behaviour is set in turn on the same agent; only "normal" yields a location. The loop
    // leaves the agent on "normal", so only the delay differs afterwards.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Behaviour);
        ASSERT_TRUE(sim.Set("odd", "snmp", c.Behaviour));
        char location[16];
        EXPECT_EQ(client.QueryLocation("127.77.6.3", location), c.Found);
    }
    // A slow answer within the time-out is still the answer.
    ASSERT_TRUE(sim.Set("odd", "snmp-delay-ms", "300"));
    char location[16];
    EXPECT_EQ(client.QueryLocation("127.77.6.3", location), 1);
    EXPECT_STREQ(location, "Hall");
}

TEST_F(AgainstPrinterSim, BroadcastInANamespaceFindsSixtyPrintersAndNoServer) {
    // Unavailable returns an empty string when namespaces can be made, and otherwise the reason to
    // skip.
    if (const std::string why = NetNamespaces::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    NetNamespaces ns;
    ASSERT_TRUE(ns.ok());
    // The fleet of 60 starting at .10 runs through .69, and this range gives each one a peer
    // address; .200 is for the server.
    ASSERT_TRUE(ns.AddPeerAddresses(10, 69));
    ASSERT_TRUE(ns.AddPeerAddresses(200, 200));
    PrinterSim::Options options;
    // The simulator runs on the peer side and broadcasts are answered on interface "vp"; the
    // client runs on the other side.
    options.networkNamespace = ns.peers();
    options.broadcastInterface = "vp";
    PrinterSim sim({{"fleet", "10.213.0.10", {{"count", "60"}, {"description", "RV230"}}},
                    {"server", "10.213.0.200", {{"printer-mib", "no"}}}},
                   options);
    ASSERT_TRUE(sim.Ready()) << sim.Error();
    std::vector<PrinterAnswer> answers;
    // Seeded with -1 so a lambda that never ran cannot pass as a count.
    int found = -1;
    // RunIn runs the lambda inside the client namespace; found and answers are captured by
    // reference to carry the results out.
    ASSERT_TRUE(NetNamespaces::RunIn(ns.client(), [&] {
        PrinterMibClient client;
        client.TimeoutSec = 1;
        found = client.FindPrintersByBroadcast(answers);
    }));
    EXPECT_EQ(found, 60);
    // A set removes duplicates, so a size of 60 shows that no printer answered twice.
    std::set<std::string> addresses;
    for (const PrinterAnswer& a : answers) {
        EXPECT_EQ(a.Description, "RV230");
        addresses.insert(AddressOf(a));
    }
    EXPECT_EQ(addresses.size(), 60u);
    EXPECT_EQ(addresses.count("10.213.0.200"), 0u);
    EXPECT_EQ(addresses.count("10.213.0.10"), 1u);
    EXPECT_EQ(addresses.count("10.213.0.69"), 1u);
}

}  // namespace
}  // namespace pdv

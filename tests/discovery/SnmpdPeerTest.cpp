/*
 * Runs two real snmpd agents per test through SnmpdPeer, one configured to look like a printer and
 * one plain. Against them it checks SnmpQuery, PrinterMibClient and the pdv-probe tool. Each test
 * calls Start with its own number before any query. Start picks the two addresses, starts both
 * agents and waits until each answers, failing with the agent's log if one does not. A 60-second
 * Watchdog bounds each test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/PrinterEntry.h"
#include "discovery/PrinterMibClient.h"
#include "support/RunProgram.h"
#include "discovery/SnmpTransport.h"
#include "discovery/SnmpdPeer.h"
#include "support/Watchdog.h"
#include "platform/net/Ipv4Address.h"

namespace pdv {
namespace {

using namespace std::chrono_literals;

// A net-snmp agent made to look like a printer by override lines, and a plain one beside it.
// Every test starts its own pair on addresses of its own, so tests may run side by side.
class AgainstSnmpd : public ::testing::Test {
  protected:
    void SetUp() override {
        // Skipped unless snmpd is executable and the process runs as root, as SnmpdPeer::Available
        // checks.
        if (!test::SnmpdPeer::Available()) GTEST_SKIP() << "needs root and net-snmp's snmpd";
    }
    void Start(int n) {
        printerAddress_ = "127.77.1." + std::to_string(2 * n);
        plainAddress_ = "127.77.1." + std::to_string(2 * n + 1);
        printer_ = std::make_unique<test::SnmpdPeer>(printerAddress_, kPrinterConfig);
        plain_ = std::make_unique<test::SnmpdPeer>(plainAddress_, "sysLocation Server room\n");
        // A failed ASSERT in this helper returns from Start only, and the test body then goes on
        // with agents that never answered.
        ASSERT_TRUE(printer_->WaitReady()) << "snmpd did not start:\n" << printer_->Log();
        ASSERT_TRUE(plain_->WaitReady()) << "snmpd did not start:\n" << plain_->Log();
    }

    // Extra configuration for the printer agent: a sysLocation, and override lines that make snmpd
    // answer fixed values of the given types under the given names. The client tests read these
    // values back.
    static constexpr const char* kPrinterConfig =
        "sysLocation Room 12, by the window\n"
        "override 1.3.6.1.2.1.25.3.2.1.3.1 octet_str \"Quorvane RV230 Office\"\n"
        "override 1.3.6.1.2.1.25.3.2.1.5.1 integer 3\n"
        "override 1.3.6.1.2.1.25.3.6.1.2.1 integer 3\n"
        "override 1.3.6.1.2.1.43.5.1.1.1.1 integer 1\n"
        "override 1.3.6.1.2.1.43.15.1.1.2.1.1 integer 47\n"
        "override 1.3.6.1.2.1.43.15.1.1.2.1.2 integer 54\n"
        "override 1.3.6.1.2.1.43.18.1.1.7.1.1 integer 5\n"
        "override 1.3.6.1.4.1.258.405.1.4.2.2.1.8.1 integer 40000\n"
        "override 1.3.6.1.4.1.258.405.1.6.3.2.1.2.1.1 integer 1\n"
        "override 1.3.6.1.4.1.258.405.1.6.3.2.1.2.1.2 integer 3\n"
        "override 1.3.6.1.4.1.258.405.1.6.3.2.1.2.1.3 integer 9\n"
        "override 1.3.6.1.4.1.258.405.1.8.3.6.1.1.1 octet_str \"n\"\n"
        "override 1.3.6.1.4.1.258.405.1.8.3.6.1.1.2 integer 4242\n"
        "override 1.3.6.1.4.1.258.405.1.8.3.7.1.1.1 octet_str \"ABCDE\"\n";

    // Set by Start and empty before it.
    std::string printerAddress_, plainAddress_;
    std::unique_ptr<test::SnmpdPeer> printer_, plain_;
    test::Watchdog watchdog_{60s, "snmpd peer test"};
};

TEST_F(AgainstSnmpd, QueryReadsSysLocation) {
    Start(5);
    const struct {
        const char* Community;
        int Result;
        const char* Location;
    } cases[] = {
        {"public", 0, "Server room"},
        {"", 0, "Server room"},  // the default community
        {"wrong", -1, ""},       // the agent drops it; the query times out
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Community);
        SnmpPduArray request = SnmpAllocPdus(1, 1), response = SnmpAllocPdus(1, 1);
        request[0].PduType = kSnmpGetRequest;
        request[0].Community = c.Community;
        request[0].VarBinds[0].Oid = "1.3.6.1.2.1.1.6.0";
        // With a wrong community snmpd sends nothing, so the query waits out its 500 ms, returns
        // -1 and leaves the response text empty.
        EXPECT_EQ(SnmpQuery(plainAddress_, 500ms, request[0], response[0]), c.Result);
        EXPECT_EQ(response[0].VarBinds[0].Text(), c.Location);
        if (c.Result == 0) {
            EXPECT_EQ(response[0].VarBinds[0].ValueType, kSnmpOctetString);
            // The answer's community is "public" even in the empty-community case, since the query
            // sends the default.
            EXPECT_EQ(response[0].Community, "public");
        }
    }
}

TEST_F(AgainstSnmpd, NoSuchNameAnswerIsStillAnAnswer) {
    Start(6);
    // Two binding slots: the first asks for a name the agent has, the second for one it lacks.
    SnmpPduArray request = SnmpAllocPdus(1, 2), response = SnmpAllocPdus(1, 2);
    request[0].PduType = kSnmpGetRequest;
    request[0].VarBinds[0].Oid = "1.3.6.1.2.1.1.6.0";
    request[0].VarBinds[1].Oid = "1.3.6.1.2.1.1.99.0";
    ASSERT_EQ(SnmpQuery(plainAddress_, 2, request[0], response[0]), 0);
    // The agent reports noSuchName at index 2, the one-based position of the missing binding, and
    // the query still returns 0.
    EXPECT_EQ(response[0].ErrorStatus, kSnmpNoSuchName);
    EXPECT_EQ(response[0].ErrorIndex, 2);
}

TEST_F(AgainstSnmpd, PrinterMibClientReadsEveryQuestion) {
    Start(7);
    PrinterMibClient client;
    std::vector<PrinterAnswer> answers;
    // Returns how many printers answered and fills answers.
    ASSERT_EQ(client.FindPrintersAt(printerAddress_, answers), 1);
    EXPECT_EQ(answers[0].Description, "Quorvane RV230 Office");
    uint32_t address = 0;
    // Address holds four bytes, copied in memory order into a uint32_t for FormatIPv4.
    std::memcpy(&address, answers[0].Address, 4);
    EXPECT_EQ(FormatIPv4(address), printerAddress_);

    int32_t status = 99;
    // The first argument chooses how status is read: "RV230" and "Other" read the same agent yet
    // end in different statuses.
    EXPECT_EQ(client.QueryStatus("RV230", printerAddress_, status), 1);
    EXPECT_EQ(status, kStatusPowerSave) << "vendor code 40000";
    // hrPrinterStatus is not served: device status 3 alone reads as Warning.
    EXPECT_EQ(client.QueryStatus("Other", printerAddress_, status), 1);
    EXPECT_EQ(status, kStatusWarning);

    char location[64];
    // location is a 64-byte buffer, filled as a C string.
    ASSERT_EQ(client.QueryLocation(printerAddress_, location), 1);
    EXPECT_STREQ(location, "Room 12, by the window");
    EXPECT_EQ(client.HasHardDisk(printerAddress_), 1);
    EXPECT_EQ(client.HasPdfInterpreter(printerAddress_), 1);
    EXPECT_EQ(client.QueryOptionFlags(printerAddress_), 5);
    EXPECT_EQ(client.HasVendorInteger(printerAddress_), 1);
    EXPECT_EQ(client.QueryVendorInteger(printerAddress_), 4242u);
    // 0x44434241 holds the bytes of 'A', 'B', 'C' and 'D' with 'A' lowest, so only the first four
    // of the five octets count, in memory order.
    EXPECT_EQ(client.QueryVendorOctets(printerAddress_), 0x44434241u);
}

TEST_F(AgainstSnmpd, AnAgentWithoutPrinterMibIsNoPrinter) {
    Start(8);
    PrinterMibClient client;
    std::vector<PrinterAnswer> answers;
    EXPECT_EQ(client.FindPrintersAt(plainAddress_, answers), 0);
    EXPECT_EQ(client.HasPdfInterpreter(plainAddress_), 0);
    EXPECT_EQ(client.QueryOptionFlags(plainAddress_), 0);
    char location[64];
    // An agent that is no printer still gives its location.
    ASSERT_EQ(client.QueryLocation(plainAddress_, location), 1);
    EXPECT_STREQ(location, "Server room");
}

TEST_F(AgainstSnmpd, ProbeToolPrintsWhatTheProgramLearns) {
    Start(9);
    const std::string probe = PDV_BINARY_DIR "/tools/pdv-probe/pdv-probe";
    // RunProgram returns the exit code and the captured output. The printer's report is the
    // address line followed by indented fields.
    const test::ProgramResult printer = test::RunProgram({probe, printerAddress_});
    EXPECT_EQ(printer.ExitCode, 0);
    EXPECT_EQ(printer.Output, printerAddress_ +
                                  "  Quorvane RV230 Office\n"
                                  "  status:          4 Power save\n"
                                  "  location:        Room 12, by the window\n"
                                  "  hard disk:       yes\n"
                                  "  PDF interpreter: yes\n"
                                  "  option flags:    0x0005\n"
                                  "  vendor integer:  4242\n"
                                  "  vendor octets:   0x44434241\n");

    // With a one-second time-out the plain agent gives exit code 1 and a line that quotes its
    // location.
    const test::ProgramResult plain = test::RunProgram({probe, "--timeout", "1", plainAddress_});
    EXPECT_EQ(plain.ExitCode, 1);
    EXPECT_EQ(plain.Output, "no printer at " + plainAddress_ +
                                ": an SNMP agent answers (location \"Server room\") but is no "
                                "printer\n");

    const test::ProgramResult location = test::RunProgram({probe, "--location", plainAddress_});
    EXPECT_EQ(location.ExitCode, 0);
    EXPECT_EQ(location.Output, "Server room\n");
    // --broadcast given together with an address exits with 2.
    EXPECT_EQ(test::RunProgram({probe, "--broadcast", plainAddress_}).ExitCode, 2);
}

}  // namespace
}  // namespace pdv

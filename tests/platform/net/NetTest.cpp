/*
 * Checks the address helpers, the UDP socket wrapper and the interface table reader. ParseIPv4 and
 * FormatIPv4 are tested on text forms and on four-byte records, and each form is checked against
 * the other. Two loopback UDP sockets exchange datagrams to show that an oversized one is refused
 * yet consumed. The interface table is read inside a private network namespace, so the test fixes
 * its rows rather than the host.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/Watchdog.h"
#include "support/NetNamespaces.h"
#include "platform/net/InterfaceTable.h"
#include "platform/net/Ipv4Address.h"
#include "platform/net/UdpSocket.h"

namespace pdv {
namespace {

using namespace std::chrono_literals;

TEST(Ipv4Address, ParsesEveryClassicFormAndTellsBroadcastFromError) {
    const struct {
        const char* Text;
        const char* Expected;  // nullptr: not an address
    } cases[] = {
        {"10.1.2.3", "10.1.2.3"},
        {"255.255.255.255", "255.255.255.255"},
        {"0.0.0.0", "0.0.0.0"},
        {"10.258", "10.0.1.2"},
        {"0x0a.1.2.3", "10.1.2.3"},
        {"1.2.3.256", nullptr},
        {"", nullptr},
        {"printer.local", nullptr},
        {"1.2.3.4.5", nullptr},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseIPv4(c.Text);
        if (!c.Expected) {
            EXPECT_FALSE(parsed) << c.Text;
        } else {
            ASSERT_TRUE(parsed) << c.Text;
            EXPECT_EQ(FormatIPv4(*parsed), c.Expected);
        }
    }
    // The view holds ten bytes, a NUL and an x after the address, so parsing must look at the
    // whole view rather than stop at the NUL.
    EXPECT_FALSE(ParseIPv4(std::string_view("10.0.0.1\0x", 10))) << "an embedded NUL";
    // A dotted literal given to ResolveIPv4 comes back as the value parsing gives.
    EXPECT_EQ(ResolveIPv4("127.77.9.9"), ParseIPv4("127.77.9.9"));
}

// Records keep an address as four bytes, first dotted number first; their text must not come
// out reversed or sign-extended.
TEST(Ipv4Address, FormatsTheFourBytesOfARecordInDottedOrder) {
    const struct {
        uint8_t Bytes[4];
        const char* Expected;
    } cases[] = {
        {{10, 0, 200, 1}, "10.0.200.1"},           {{1, 2, 3, 4}, "1.2.3.4"},
        {{255, 255, 255, 255}, "255.255.255.255"}, {{0, 0, 0, 0}, "0.0.0.0"},
        {{192, 168, 128, 255}, "192.168.128.255"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatIPv4(c.Bytes), c.Expected);
        // The same address as the sockets keep it.
        EXPECT_EQ(FormatIPv4(c.Bytes), FormatIPv4(ParseIPv4(c.Expected).value()));
    }
}

TEST(UdpSocket, ExchangesDatagramsAndRefusesOversizedOnes) {
    test::Watchdog watchdog(20s, "UDP socket test");
    const uint32_t loopback = *ParseIPv4("127.0.0.1");
    UdpSocket receiver, sender;
    ASSERT_TRUE(receiver.Open() && receiver.Bind(loopback, 0));
    ASSERT_TRUE(sender.Open() && sender.Bind(loopback, 0));
    const uint16_t port = receiver.LocalPort();
    ASSERT_NE(port, 0);

    // Nothing has been sent yet, so a short wait ends in kTimedOut, not kReadable.
    EXPECT_EQ(receiver.WaitReadable(30ms), UdpSocket::Wait::kTimedOut);

    const std::vector<uint8_t> big(100, 0xAB), small = {1, 2, 3};
    ASSERT_TRUE(sender.SendTo(loopback, port, big));
    ASSERT_TRUE(sender.SendTo(loopback, port, small));
    uint8_t buffer[64];
    UdpSocket::Datagram got{};
    ASSERT_EQ(receiver.WaitReadable(5s), UdpSocket::Wait::kReadable);
    // The 100-byte datagram comes first and does not fit the 64-byte buffer. ReceiveFrom reports
    // failure yet removes it, so the next wait finds the three-byte one.
    EXPECT_FALSE(receiver.ReceiveFrom(buffer, got)) << "100 bytes do not fit 64";
    ASSERT_EQ(receiver.WaitReadable(5s), UdpSocket::Wait::kReadable);
    ASSERT_TRUE(receiver.ReceiveFrom(buffer, got)) << "the oversized one was consumed";
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + got.Length), small);
    EXPECT_EQ(got.SourceAddress, loopback);
    EXPECT_EQ(got.SourcePort, sender.LocalPort());

    // A socket never opened fails to send, and its wait reports kFailed rather than kTimedOut.
    UdpSocket closed;
    EXPECT_FALSE(closed.SendTo(loopback, port, small));
    EXPECT_EQ(closed.WaitReadable(1ms), UdpSocket::Wait::kFailed);
    UdpSocket moved = std::move(receiver);
    EXPECT_FALSE(receiver.IsOpen());
    EXPECT_TRUE(moved.IsOpen());
}

TEST(InterfaceTable, ListsAddressesMasksAndHardwareOfANamespace) {
    if (const std::string why = test::NetNamespaces::Unavailable(); !why.empty())
        GTEST_SKIP() << why;
    test::Watchdog watchdog(30s, "interface table test");
    test::NetNamespaces ns;
    ASSERT_TRUE(ns.ok());
    // Adds a second address to vc under the label vc:2. The expected table lists it under that
    // label, with the mask from its /16 prefix and vc's hardware address.
    ASSERT_TRUE(test::NetNamespaces::Ip(
        {"-n", ns.client(), "addr", "add", "10.214.3.4/16", "dev", "vc", "label", "vc:2"}));
    std::vector<Ipv4InterfaceAddress> table;
    ASSERT_TRUE(test::NetNamespaces::RunIn(ns.client(), [&] { table = ReadIpv4Interfaces(); }));

    std::vector<std::string> rows;
    for (const Ipv4InterfaceAddress& row : table) {
        char hardware[32];
        // Six hardware bytes take 17 characters, plus a slash and the length, well inside 32.
        // Loopback shows all zeros with length 6.
        std::snprintf(hardware, sizeof hardware, "%02x:%02x:%02x:%02x:%02x:%02x/%d",
                      row.Hardware[0], row.Hardware[1], row.Hardware[2], row.Hardware[3],
                      row.Hardware[4], row.Hardware[5], row.HardwareLength);
        rows.push_back(row.InterfaceName + " " + FormatIPv4(row.Address) + " " +
                       FormatIPv4(row.Netmask) + " " + hardware);
    }
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "lo 127.0.0.1 255.0.0.0 00:00:00:00:00:00/6",
                        "vc 10.213.0.1 255.255.255.0 02:00:00:00:00:01/6",
                        "vc:2 10.214.3.4 255.255.0.0 02:00:00:00:00:01/6",
                    }));
}

}  // namespace
}  // namespace pdv

/*
 * These tests cover the SNMP helpers. They check that OIDs are compared by whole numbers, both for
 * containment and for agent order. They check OID parsing and formatting, including the limits on
 * a number's size and on their count. They check how broadcast addresses are chosen from an
 * interface table, skipping some adapters and merging duplicates. Finally, they check reading a
 * community name from a LinkShare.ini file under a data folder, with "public" as the fallback.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <string>
#include <vector>

#include "discovery/SnmpCommunity.h"
#include "discovery/SnmpLocalBroadcast.h"
#include "discovery/SnmpOid.h"
#include "support/TempDir.h"

namespace pdv {
namespace {

// Containment needs the subtree's numbers as a leading run: .70 is not within .7 although its text
// starts the same. An empty OID or an empty subtree never matches.
TEST(SnmpOid, WithinComparesWholeSubidentifiers) {
    const struct {
        const char* Oid;
        const char* Subtree;
        bool Within;
    } cases[] = {
        {"1.3.6.1.2.1.43.18.1.1.7.1.1", "1.3.6.1.2.1.43.18.1.1.7", true},
        {"1.3.6.1.2.1.43.18.1.1.7", "1.3.6.1.2.1.43.18.1.1.7", true},
        {"1.3.6.1.2.1.43.18.1.1.70.1", "1.3.6.1.2.1.43.18.1.1.7", false},
        {"1.3.6.1.2.1.43.18.1.1.8.1", "1.3.6.1.2.1.43.18.1.1.7", false},
        {"1.3.6.1.4.1.9.1.3.6.1.2.1.43", "1.3.6.1.2.1.43", false},
        {"1.3.6.1.2.1", "1.3.6.1.2.1.43", false},
        {"", "1.3.6.1.2.1.43", false},
        {"1.3.6", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SnmpOidWithin(c.Oid, c.Subtree), c.Within) << c.Oid << " in " << c.Subtree;
    }
}

// Order goes number by number: a longer OID follows its own prefix, 10 follows 9, and equal OIDs
// are not after each other.
TEST(SnmpOid, AfterFollowsTheAgentsOrder) {
    const struct {
        const char* B;
        const char* A;
        bool After;
    } cases[] = {
        {"1.3.6.1.2.1.43.5", "1.3.6.1.2.1.43", true},
        {"1.3.6.1.2.1.44", "1.3.6.1.2.1.43.99.99", true},
        {"1.3.6.1.2.1.10", "1.3.6.1.2.1.9", true},  // by number, not by text
        {"1.3.6.1.2.1.9", "1.3.6.1.2.1.10", false},
        {"1.3.6.1.2.1.43", "1.3.6.1.2.1.43", false},
        {"1.3.6.1.2.1", "1.3.6.1.2.1.43", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SnmpOidAfter(c.B, c.A), c.After) << c.B << " after " << c.A;
}

// Any character that is not a digit separates numbers. An empty string parses to an empty list, a
// number above 32 bits is refused, and 128 numbers are accepted while 129 are refused.
TEST(SnmpOid, ParsesRunsOfDigitsAndRefusesWhatCannotBeSent) {
    std::vector<uint32_t> ids;
    ASSERT_TRUE(ParseSnmpOid(".1.3 .6-1x2", ids));
    EXPECT_EQ(ids, (std::vector<uint32_t>{1, 3, 6, 1, 2}));
    EXPECT_EQ(FormatSnmpOid(ids), "1.3.6.1.2");
    ASSERT_TRUE(ParseSnmpOid("", ids));
    EXPECT_TRUE(ids.empty());
    EXPECT_FALSE(ParseSnmpOid("1.99999999999", ids));
    std::string numbers = "1";
    // "1" plus 127 times ".1" makes 128 numbers.
    for (int i = 1; i < 128; ++i) numbers += ".1";
    EXPECT_TRUE(ParseSnmpOid(numbers, ids));
    EXPECT_EQ(ids.size(), 128u);
    EXPECT_FALSE(ParseSnmpOid(numbers + ".1", ids)) << "129 numbers";
}

// inet_pton stores the address and mask in network byte order. The hardware copies at most six
// bytes, but the length keeps the full count given.
Ipv4InterfaceAddress Row(const char* name, const char* address, const char* mask,
                         std::vector<uint8_t> hardware) {
    Ipv4InterfaceAddress row;
    row.InterfaceName = name;
    inet_pton(AF_INET, address, &row.Address);
    inet_pton(AF_INET, mask, &row.Netmask);
    for (std::size_t i = 0; i < hardware.size() && i < 6; ++i) row.Hardware[i] = hardware[i];
    row.HardwareLength = static_cast<uint8_t>(hardware.size());
    return row;
}

std::vector<std::string> Texts(const std::vector<uint32_t>& addresses) {
    std::vector<std::string> out;
    for (uint32_t a : addresses) {
        char text[16];
        inet_ntop(AF_INET, &a, text, sizeof text);
        out.push_back(text);
    }
    return out;
}

TEST(SnmpLocalBroadcast, SkipRulesAndDuplicates) {
    const std::vector<uint8_t> mac{0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
    const struct {
        const char* Title;
        std::vector<Ipv4InterfaceAddress> Table;
        std::vector<std::string> Expected;
    } cases[] = {
        {"only loopback", {Row("lo", "127.0.0.1", "255.0.0.0", {0, 0, 0, 0, 0, 0})}, {}},
        {"one network", {Row("eth0", "192.168.5.20", "255.255.255.0", mac)}, {"192.168.5.255"}},
        {"two interfaces on one network give one address",
         {Row("eth0", "10.1.2.3", "255.255.0.0", mac), Row("eth1", "10.1.9.9", "255.255.0.0", mac)},
         {"10.1.255.255"}},
        {"table order kept",
         {Row("eth1", "10.9.0.1", "255.255.255.0", mac),
          Row("eth0", "10.1.0.1", "255.255.255.0", mac)},
         {"10.9.0.255", "10.1.0.255"}},
        {"address 0.0.0.0", {Row("eth0", "0.0.0.0", "255.255.255.0", mac)}, {}},
        {"127.0.0.1 even on a real adapter", {Row("eth0", "127.0.0.1", "255.0.0.0", mac)}, {}},
        {"other loopback addresses are kept by the address rule but skipped for their hardware",
         {Row("lo", "127.0.0.2", "255.0.0.0", {0, 0, 0, 0, 0, 0})},
         {}},
        {"dial-up adapter",
         {Row("ppp0", "10.3.0.1", "255.255.255.0", {'D', 'E', 'S', 'T', 1, 2})},
         {}},
        {"null adapter",
         {Row("nul0", "10.4.0.1", "255.255.255.0", {0x00, 0x53, 0x45, 0, 0, 0})},
         {}},
        {"interface without a hardware address",
         {Row("tun0", "10.5.0.1", "255.255.255.0", {})},
         {}},
        {"host route keeps its own address",
         {Row("eth0", "10.6.0.1", "255.255.255.255", mac)},
         {"10.6.0.1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title);
        EXPECT_EQ(Texts(BroadcastAddressesOf(c.Table)), c.Expected);
    }
}

TEST(SnmpCommunity, LinkShareFileOrPublic) {
    test::TempDir dir;
    const std::string data = dir / "data";
    const std::string linkShare = "data/Quorvane/Quorvane-XFM/LinkShare/LinkShare.ini";
    const struct {
        const char* Title;
        const char* Content;  // nullptr: no LinkShare.ini
        std::string Expected;
    } cases[] = {
        {"no file", nullptr, "public"},
        {"empty ComName", "[SearchOption]\nComName=\n", "public"},
        {"no section", "[Other]\nComName=secret\n", "public"},
        {"a community", "[SearchOption]\nComName=secret\n", "secret"},
        {"dialect: case, blanks, quotes", "[searchoption]\ncomname = \"s p\" \n", "s p"},
        {"130 characters fit a request", "", std::string(130, 'k')},
        {"131 characters do not", "", "public"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title);
        // All cases share one folder, so the previous case's file is removed first.
        std::filesystem::remove(dir / linkShare);
        std::string content = c.Content ? c.Content : "";
        // An empty content marks the two length cases. A length of 130 is written as expected,
        // while the public case writes 131 characters to show the fallback.
        if (c.Content && !*c.Content) {
            // the two length cases: as long as the expectation, or one longer when it is public
            const std::size_t n = c.Expected == "public" ? 131 : c.Expected.size();
            content = "[SearchOption]\nComName=" + std::string(n, 'k') + "\n";
        }
        // The "no file" case writes nothing, so only the fallback is left.
        if (c.Content) dir.Write(linkShare, content);
        EXPECT_EQ(CommunityOfCompany("Quorvane", data), c.Expected);
    }
}

TEST(SnmpCommunity, CompanyNameStaysInsideTheDataFolder) {
    test::TempDir dir;
    // A file where an unescaped name would lead.
    dir.Write("escape/../escape-XFM/LinkShare/LinkShare.ini", "[SearchOption]\nComName=wrong\n");
    // This file only makes sure the data folder itself exists.
    dir.Write("data/x", "");
    EXPECT_EQ(CommunityOfCompany("../escape", dir / "data"), "public");
    dir.Write("data/-XFM/LinkShare/LinkShare.ini", "[SearchOption]\nComName=nameless\n");
    // An empty company name also gives "public", even though a file exists at the path it would
    // form.
    EXPECT_EQ(CommunityOfCompany("", dir / "data"), "public");
}

}  // namespace
}  // namespace pdv

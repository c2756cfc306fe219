#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "discovery/FakeAgent.h"
#include "discovery/PrinterMibClient.h"
#include "discovery/SnmpLocalBroadcast.h"
#include "discovery/SnmpTransport.h"
#include "support/NetNamespaces.h"
#include "support/Watchdog.h"

namespace pdv {
namespace {

using namespace std::chrono_literals;
using test::AnswerFromTree;
using test::Bytes;
using test::FakeAgent;
using test::IntegerValue;
using test::MibTree;
using test::NetNamespaces;
using test::Oid;
using test::Reply;
using test::TextValue;

MibTree PrinterTree(const std::string& description) {
    MibTree tree;
    tree[Oid("1.3.6.1.2.1.25.3.2.1.3.1")] = TextValue(description);
    tree[Oid("1.3.6.1.2.1.43.5.1.1.1.1")] = IntegerValue(1);
    return tree;
}

// Every printer of a namespace answers from an address of its own; one more agent answers too
// but has no Printer MIB, and one answers with an error.
FakeAgent::Script Printers(int first, int last) {
    return [first, last](const SnmpMessage& request) {
        std::vector<Reply> replies;
        for (int i = first; i <= last; ++i) {
            const std::string address = "10.213.0." + std::to_string(i);
            replies.emplace_back(
                AnswerFromTree(PrinterTree("printer " + address), request)[0].Datagram, address);
        }
        MibTree server;
        server[Oid("1.3.6.1.2.1.25.3.2.1.3.1")] = TextValue("file server");
        server[Oid("1.3.6.1.2.1.88.1.1.1.0")] = IntegerValue(1);
        replies.emplace_back(AnswerFromTree(server, request)[0].Datagram, "10.213.0.250");
        MibTree nothing;
        replies.emplace_back(AnswerFromTree(nothing, request)[0].Datagram, "10.213.0.251");
        return replies;
    };
}

std::set<std::string> Found(const std::vector<PrinterAnswer>& answers) {
    std::set<std::string> found;
    for (const PrinterAnswer& a : answers) {
        uint32_t address = 0;
        std::memcpy(&address, a.Address, 4);
        const std::string text = FormatIPv4(address);
        EXPECT_EQ(a.Description, "printer " + text);
        found.insert(text);
    }
    return found;
}

std::set<std::string> Expected(int first, int last) {
    std::set<std::string> expected;
    for (int i = first; i <= last; ++i) expected.insert("10.213.0." + std::to_string(i));
    return expected;
}

class BroadcastDiscovery : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const std::string why = NetNamespaces::Unavailable(); !why.empty()) GTEST_SKIP() << why;
        ASSERT_TRUE(ns_.ok());
    }
    // The agent listens on every address of the peers' namespace, where broadcasts arrive.
    void StartAgent(int first, int last) {
        ASSERT_TRUE(ns_.AddPeerAddresses(first, last));
        ASSERT_TRUE(ns_.AddPeerAddresses(250, 251));
        ASSERT_TRUE(NetNamespaces::RunIn(ns_.peers(), [&] {
            agent_ = std::make_unique<FakeAgent>("0.0.0.0", Printers(first, last));
        }));
        ASSERT_TRUE(agent_->ok());
    }

    test::Watchdog watchdog_{60s, "broadcast discovery test"};
    NetNamespaces ns_;
    std::unique_ptr<FakeAgent> agent_;
};

// However many printers answer, one request and one time-out find them all.
TEST_F(BroadcastDiscovery, FindsEveryPrinterOfTheLocalNetworkWithOneRequest) {
    StartAgent(10, 209);
    std::vector<std::string> broadcasts;
    std::vector<PrinterAnswer> answers;
    int found = -1;
    ASSERT_TRUE(NetNamespaces::RunIn(ns_.client(), [&] {
        for (uint32_t b : LocalBroadcastAddresses()) broadcasts.push_back(FormatIPv4(b));
        PrinterMibClient client;
        client.TimeoutSec = 1;
        found = client.FindPrintersByBroadcast(answers);
    }));
    EXPECT_EQ(broadcasts, std::vector<std::string>{"10.213.0.255"}) << "loopback is skipped";
    EXPECT_EQ(found, 200);
    EXPECT_EQ(Found(answers), Expected(10, 209)) << "neither the server nor the error answer";
    EXPECT_EQ(agent_->requests(), 1) << "202 answers to one request, none asked again";
}

TEST_F(BroadcastDiscovery, WithoutAUsableInterfaceTheLimitedBroadcastIsUsed) {
    // The client's only interface has a dial-up adapter's hardware address ("DEST..."), so no
    // directed broadcast is left and the request goes to 255.255.255.255 along the default route.
    ASSERT_TRUE(NetNamespaces::Ip(
        {"-n", ns_.client(), "link", "set", "vc", "address", "44:45:53:54:00:01"}));
    ASSERT_TRUE(NetNamespaces::Ip({"-n", ns_.client(), "route", "add", "default", "dev", "vc"}));
    StartAgent(20, 22);
    std::vector<uint32_t> broadcasts;
    std::vector<PrinterAnswer> answers;
    int found = -1;
    ASSERT_TRUE(NetNamespaces::RunIn(ns_.client(), [&] {
        broadcasts = LocalBroadcastAddresses();
        PrinterMibClient client;
        client.TimeoutSec = 1;
        found = client.FindPrintersByBroadcast(answers);
    }));
    EXPECT_TRUE(broadcasts.empty());
    EXPECT_EQ(found, 3);
    EXPECT_EQ(Found(answers), Expected(20, 22));
    EXPECT_EQ(agent_->requests(), 1);
}

TEST_F(BroadcastDiscovery, ADirectedBroadcastAddressCanBeAskedLikeOneAddress) {
    StartAgent(30, 31);
    std::vector<PrinterAnswer> answers;
    int found = -1;
    ASSERT_TRUE(NetNamespaces::RunIn(ns_.client(), [&] {
        PrinterMibClient client;
        client.TimeoutSec = 1;
        found = client.FindPrintersAt("10.213.0.255", answers);
    }));
    // Unlike the broadcast, a discovery at an address keeps answers that carry an error: the
    // agent at .251 echoes the request's names with noSuchName and is listed without a
    // description, which no model name matches later.
    ASSERT_EQ(found, 3);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers.back().Description, "");
    EXPECT_EQ(answers.back().Address[3], 251);
    answers.pop_back();
    EXPECT_EQ(Found(answers), Expected(30, 31));
}

// More answers to a broadcast than any search needs: the first ones are kept in arrival order and
// the count stops at the bound, so a caller never asks for room beyond it.
TEST_F(BroadcastDiscovery, ABroadcastKeepsAtMostTheBoundOfAnswers) {
    constexpr int kSent = kSnmpMaxAnswers + 200;
    ASSERT_TRUE(NetNamespaces::RunIn(ns_.peers(), [&] {
        agent_ = std::make_unique<FakeAgent>("0.0.0.0", [](const SnmpMessage& request) {
            std::vector<Reply> replies;
            for (int i = 0; i < kSent; ++i) {
                // A short pause now and then, so that the receive buffer drops none of them.
                replies.emplace_back(
                    AnswerFromTree(PrinterTree("p" + std::to_string(i)), request)[0].Datagram, "",
                    i % 32 == 0 ? 2ms : 0ms);
            }
            return replies;
        });
    }));
    ASSERT_TRUE(agent_->ok());
    SnmpPduArray request = SnmpAllocPdus(1, 2);
    request[0].PduType = kSnmpGetNextRequest;
    request[0].VarBinds[0].Oid = "1.3.6.1.2.1.25.3.2.1.3";
    request[0].VarBinds[1].Oid = "1.3.6.1.2.1.43";
    SnmpPduArray responses = SnmpAllocPdus(10, 2);
    int32_t count = -1;
    int result = -2;
    ASSERT_TRUE(NetNamespaces::RunIn(ns_.client(), [&] {
        result = SnmpQueryAll("255.255.255.255", 3s, request[0], responses.all(), count);
    }));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(count, kSnmpMaxAnswers);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(responses[i].VarBinds[0].Text(), "p" + std::to_string(i));
        EXPECT_EQ(FormatIPv4(responses[i].Address), NetNamespaces::kPeerAddress);
    }
}

}  // namespace
}  // namespace pdv

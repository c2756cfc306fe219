/*
 * Tests SnmpQuery and SnmpQueryAll against scripted agents that listen on UDP 161 of their own
 * 127.77.0.x loopback address. Each agent chooses the datagrams it sends back to a request, so a
 * test can mix wrong request-ids, undecodable bytes, wrong senders and the real answer, then check
 * which one the query keeps. Exchange builds the one-binding GetRequest that most tests send, and
 * QueryAll copies what SnmpQueryAll gathers into a Gathered. The last tests also drive
 * PrinterMibClient and the pdv-probe tool, and each runs under Watchdogs that end the program if a
 * wait hangs.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "discovery/FakeAgent.h"
#include "discovery/PrinterMibClient.h"
#include "support/RunProgram.h"
#include "discovery/SnmpTransport.h"
#include "support/Watchdog.h"

namespace pdv {
namespace {

using namespace std::chrono_literals;
using test::Binding;
using test::Bytes;
using test::FakeAgent;
using test::FromHex;
using test::Reply;
using test::Response;
using test::Str;
using test::Tlv;

const Bytes kLocation = FromHex("2B 06 01 02 01 01 06 00");

// Builds an answer that binds kLocation to a text. idOffset moves the request-id: with a
// request-id of 41 and idOffset 1 the answer carries 42, so it matches no request.
Bytes Answer(const SnmpMessage& request, const std::string& text, int idOffset = 0) {
    return Response(Binding(kLocation, Tlv(0x04, Str(text))), request.RequestId + idOffset);
}

// A printer's answer to a discovery request: its description and a Printer MIB object.
Bytes PrinterAnswerTo(const SnmpMessage& request, const std::string& description) {
    // Keeps the request's own id, so the answer counts whenever it also comes from the address
    // that was asked.
    return Response(
        test::Cat(
            {Binding(FromHex("2B 06 01 02 01 19 03 02 01 03 01"), Tlv(0x04, Str(description))),
             Binding(FromHex("2B 06 01 02 01 2B 05 01 01 01 01"), FromHex("02 01 01"))}),
        request.RequestId);
}

// A GetRequest for sysLocation and room for one binding of the answer.
struct Exchange {
    // One PDU in each array, with room for one binding; Query works on element 0 of both.
    SnmpPduArray Request = SnmpAllocPdus(1, 1);
    SnmpPduArray Response = SnmpAllocPdus(1, 1);
    Exchange() {
        Request[0].PduType = kSnmpGetRequest;
        Request[0].Community = "public";
        Request[0].VarBinds[0].Oid = "1.3.6.1.2.1.1.6.0";
    }
    // Returns 0 when an answer was taken into Response[0] and -1 otherwise, as the tests below
    // expect.
    int Query(const char* host, std::chrono::milliseconds timeout) {
        return SnmpQuery(host, timeout, Request[0], Response[0]);
    }
};

class SnmpTransport : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::IsRoot()) GTEST_SKIP() << "fake agents listen on UDP 161, which needs root";
    }
    // Built before each test body and destroyed after it, so a test still running after 30 seconds
    // ends the whole program.
    test::Watchdog watchdog_{30s, "SNMP transport test"};
};

TEST_F(SnmpTransport, QueryTakesOnlyTheAnswerToItsOwnRequest) {
    // The four datagrams go out in this order. The query must step over the first three and stop
    // at the fourth, whose request-id matches.
    FakeAgent agent("127.77.0.1", [](const SnmpMessage& request) {
        Bytes oversized(2000, 0x30);
        return std::vector<Reply>{
            {Answer(request, "stale", 1)},  // another request's answer
            {FromHex("30 03 02 01")},       // not a message
            {oversized},                    // longer than any answer may be
            {Answer(request, "Room 12")},
        };
    });
    ASSERT_TRUE(agent.ok());
    Exchange x;
    ASSERT_EQ(x.Query("127.77.0.1", 5s), 0);
    EXPECT_EQ(x.Response[0].VarBinds[0].Text(), "Room 12");
    EXPECT_EQ(x.Response[0].VarBinds[0].Oid, "1.3.6.1.2.1.1.6.0");
    EXPECT_EQ(x.Response[0].ErrorStatus, 0);
    // The PDU records the answer's sender, here the very address that was asked.
    EXPECT_EQ(x.Response[0].Address, *ParseIPv4("127.77.0.1"));
}

TEST_F(SnmpTransport, QueryFailsWhenNoDatagramIsTheAnswer) {
    const struct {
        const char* Title;
        FakeAgent::Script Script;
    } cases[] = {
        {"silent agent", [](const SnmpMessage&) { return std::vector<Reply>{}; }},
        {"only another request-id",
         [](const SnmpMessage& r) { return std::vector<Reply>{{Answer(r, "x", 7)}}; }},
        {"only garbage", [](const SnmpMessage&) { return std::vector<Reply>{{FromHex("00 01")}}; }},
        {"SNMPv2c answer",
         [](const SnmpMessage& r) {
             // Version 1 in the message, which the decoder refuses, so this otherwise well-formed
             // answer counts as garbage.
             return std::vector<Reply>{
                 {Response(Binding(kLocation, FromHex("05 00")), r.RequestId, 0, 0, "public", 1)}};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title);
        // A fresh agent for each case, so requests() counts only this case's query.
        FakeAgent agent("127.77.0.2", c.Script);
        ASSERT_TRUE(agent.ok());
        Exchange x;
        EXPECT_EQ(x.Query("127.77.0.2", 300ms), -1);
        // Exactly one request per case: a failing query waits out its time-out without sending
        // again.
        EXPECT_EQ(agent.requests(), 1);
    }
}

TEST_F(SnmpTransport, QueryTakesTheAnswerOnlyFromPort161OfTheAddressAsked) {
    FakeAgent agent("127.77.0.3", [](const SnmpMessage& r) {
        // A Reply's second field sets the address it is sent from. Naming the agent's own address
        // still sends from a port other than 161.
        return std::vector<Reply>{
            {Answer(r, "elsewhere"), "127.77.0.33"},  // another host
            {Answer(r, "other port"), "127.77.0.3"},  // the host asked, but not its agent's port
            {Answer(r, "printer")},
        };
    });
    ASSERT_TRUE(agent.ok());
    Exchange x;
    ASSERT_EQ(x.Query("127.77.0.3", 5s), 0);
    EXPECT_EQ(x.Response[0].VarBinds[0].Text(), "printer");
    EXPECT_EQ(x.Response[0].Address, *ParseIPv4("127.77.0.3"));

    // The same Exchange is reused against a second agent whose only answer comes from another
    // address, so the query to .34 must fail.
    FakeAgent impostor("127.77.0.34", [](const SnmpMessage& r) {
        return std::vector<Reply>{{Answer(r, "impostor"), "127.77.0.35"}};
    });
    ASSERT_TRUE(impostor.ok());
    EXPECT_EQ(x.Query("127.77.0.34", 300ms), -1) << "only another address answered";
}

TEST_F(SnmpTransport, EmptyCommunityIsTheDefaultOne) {
    FakeAgent agent("127.77.0.4",
                    [](const SnmpMessage& r) { return std::vector<Reply>{{Answer(r, "ok")}}; });
    ASSERT_TRUE(agent.ok());
    Exchange x;
    // With an empty community the query writes "public" into the request itself before sending.
    // Both the request field and the community the agent saw confirm this.
    x.Request[0].Community = "";
    ASSERT_EQ(x.Query("127.77.0.4", 5s), 0);
    EXPECT_EQ(x.Request[0].Community, "public");
    EXPECT_EQ(agent.lastCommunity(), "public");
}

TEST_F(SnmpTransport, QueryRefusesWhatItCannotSend) {
    Exchange x;
    // A value type the encoder does not write makes the query return -1; y then shows that an
    // empty host name does too.
    x.Request[0].VarBinds[0].ValueType = 0x44;  // a type the program never sends
    EXPECT_EQ(x.Query("127.77.0.5", 100ms), -1);
    Exchange y;
    EXPECT_EQ(y.Query("", 100ms), -1);
}

struct Gathered {
    // Starts at -2, neither 0 nor -1, so a call that never set it is told apart from both outcomes
    // the tests expect.
    int Result = -2;
    int32_t Count = -1;
    std::vector<std::string> Texts;
    std::vector<std::string> Senders;
};

Gathered QueryAll(const char* target, std::size_t capacity, std::chrono::milliseconds timeout) {
    Exchange x;
    // capacity PDUs of one binding each receive the answers, and Count says how many were filled.
    SnmpPduArray responses = SnmpAllocPdus(capacity, 1);
    Gathered g;
    g.Result = SnmpQueryAll(target, timeout, x.Request[0], responses.all(), g.Count);
    // Reads at most capacity entries and none when Count is negative, so no Count can index past
    // the array. For example, capacity 1 with Count 3 reads one entry.
    for (std::size_t i = 0; i < capacity && i < static_cast<std::size_t>(std::max(g.Count, 0));
         ++i) {
        g.Texts.emplace_back(responses[i].VarBinds[0].Text());
        g.Senders.push_back(FormatIPv4(responses[i].Address));
    }
    return g;
}

TEST_F(SnmpTransport, QueryAllAtOneAddressKeepsTheFirstAnswerOfThatAddressOnly) {
    FakeAgent agent("127.77.0.6", [](const SnmpMessage& r) {
        return std::vector<Reply>{
            {Answer(r, "a"), "127.77.0.61"},          // another host
            {Answer(r, "stale", 1)},                  // not an answer to this request
            {FromHex("30 00")},                       // does not decode
            {Answer(r, "other port"), "127.77.0.6"},  // the address, but not port 161
            {Answer(r, "d")},
            {Answer(r, "e")},
        };
    });
    ASSERT_TRUE(agent.ok());
    // At one address only the first valid answer is kept: from port 161 of that address, with the
    // request's id. "d" is kept and "e" dropped, whether there is room for one answer or five.
    for (std::size_t capacity : {1u, 5u}) {
        SCOPED_TRACE(capacity);
        const Gathered g = QueryAll("127.77.0.6", capacity, 3s);
        EXPECT_EQ(g.Result, 0);
        EXPECT_EQ(g.Count, 1);
        EXPECT_EQ(g.Texts, std::vector<std::string>{"d"});
        EXPECT_EQ(g.Senders, std::vector<std::string>{"127.77.0.6"});
    }
    EXPECT_EQ(agent.requests(), 2) << "one request per query, nothing sent again";
}

// An agent that never answers: every half second it sends each client that has asked so far a
// datagram that is no answer (undecodable bytes or another request's answer), until it is stopped.
class JunkAgent {
  public:
    // Binds port 161 of the address first. The serving thread starts only when binding worked, so
    // a failed agent has no thread to join.
    explicit JunkAgent(const std::string& address) {
        ok_ = socket_.Open() && socket_.Bind(*ParseIPv4(address), 161);
        if (ok_) thread_ = std::thread([this] { Serve(); });
    }
    ~JunkAgent() {
        // Serve notices stop_ within about 20 ms, the longest it waits for a datagram, so the join
        // returns promptly.
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    bool ok() const { return ok_; }
    int requests() const { return requests_; }

  private:
    void Serve() {
        // Each decoded request adds its sender, duplicates included, so a client that asks twice
        // gets each junk datagram twice.
        std::vector<std::pair<uint32_t, uint16_t>> clients;
        auto next = std::chrono::steady_clock::now();
        for (int round = 0; !stop_;) {
            // Short waits make the loop check stop_ and the send time often.
            if (socket_.WaitReadable(20ms) == UdpSocket::Wait::kReadable) {
                uint8_t buffer[2048];
                UdpSocket::Datagram datagram{};
                SnmpMessage request;
                // Only requests that decode are counted and add their sender.
                if (socket_.ReceiveFrom(buffer, datagram) &&
                    DecodeSnmpMessage(std::span(buffer, datagram.Length), request) == 0) {
                    ++requests_;
                    clients.emplace_back(datagram.SourceAddress, datagram.SourcePort);
                    lastRequest_ = request;
                }
            }
            // Between send times the loop only listens.
            if (std::chrono::steady_clock::now() < next) continue;
            // Adding to the previous send time rather than to now keeps a fixed 500 ms cadence
            // from the start.
            next += 500ms;
            // Rounds 1, 3, 5 and so on send undecodable bytes. Rounds 2, 4 and so on send the last
            // request's answer with its id plus one.
            const Bytes junk = ++round % 2 ? FromHex("30 03 02 01") : Answer(lastRequest_, "x", 1);
            for (const auto& [address, port] : clients) socket_.SendTo(address, port, junk);
        }
    }

    UdpSocket socket_;
    bool ok_ = false;
    // These two are atomic because the destructor and requests() read them from the test's thread
    // while Serve runs. clients and lastRequest_ are touched only by Serve.
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    SnmpMessage lastRequest_;
    std::thread thread_;
};

// Junk every half second for as long as anyone listens: every query still ends at its time-out.
TEST_F(SnmpTransport, JunkEveryHalfSecondDoesNotHoldAQueryBeyondItsTimeOut) {
    JunkAgent agent("127.77.0.8");
    ASSERT_TRUE(agent.ok());
    // Four consumers with one-second time-outs must all end within 12 seconds, or this watchdog
    // ends the program.
    test::Watchdog bound(12s, "queries held by junk");
    Exchange x;
    EXPECT_EQ(x.Query("127.77.0.8", 1s), -1);
    const Gathered g = QueryAll("127.77.0.8", 5, 1s);
    // With junk only, SnmpQueryAll still returns 0, with no answers gathered.
    EXPECT_EQ(g.Result, 0);
    EXPECT_EQ(g.Count, 0);
    PrinterMibClient client;
    client.TimeoutSec = 1;
    std::vector<PrinterAnswer> answers;
    EXPECT_EQ(client.FindPrintersAt("127.77.0.8", answers), 0);
    const std::string probe = PDV_BINARY_DIR "/tools/pdv-probe/pdv-probe";
    // The probe exits 1 when it finds no printer, as it does for the plain agent in the snmpd
    // tests.
    EXPECT_EQ(test::RunProgram({probe, "--timeout", "1", "127.77.0.8"}).ExitCode, 1);
    // At least one request from each of the four consumers reached the agent.
    EXPECT_GE(agent.requests(), 4) << "every query was junked";
}

// A flood of 100 000 answers from other addresses to one discovery at an address: none is kept,
// the printer's own answer is, and the query ends without asking again.
TEST_F(SnmpTransport, AFloodOfAnswersToOneAddressKeepsOneAnswer) {
    constexpr int kFlood = 100000;
    FakeAgent agent("127.77.0.9", [](const SnmpMessage& r) {
        // kFlood copies of one reply, all sent from .90, then the printer's own answer and a
        // second one. Only "mine" may be kept.
        std::vector<Reply> replies(kFlood, Reply(PrinterAnswerTo(r, "flood"), "127.77.0.90"));
        replies.emplace_back(PrinterAnswerTo(r, "mine"));
        replies.emplace_back(PrinterAnswerTo(r, "again"));
        return replies;
    });
    ASSERT_TRUE(agent.ok());
    test::Watchdog bound(25s, "flood of answers");
    PrinterMibClient client;
    // Twenty seconds leaves room to drain the flood, and the watchdog allows twenty-five.
    client.TimeoutSec = 20;
    std::vector<PrinterAnswer> answers;
    ASSERT_EQ(client.FindPrintersAt("127.77.0.9", answers), 1);
    EXPECT_EQ(answers[0].Description, "mine");
    // Address holds four bytes. Byte 3 is the last octet, 9 of 127.77.0.9.
    EXPECT_EQ(answers[0].Address[3], 9);
    // Neither the flood nor the extra answer makes the client ask again.
    EXPECT_EQ(agent.requests(), 1);
}

}  // namespace
}  // namespace pdv

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "discovery/FakeAgent.h"
#include "discovery/SnmpTransport.h"
#include "discovery/Watchdog.h"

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

Bytes Answer(const SnmpMessage& request, const std::string& text, int idOffset = 0) {
    return Response(Binding(kLocation, Tlv(0x04, Str(text))), request.RequestId + idOffset);
}

// A GetRequest for sysLocation and room for one binding of the answer.
struct Exchange {
    SnmpPduArray Request = SnmpAllocPdus(1, 1);
    SnmpPduArray Response = SnmpAllocPdus(1, 1);
    Exchange() {
        Request[0].PduType = kSnmpGetRequest;
        Request[0].Community = "public";
        Request[0].VarBinds[0].Oid = "1.3.6.1.2.1.1.6.0";
    }
    int Query(const char* host, std::chrono::milliseconds timeout) {
        return SnmpQuery(host, timeout, Request[0], Response[0]);
    }
};

class SnmpTransport : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::IsRoot()) GTEST_SKIP() << "fake agents listen on UDP 161, which needs root";
    }
    test::Watchdog watchdog_{30s, "SNMP transport test"};
};

TEST_F(SnmpTransport, QueryTakesOnlyTheAnswerToItsOwnRequest) {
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
             return std::vector<Reply>{
                 {Response(Binding(kLocation, FromHex("05 00")), r.RequestId, 0, 0, "public", 1)}};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title);
        FakeAgent agent("127.77.0.2", c.Script);
        ASSERT_TRUE(agent.ok());
        Exchange x;
        EXPECT_EQ(x.Query("127.77.0.2", 300ms), -1);
        EXPECT_EQ(agent.requests(), 1);
    }
}

TEST_F(SnmpTransport, QueryAcceptsAnAnswerFromAnotherAddress) {
    FakeAgent agent("127.77.0.3", [](const SnmpMessage& r) {
        return std::vector<Reply>{{Answer(r, "elsewhere"), "127.77.0.33"}};
    });
    ASSERT_TRUE(agent.ok());
    Exchange x;
    ASSERT_EQ(x.Query("127.77.0.3", 5s), 0);
    EXPECT_EQ(x.Response[0].VarBinds[0].Text(), "elsewhere");
    EXPECT_EQ(x.Response[0].Address, *ParseIPv4("127.77.0.33"));
}

TEST_F(SnmpTransport, EmptyCommunityIsTheDefaultOne) {
    FakeAgent agent("127.77.0.4",
                    [](const SnmpMessage& r) { return std::vector<Reply>{{Answer(r, "ok")}}; });
    ASSERT_TRUE(agent.ok());
    Exchange x;
    x.Request[0].Community = "";
    ASSERT_EQ(x.Query("127.77.0.4", 5s), 0);
    // The test program has no setup file beside it, so the default is "public".
    EXPECT_EQ(x.Request[0].Community, "public");
    EXPECT_EQ(agent.lastCommunity(), "public");
}

TEST_F(SnmpTransport, QueryRefusesWhatItCannotSend) {
    Exchange x;
    x.Request[0].VarBinds[0].ValueType = 0x44;  // a type the program never sends
    EXPECT_EQ(x.Query("127.77.0.5", 100ms), -1);
    Exchange y;
    EXPECT_EQ(y.Query("", 100ms), -1);
}

struct Gathered {
    int Result = -2;
    int32_t Count = -1;
    std::vector<std::string> Texts;
    std::vector<std::string> Senders;
};

Gathered QueryAll(const char* target, std::size_t capacity, std::chrono::milliseconds timeout) {
    Exchange x;
    SnmpPduArray responses = SnmpAllocPdus(capacity, 1);
    Gathered g;
    g.Result = SnmpQueryAll(target, timeout, x.Request[0], responses.all(), g.Count);
    for (std::size_t i = 0; i < capacity && i < static_cast<std::size_t>(std::max(g.Count, 0));
         ++i) {
        g.Texts.emplace_back(responses[i].VarBinds[0].Text());
        g.Senders.push_back(FormatIPv4(responses[i].Address));
    }
    return g;
}

TEST_F(SnmpTransport, QueryAllGathersInArrivalOrderAndCountsWhatDidNotFit) {
    FakeAgent agent("127.77.0.6", [](const SnmpMessage& r) {
        return std::vector<Reply>{
            {Answer(r, "a"), "127.77.0.61"},
            {Answer(r, "stale", 1), "127.77.0.62"},  // not an answer to this request
            {Answer(r, "b"), "127.77.0.63"},
            {FromHex("30 00"), "127.77.0.64"},  // does not decode
            {Answer(r, "c"), "127.77.0.65"},
            {Answer(r, "d")},  // the target itself: the pass ends here
        };
    });
    ASSERT_TRUE(agent.ok());
    const struct {
        std::size_t Capacity;
        std::vector<std::string> Texts;
    } cases[] = {
        {5, {"a", "b", "c", "d"}},
        {4, {"a", "b", "c", "d"}},
        {2, {"a", "b"}},
        {1, {"a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Capacity);
        const Gathered g = QueryAll("127.77.0.6", c.Capacity, 3s);
        EXPECT_EQ(g.Result, 0);
        EXPECT_EQ(g.Count, 4) << "answers stored plus those that found no room";
        EXPECT_EQ(g.Texts, c.Texts);
        EXPECT_EQ(g.Senders.front(), "127.77.0.61");
    }
}

TEST_F(SnmpTransport, QueryAllEndsWhenTheUnicastTargetAnswersItself) {
    // Whatever comes after the target's own answer is never waited for.
    FakeAgent agent("127.77.0.7", [](const SnmpMessage& r) {
        return std::vector<Reply>{
            {Answer(r, "neighbour"), "127.77.0.71"},
            {Answer(r, "target")},
            {Answer(r, "late"), "127.77.0.72", 300ms},
        };
    });
    ASSERT_TRUE(agent.ok());
    const Gathered g = QueryAll("127.77.0.7", 10, 3s);
    EXPECT_EQ(g.Result, 0);
    EXPECT_EQ(g.Texts, (std::vector<std::string>{"neighbour", "target"}));
    EXPECT_EQ(g.Senders, (std::vector<std::string>{"127.77.0.71", "127.77.0.7"}));
    EXPECT_EQ(agent.requests(), 1) << "the target answered, so no further pass";
}

}  // namespace
}  // namespace pdv

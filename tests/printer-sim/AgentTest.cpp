// The agent's answers, built from printer profiles, without sockets.
#include <gtest/gtest.h>

#include "MibTree.h"
#include "PrinterProfile.h"

namespace pdv::sim {
namespace {

// A parse failure is recorded against the test and yields an empty Oid, so the caller carries on
// and reports its own mismatch.
Oid O(const char* text) {
    auto oid = ParseOid(text);
    EXPECT_TRUE(oid) << text;
    return oid.value_or(Oid{});
}

// Every binding starts with an empty value, and the fixed requestId 777 is the one
// ErrorIndexNamesTheFirstFailingBinding expects echoed back.
SnmpMessage Request(uint8_t type, std::vector<const char*> names,
                    std::string community = "public") {
    SnmpMessage request;
    request.pduType = type;
    request.community = std::move(community);
    request.requestId = 777;
    for (const char* name : names) request.varBinds.push_back({O(name), {}});
    return request;
}

class AgentTest : public ::testing::Test {
  protected:
    // The MIB is rebuilt from the profile on every call, so a profile.Apply made earlier in the
    // test is already in effect.
    std::optional<SnmpMessage> Ask(const SnmpMessage& request, std::size_t maxSize = 1472) {
        return AnswerRequest(BuildMib(profile), profile.community, request, maxSize);
    }
    // GetNext from one OID; the OID and value found, or an empty OID at the end of the tree.
    SnmpVarBind Next(const char* from) {
        auto answer = Ask(Request(kPduGetNext, {from}));
        EXPECT_TRUE(answer) << from;
        // Returning an empty binding when there is no answer keeps at(0) from running on a missing
        // message.
        if (!answer) return {};
        EXPECT_EQ(answer->errorStatus, kNoError) << from;
        return answer->varBinds.at(0);
    }
    PrinterProfile profile;
};

// Each step asks GetNext from the name the last answer returned, starting at 1, which sorts before
// every object.
TEST_F(AgentTest, WalkVisitsEveryObjectInLexicographicOrderAndEndsWithNoSuchName) {
    // Arcs of one, two and three digits side by side: string order would put 10 before 9.
    ASSERT_EQ(profile.Apply("languages", "5,6,54,1,2,3,4,7,8,10,11"), "");
    ASSERT_EQ(profile.Apply("object", "1.3.6.1.2.1.1.10.0 i 1"), "");
    ASSERT_EQ(profile.Apply("object", "1.3.6.1.2.1.1.9 i 2"), "");
    ASSERT_EQ(profile.Apply("object", "1.3.6.1.2.1.1.9.0 i 3"), "");
    const MibTree mib = BuildMib(profile);

    Oid at{1};
    std::vector<Oid> visited;
    // At most Size()+1 steps: one per object plus the final one that must fail, so an agent that
    // never advances cannot loop forever.
    for (std::size_t step = 0; step <= mib.Size(); ++step) {
        SnmpMessage request = Request(kPduGetNext, {});
        request.varBinds.push_back({at, {}});
        auto answer = AnswerRequest(mib, "public", request, 1472);
        ASSERT_TRUE(answer);
        // Past the last object, the answer must be noSuchName at index 1, carrying the binding
        // exactly as it was sent.
        if (answer->errorStatus != kNoError) {
            EXPECT_EQ(answer->errorStatus, kNoSuchName);
            EXPECT_EQ(answer->errorIndex, 1);
            EXPECT_EQ(answer->varBinds.at(0).name, at) << "the failed binding comes back as asked";
            break;
        }
        at = answer->varBinds.at(0).name;
        if (!visited.empty()) {
            // A strictly increasing sequence means no object was returned twice and none came out
            // of order.
            ASSERT_LT(visited.back(), at) << OidText(at);
        }
        visited.push_back(at);
    }
    // Together with the strict order, a count equal to Size() means every object was visited
    // exactly once.
    EXPECT_EQ(visited.size(), mib.Size());
    // This is the index in visited, or visited.size() when the OID was never seen, so a missing
    // object fails the comparisons below.
    auto position = [&](const char* text) {
        return std::find(visited.begin(), visited.end(), O(text)) - visited.begin();
    };
    // A name comes before its own extensions (9 before 9.0), and arcs compare as numbers, so 9.0
    // comes before 10.0.
    EXPECT_LT(position("1.3.6.1.2.1.1.9"), position("1.3.6.1.2.1.1.9.0"));
    EXPECT_LT(position("1.3.6.1.2.1.1.9.0"), position("1.3.6.1.2.1.1.10.0"));
    // The same numeric ordering holds inside a table: the entries with index 9 and 10 from the
    // languages list above.
    EXPECT_LT(position("1.3.6.1.2.1.43.15.1.1.2.1.9"), position("1.3.6.1.2.1.43.15.1.1.2.1.10"));
}

// From a column or subtree name, GetNext lands on its first instance. From an instance, it lands
// on the next one. From the last object of a group, it crosses into the next subtree that exists.
TEST_F(AgentTest, GetNextFromAColumnOrSubtreeNameGivesItsFirstEntry) {
    struct Case {
        const char* from;
        const char* expected;
    };
    ASSERT_EQ(profile.Apply("disks", "4,3"), "");
    ASSERT_EQ(profile.Apply("alerts", "13,23"), "");
    const std::vector<Case> cases{
        {"1.3.6.1.2.1.25.3.2.1.3", "1.3.6.1.2.1.25.3.2.1.3.1"},
        {"1.3.6.1.2.1.43", "1.3.6.1.2.1.43.5.1.1.16.1"},
        {"1.3.6.1.2.1.43.18.1.1.7", "1.3.6.1.2.1.43.18.1.1.7.1.1"},
        {"1.3.6.1.2.1.43.18.1.1.7.1.1", "1.3.6.1.2.1.43.18.1.1.7.1.2"},
        {"1.3.6.1.2.1.25.3.6.1.2", "1.3.6.1.2.1.25.3.6.1.2.2"},
        {"1.3.6.1.2.1.25.3.6.1.2.2", "1.3.6.1.2.1.25.3.6.1.2.3"},
        {"1.3.6.1.2.1.1.6.0", "1.3.6.1.2.1.25.3.2.1.1.1"},
    };
    // Next also checks that each answer carries kNoError.
    for (const auto& c : cases) EXPECT_EQ(OidText(Next(c.from).name), c.expected) << c.from;
}

// Object values are typed by a letter: i integer, s string, x colon-separated hex bytes, g gauge,
// a dotted address stored as four bytes. In list keys, the second comma-separated entry lands at
// index 2, and spaces after commas are accepted.
TEST_F(AgentTest, ProfileKeysReachTheirObjects) {
    struct Case {
        const char* key;
        const char* value;
        const char* oid;
        SnmpValue expected;
    };
    const std::vector<Case> cases{
        {"location",
         "Room 12, 2nd floor",
         "1.3.6.1.2.1.1.6.0",
         {kTagOctetString, 0, "Room 12, 2nd floor", {}}},
        {"description",
         "RV220 Color",
         "1.3.6.1.2.1.25.3.2.1.3.1",
         {kTagOctetString, 0, "RV220 Color", {}}},
        {"device-status", "5", "1.3.6.1.2.1.25.3.2.1.5.1", {kTagInteger, 5, {}, {}}},
        {"printer-status", "4", "1.3.6.1.2.1.25.3.5.1.1.1", {kTagInteger, 4, {}, {}}},
        {"alerts", "8, 23", "1.3.6.1.2.1.43.18.1.1.7.1.2", {kTagInteger, 23, {}, {}}},
        {"disks", "3", "1.3.6.1.2.1.25.3.6.1.2.2", {kTagInteger, 3, {}, {}}},
        {"languages", "6,54", "1.3.6.1.2.1.43.15.1.1.2.1.2", {kTagInteger, 54, {}, {}}},
        {"vendor-status",
         "40000",
         "1.3.6.1.4.1.258.405.1.4.2.2.1.8.1",
         {kTagInteger, 40000, {}, {}}},
        {"options", "1,3,9", "1.3.6.1.4.1.258.405.1.6.3.2.1.2.1.3", {kTagInteger, 9, {}, {}}},
        {"vendor-integers", "3", "1.3.6.1.4.1.258.405.1.8.3.6.1.1.1", {kTagInteger, 3, {}, {}}},
        {"vendor-octets",
         "01020304, ff",
         "1.3.6.1.4.1.258.405.1.8.3.7.1.1.2",
         {kTagOctetString, 0, "\xFF", {}}},
        {"object",
         "1.3.6.1.4.1.258.405.1.8.3.6.1.1.1 s text",
         "1.3.6.1.4.1.258.405.1.8.3.6.1.1.1",
         {kTagOctetString, 0, "text", {}}},
        {"object",
         "1.3.6.1.2.1.1.6.0 x 41:00:42",
         "1.3.6.1.2.1.1.6.0",
         {kTagOctetString, 0, std::string("A\0B", 3), {}}},
        {"object",
         "1.3.6.1.4.1.99.1 g 4294967295",
         "1.3.6.1.4.1.99.1",
         {kTagGauge, 4294967295, {}, {}}},
        {"object",
         "1.3.6.1.4.1.99.2 a 10.1.2.3",
         "1.3.6.1.4.1.99.2",
         {kTagIpAddress, 0, "\x0A\x01\x02\x03", {}}},
    };
    // A fresh profile per case keeps one key's effect out of the next case.
    for (const auto& c : cases) {
        PrinterProfile p;
        ASSERT_EQ(p.Apply(c.key, c.value), "") << c.key;
        const MibTree mib = BuildMib(p);
        const SnmpValue* value = mib.Get(O(c.oid));
        ASSERT_NE(value, nullptr) << c.key << " " << c.value;
        EXPECT_EQ(*value, c.expected) << c.key << " " << c.value;
    }
}

TEST_F(AgentTest, ObjectsCanBeTakenAway) {
    struct Case {
        const char* key;
        const char* value;
        const char* gone;
    };
    // printer-mib=no removes the vendor status object as well; an object line ending in "-"
    // removes the whole subtree under its prefix; an empty languages list leaves no language rows.
    const std::vector<Case> cases{
        {"vendor-status", "none", "1.3.6.1.4.1.258.405.1.4.2.2.1.8.1"},
        {"printer-mib", "no", "1.3.6.1.2.1.43.15.1.1.2.1.1"},
        {"printer-mib", "no", "1.3.6.1.4.1.258.405.1.4.2.2.1.8.1"},
        {"object", "1.3.6.1.2.1.25.3.5 -", "1.3.6.1.2.1.25.3.5.1.1.1"},
        {"languages", "", "1.3.6.1.2.1.43.15.1.1.2.1.1"},
    };
    for (const auto& c : cases) {
        PrinterProfile p;
        // Checking first that the object is present in the default profile makes the later nullptr
        // prove a removal, not an object that was never there.
        ASSERT_NE(BuildMib(p).Get(O(c.gone)), nullptr) << c.gone;
        ASSERT_EQ(p.Apply(c.key, c.value), "") << c.key;
        EXPECT_EQ(BuildMib(p).Get(O(c.gone)), nullptr) << c.key << " " << c.value;
    }
}

// With the printer MIB gone, GetNext from its root skips to the next object that remains.
TEST_F(AgentTest, AgentWithoutPrinterMibLeavesTheSubtreeOnGetNext) {
    ASSERT_EQ(profile.Apply("printer-mib", "no"), "");
    const SnmpVarBind next = Next("1.3.6.1.2.1.43");
    EXPECT_EQ(OidText(next.name), "1.3.6.1.6.3.1.1.6.1.0");
}

// errorIndex is the 1-based position of the first failing binding. A Get needs an exact instance,
// so the bare 1.3.6.1.2.1.1.6 fails at 2. A GetNext past the end fails even though a later binding
// could succeed. Set is answered with noSuchName.
TEST_F(AgentTest, ErrorIndexNamesTheFirstFailingBinding) {
    struct Case {
        uint8_t type;
        std::vector<const char*> names;
        int32_t status;
        int32_t index;
    };
    const std::vector<Case> cases{
        {kPduGet, {"1.3.6.1.2.1.1.6.0", "1.3.6.1.2.1.1.6", "1.3.6.1.2.1.1.99.0"}, kNoSuchName, 2},
        {kPduGet, {"1.3.6.1.2.1.1.6.0", "1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.99"}, kNoSuchName, 3},
        {kPduGet, {"1.3.6.1.2.1.1.6.0", "1.3.6.1.2.1.1.5.0"}, kNoError, 0},
        {kPduGetNext, {"1.3.6.1.2.1", "1.3.6.1.6.3.1.1.6.1.0", "1.3"}, kNoSuchName, 2},
        {kPduGetNext, {"1.3.6.1.4.1.258.405.2"}, kNoError, 0},
        {kPduGetNext, {"1.3.6.1.2.1.25.3.2.1.3", "1.3.6.1.2.1.43"}, kNoError, 0},
        {kPduSet, {"1.3.6.1.2.1.1.6.0"}, kNoSuchName, 1},
    };
    for (const auto& c : cases) {
        const SnmpMessage request = Request(c.type, c.names);
        auto answer = Ask(request);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->pduType, kPduResponse);
        EXPECT_EQ(answer->requestId, 777);
        EXPECT_EQ(answer->errorStatus, c.status) << c.names.back();
        EXPECT_EQ(answer->errorIndex, c.index) << c.names.back();
        ASSERT_EQ(answer->varBinds.size(), c.names.size());
        // Only on error must the bindings come back exactly as they were asked; on success they
        // hold the found objects instead.
        if (c.status == kNoError) continue;
        for (std::size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(answer->varBinds[i].name, request.varBinds[i].name);
    }
}

// For each of these requests, Ask returns nothing: no answer is built at all, not even an error
// answer.
TEST_F(AgentTest, StaysSilentWhereARealAgentWould) {
    SnmpMessage wrongVersion = Request(kPduGet, {"1.3.6.1.2.1.1.6.0"});
    wrongVersion.version = 1;
    SnmpMessage response = Request(kPduGet, {"1.3.6.1.2.1.1.6.0"});
    response.pduType = kPduResponse;
    const std::vector<std::pair<const char*, SnmpMessage>> cases{
        {"wrong community", Request(kPduGet, {"1.3.6.1.2.1.1.6.0"}, "private")},
        {"empty community", Request(kPduGet, {"1.3.6.1.2.1.1.6.0"}, "")},
        {"version 2c", wrongVersion},
        {"a response", response},
    };
    for (const auto& [title, request] : cases) EXPECT_FALSE(Ask(request)) << title;
    // The community is a profile setting; once it is changed, the request from the first case is
    // answered.
    ASSERT_EQ(profile.Apply("community", "private"), "");
    EXPECT_TRUE(Ask(Request(kPduGet, {"1.3.6.1.2.1.1.6.0"}, "private")));
}

// A 1400-byte location cannot fit in 1000 bytes, so the answer is tooBig with index 0. It keeps
// both requested bindings with Null values, and the same request fits within 1472.
TEST_F(AgentTest, AnswerTooLargeBecomesTooBigWithTheRequestsBindings) {
    ASSERT_EQ(profile.Apply("location", std::string(1400, 'L')), "");
    const SnmpMessage request = Request(kPduGet, {"1.3.6.1.2.1.1.6.0", "1.3.6.1.2.1.1.5.0"});
    auto answer = Ask(request, 1000);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->errorStatus, kTooBig);
    EXPECT_EQ(answer->errorIndex, 0);
    ASSERT_EQ(answer->varBinds.size(), 2u);
    EXPECT_EQ(answer->varBinds[0].value.tag, kTagNull);
    EXPECT_EQ(Ask(request, 1472)->errorStatus, kNoError);
}

// A refused setting returns a non-empty message and leaves the MIB size and the modes and address
// checked below at their defaults. For example, 256 is out of range for an address octet, and
// negative delays are refused.
TEST_F(AgentTest, BadSettingsAreRefusedAndChangeNothing) {
    const std::vector<std::pair<const char*, const char*>> cases{
        {"device-status", "running"}, {"alerts", "23,x"},
        {"print", "maybe"},           {"snmp", "loud"},
        {"address", "10.0.0.256"},    {"reset-after", "-2"},
        {"object", "1.3.6 i"},        {"object", "1.3.x i 1"},
        {"object", "1.3.6.1 q 1"},    {"object", "1.3.6.1 x 4"},
        {"vendor-octets", "zz"},      {"printer-mib", "perhaps"},
        {"snmp-delay-ms", "-5"},      {"no-such-key", "1"},
        {"vendor-status", "-1"},
    };
    for (const auto& [key, value] : cases) {
        PrinterProfile p;
        const MibTree before = BuildMib(p);
        EXPECT_NE(p.Apply(key, value), "") << key << "=" << value;
        const MibTree after = BuildMib(p);
        EXPECT_EQ(after.Size(), before.Size()) << key;
        EXPECT_EQ(p.printMode, PrintMode::kAccept);
        EXPECT_EQ(p.snmpMode, SnmpMode::kNormal);
        EXPECT_EQ(p.address, "127.0.0.2");
    }
}

// Known escapes become bytes (\n, \e for ESC, \xHH, \\). A malformed \x sequence or a trailing
// backslash stays as written.
TEST(Unescape, TurnsEscapesIntoBytes) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"@PJL USTATUS\\n", "@PJL USTATUS\n"},
        {"\\e%-12345X", "\x1B%-12345X"},
        {"a\\x00b", std::string("a\0b", 3)},
        {"\\\\n", "\\n"},
        {"\\xZZ", "\\xZZ"},
        {"end\\", "end\\"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(Unescape(text), expected) << text;
}

}  // namespace
}  // namespace pdv::sim

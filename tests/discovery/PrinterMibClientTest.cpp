/*
 * Checks PrinterMibClient in two layers: first the status rules as plain functions over codes,
 * then the queries against FakeAgents on 127.77.0.x that answer from a MibTree through
 * AnswerFromTree. The agent tests bind UDP 161, so they need root and are skipped without it. They
 * cover status by model kind, location, equipment and vendor values, bounds on column walks,
 * discovery at one address that ignores other senders, and the community carried by each kind of
 * request. Each tree is declared before the agent that reads it by reference, so it outlives that
 * agent.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/PrinterEntry.h"
#include "discovery/FakeAgent.h"
#include "discovery/PrinterMibClient.h"
#include "support/Watchdog.h"

namespace pdv {
namespace {

using namespace std::chrono_literals;
using test::AnswerFromTree;
using test::Bytes;
using test::FakeAgent;
using test::IntegerValue;
using test::MibTree;
using test::Oid;
using test::Reply;
using test::TextValue;

// Up to 15010 is ready, 15011 through 39999 an error, exactly 40000 power save, and anything above
// it an error again.
TEST(PrinterStatusRules, VendorCode) {
    const struct {
        uint32_t Code;
        int32_t Status;
    } cases[] = {
        {0, kStatusReady},          {15010, kStatusReady},     {15011, kStatusError},
        {39999, kStatusError},      {40000, kStatusPowerSave}, {40001, kStatusError},
        {0xFFFFFFFF, kStatusError},  // a negative INTEGER read as unsigned
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PrinterMibClient::VendorStatusFromCode(c.Code), c.Status) << c.Code;
    }
}

// The device status must lie in 1 to 6 or the result is 0. Within that range the printer status
// decides some cases: device 3 is a warning unless the printer reports 4 or 5, device 1 is unknown
// unless it reports 3, and device 6 is ready with 5 but unknown with 2.
TEST(PrinterStatusRules, DeviceAndPrinterStatus) {
    const struct {
        int32_t Device, Printer;
        int Result;
        int32_t Status;
    } cases[] = {
        {2, 1, 1, kStatusReady},   {4, 0, 1, kStatusReady},   {5, 4, 1, kStatusError},
        {3, 4, 1, kStatusReady},   {3, 5, 1, kStatusReady},   {3, 3, 1, kStatusWarning},
        {3, 0, 1, kStatusWarning}, {1, 3, 1, kStatusReady},   {6, 5, 1, kStatusReady},
        {1, 1, 1, kStatusUnknown}, {1, 0, 1, kStatusUnknown}, {6, 2, 1, kStatusUnknown},
        {0, 3, 0, kStatusUnknown}, {7, 3, 0, kStatusUnknown}, {-1, 3, 0, kStatusUnknown},
    };
    for (const auto& c : cases) {
        // Starts at 99 so the check shows that status is written even when the result is 0, where
        // it becomes kStatusUnknown.
        int32_t status = 99;
        EXPECT_EQ(PrinterMibClient::StandardStatusFrom(c.Device, c.Printer, status), c.Result)
            << c.Device << "/" << c.Printer;
        EXPECT_EQ(status, c.Status) << c.Device << "/" << c.Printer;
    }
}

// kDeviceStatus, kPrinterStatus and kVendorStatus are whole object names used as they stand; the
// others are column prefixes that Sub extends with a row index.
constexpr const char* kDescr = "1.3.6.1.2.1.25.3.2.1.3";
constexpr const char* kDeviceStatus = "1.3.6.1.2.1.25.3.2.1.5.1";
constexpr const char* kPrinterStatus = "1.3.6.1.2.1.25.3.5.1.1.1";
constexpr const char* kAlert = "1.3.6.1.2.1.43.18.1.1.7";
constexpr const char* kVendorStatus = "1.3.6.1.4.1.258.405.1.4.2.2.1.8.1";
constexpr const char* kDisk = "1.3.6.1.2.1.25.3.6.1.2";
constexpr const char* kLang = "1.3.6.1.2.1.43.15.1.1.2";
constexpr const char* kOptions = "1.3.6.1.4.1.258.405.1.6.3.2.1.2.1";
constexpr const char* kVendorInts = "1.3.6.1.4.1.258.405.1.8.3.6.1.1";
constexpr const char* kVendorOctets = "1.3.6.1.4.1.258.405.1.8.3.7.1.1";

std::string Sub(const char* base, const char* index) {
    return std::string(base) + "." + index;
}

// A later pair with the same name replaces an earlier one. The trailing object's fifth
// subidentifier, 6, exceeds the 2 or 4 of every other name here, so it sorts after them all and a
// GetNext past a column's last row gets an answer rather than noSuchName.
MibTree Tree(std::initializer_list<std::pair<std::string, Bytes>> entries) {
    MibTree tree;
    for (const auto& [oid, value] : entries) tree[Oid(oid)] = value;
    // Something past every column asked for, as real agents have.
    tree[Oid("1.3.6.1.6.3.1.1.4.1.0")] = TextValue("end");
    return tree;
}

class PrinterMibClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::IsRoot()) GTEST_SKIP() << "fake agents listen on UDP 161, which needs root";
    }
    test::Watchdog watchdog_{60s, "Printer MIB client test"};
};

TEST_F(PrinterMibClientTest, StatusOfVendorAndStandardPrinters) {
    // The RV models here are judged by the vendor status object alone: a missing vendor object
    // means power off, and a standard device status beside it changes nothing. Other models check
    // the alert column first, where only an INTEGER 23 counts, then apply the device and printer
    // status rules.
    const struct {
        const char* Title;
        const char* Model;
        MibTree Tree;
        int Result;
        int32_t Status;
    } cases[] = {
        {"vendor code below 15011", "Quorvane RV230 Office",
         Tree({{kVendorStatus, IntegerValue(15010)}}), 1, kStatusReady},
        {"vendor code 15011", "RV230", Tree({{kVendorStatus, IntegerValue(15011)}}), 1,
         kStatusError},
        {"vendor code 40000", "x RV210", Tree({{kVendorStatus, IntegerValue(40000)}}), 1,
         kStatusPowerSave},
        {"vendor model ignores the standard objects", "RV220",
         Tree({{kVendorStatus, IntegerValue(100)}, {kDeviceStatus, IntegerValue(5)}}), 1,
         kStatusReady},
        {"vendor code missing", "RV220", Tree({{kDeviceStatus, IntegerValue(2)}}), 1,
         kStatusPowerOff},
        {"power saver alert wins", "Other",
         Tree({{Sub(kAlert, "1.1"), IntegerValue(5)},
               {Sub(kAlert, "1.2"), IntegerValue(23)},
               {kDeviceStatus, IntegerValue(5)}}),
         1, kStatusPowerSave},
        {"alert 23 of another type does not count", "Other",
         Tree({{Sub(kAlert, "1.1"), TextValue("\x17")}, {kDeviceStatus, IntegerValue(2)}}), 1,
         kStatusReady},
        {"warning and idle", "Other",
         Tree({{kDeviceStatus, IntegerValue(3)}, {kPrinterStatus, IntegerValue(3)}}), 1,
         kStatusWarning},
        {"unknown and idle", "Other",
         Tree({{kDeviceStatus, IntegerValue(1)}, {kPrinterStatus, IntegerValue(3)}}), 1,
         kStatusReady},
        {"warning without a printer status", "Other", Tree({{kDeviceStatus, IntegerValue(3)}}), 1,
         kStatusWarning},
        {"unknown without a printer status", "Other", Tree({{kDeviceStatus, IntegerValue(1)}}), 1,
         kStatusUnknown},
        {"device status out of range", "Other",
         Tree({{kDeviceStatus, IntegerValue(9)}, {kPrinterStatus, IntegerValue(3)}}), 0,
         kStatusUnknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title);
        // The agent's script reads this copy by reference. The agent, declared after it, is
        // destroyed and its thread joined first, and the next case binds the same address afresh.
        const MibTree tree = c.Tree;
        FakeAgent agent("127.77.0.10",
                        [&tree](const SnmpMessage& r) { return AnswerFromTree(tree, r); });
        ASSERT_TRUE(agent.ok());
        PrinterMibClient client;
        int32_t status = 99;
        EXPECT_EQ(client.QueryStatus(c.Model, "127.77.0.10", status), c.Result);
        EXPECT_EQ(status, c.Status);
    }
}

TEST_F(PrinterMibClientTest, StatusWhenNothingCanBeRead) {
    // No device status at all: the standard rules give up; a silent vendor printer is off.
    const MibTree tree = Tree({});
    FakeAgent agent("127.77.0.11",
                    [&tree](const SnmpMessage& r) { return AnswerFromTree(tree, r); });
    ASSERT_TRUE(agent.ok());
    PrinterMibClient client;
    int32_t status = 99;
    EXPECT_EQ(client.QueryStatus("Other", "127.77.0.11", status), 0);

    FakeAgent silent("127.77.0.12", [](const SnmpMessage&) { return std::vector<Reply>{}; });
    ASSERT_TRUE(silent.ok());
    // A one-second timeout keeps the wait on the silent agent short.
    client.TimeoutSec = 1;
    EXPECT_EQ(client.QueryStatus("RV230", "127.77.0.12", status), 1);
    EXPECT_EQ(status, kStatusPowerOff);

    // An answer that names another object than the one asked for.
    FakeAgent other("127.77.0.13", [](const SnmpMessage& r) {
        // The reply keeps the request id but names 1.3.6.1.2.1.1.5.0, so the client must check the
        // name. A vendor model then reads unknown with result 1, while a standard model gets 0.
        return std::vector<Reply>{test::Response(
            test::Binding(test::OidContent(Oid("1.3.6.1.2.1.1.5.0")), TextValue("x")),
            r.RequestId)};
    });
    ASSERT_TRUE(other.ok());
    EXPECT_EQ(client.QueryStatus("RV230", "127.77.0.13", status), 1);
    EXPECT_EQ(status, kStatusUnknown);
    EXPECT_EQ(client.QueryStatus("Other", "127.77.0.13", status), 0);
}

TEST_F(PrinterMibClientTest, LocationEquipmentAndVendorValues) {
    // The disk, language and option columns have several rows. The vendor integer column's first
    // row is text and the octet column's first row an integer, so those queries must pass over a
    // row of the wrong type.
    const MibTree tree = Tree({
        {"1.3.6.1.2.1.1.6.0", TextValue("Second floor, copy room")},
        {Sub(kDisk, "1"), IntegerValue(4)},
        {Sub(kDisk, "2"), IntegerValue(3)},
        {Sub(kLang, "1.1"), IntegerValue(47)},
        {Sub(kLang, "1.2"), IntegerValue(54)},
        {Sub(kOptions, "1"), IntegerValue(1)},
        {Sub(kOptions, "2"), IntegerValue(3)},
        {Sub(kOptions, "3"), IntegerValue(9)},
        {Sub(kVendorInts, "1"), TextValue("not a number")},
        {Sub(kVendorInts, "2"), IntegerValue(77)},
        {Sub(kVendorInts, "3"), IntegerValue(78)},
        {Sub(kVendorOctets, "1"), IntegerValue(5)},
        {Sub(kVendorOctets, "2"), TextValue("\x01\x02")},
    });
    FakeAgent agent("127.77.0.14",
                    [&tree](const SnmpMessage& r) { return AnswerFromTree(tree, r); });
    ASSERT_TRUE(agent.ok());
    PrinterMibClient client;
    char location[64];
    ASSERT_EQ(client.QueryLocation("127.77.0.14", location), 1);
    EXPECT_STREQ(location, "Second floor, copy room");
    // Seven bytes hold "Second" and its terminator, so the text is cut to the buffer and still
    // terminated.
    char small[7];
    ASSERT_EQ(client.QueryLocation("127.77.0.14", small), 1);
    EXPECT_STREQ(small, "Second");
    EXPECT_EQ(client.HasHardDisk("127.77.0.14"), 1);
    EXPECT_EQ(client.HasPdfInterpreter("127.77.0.14"), 1);
    // Option rows 1, 3 and 9 give 5.
    EXPECT_EQ(client.QueryOptionFlags("127.77.0.14"), 5);
    EXPECT_EQ(client.HasVendorInteger("127.77.0.14"), 1);
    // The first row is text and is passed over; the second row's 77 is taken, and the third's 78
    // is not.
    EXPECT_EQ(client.QueryVendorInteger("127.77.0.14"), 77u);
    // The octet row 0x01 0x02 is read first byte lowest: 0x01 + 0x02 × 256 = 0x0201. The integer
    // row before it is passed over.
    EXPECT_EQ(client.QueryVendorOctets("127.77.0.14"), 0x0201u);
}

TEST_F(PrinterMibClientTest, NothingFoundWhereColumnsAreEmptyOrHoldOtherValues) {
    // Values that would count sit in the neighbouring columns only.
    const MibTree tree = Tree({
        {"1.3.6.1.2.1.25.3.6.1.3.1", IntegerValue(3)},
        {"1.3.6.1.2.1.43.15.1.1.3.1.1", IntegerValue(54)},
        {Sub(kOptions, "1"), TextValue("\x01")},
        {"1.3.6.1.4.1.258.405.1.6.3.2.1.2.2.1", IntegerValue(2)},
        {Sub(kVendorInts, "1"), TextValue("x")},
        {Sub(kVendorOctets, "1"), IntegerValue(5)},
    });
    FakeAgent agent("127.77.0.15",
                    [&tree](const SnmpMessage& r) { return AnswerFromTree(tree, r); });
    ASSERT_TRUE(agent.ok());
    PrinterMibClient client;
    // Starts non-empty so the check shows that a failed lookup clears the buffer.
    char location[16] = "unchanged";
    EXPECT_EQ(client.QueryLocation("127.77.0.15", location), 0);
    EXPECT_STREQ(location, "");
    // Each value sits one column over (25.3.6.1.3 beside kDisk, 43.15.1.1.3 beside kLang, a deeper
    // branch beside kOptions) or has the wrong type, so every query reports nothing.
    EXPECT_EQ(client.HasHardDisk("127.77.0.15"), 0);
    EXPECT_EQ(client.HasPdfInterpreter("127.77.0.15"), 0);
    EXPECT_EQ(client.QueryOptionFlags("127.77.0.15"), 0);
    EXPECT_EQ(client.HasVendorInteger("127.77.0.15"), 0);
    EXPECT_EQ(client.QueryVendorInteger("127.77.0.15"), 0u);
    EXPECT_EQ(client.QueryVendorOctets("127.77.0.15"), 0u);
}

// The answer to a GetNext of asked: its last subidentifier plus step.
std::vector<Reply> Advance(const SnmpMessage& r, uint32_t step) {
    std::vector<uint32_t> next = r.Bindings[0].Name;
    // A column prefix here has 11 subidentifiers, so a first GetNext on the column itself is
    // answered with row 0 plus step; later requests already name a row.
    if (next.size() == 11) next.push_back(0);  // the column itself
    next.back() += step;
    return {test::Response(test::Binding(test::OidContent(next), IntegerValue(1)), r.RequestId)};
}

TEST_F(PrinterMibClientTest, ColumnWalksAreBounded) {
    // An agent that answers every GetNext with the same object never moves the walk on.
    FakeAgent stuck("127.77.0.16", [](const SnmpMessage& r) { return Advance(r, 0); });
    ASSERT_TRUE(stuck.ok());
    PrinterMibClient client;
    // The first GetNext gets row 0, and asking from row 0 gets row 0 again; the walk stops on a
    // name that did not advance.
    EXPECT_EQ(client.HasHardDisk("127.77.0.16"), 0);
    EXPECT_EQ(stuck.requests(), 2) << "the column's first entry, then the same one again";

    // An agent whose column never ends is asked at most kMaxWalkSteps times.
    FakeAgent endless("127.77.0.17", [](const SnmpMessage& r) { return Advance(r, 1); });
    ASSERT_TRUE(endless.ok());
    EXPECT_EQ(client.HasHardDisk("127.77.0.17"), 0);
    // The endless agent answers rows 1, 2, 3 and on within the column, so only the step bound ends
    // the walk.
    EXPECT_EQ(endless.requests(), PrinterMibClient::kMaxWalkSteps);
}

TEST_F(PrinterMibClientTest, DiscoveryAtOneAddress) {
    const MibTree printer = Tree({
        {Sub(kDescr, "1"), TextValue("Quorvane RV230 Office")},
        {"1.3.6.1.2.1.43.5.1.1.1.1", IntegerValue(1)},
    });
    // Lacks the object the printer tree has under 43.5.1.1.1.1, so discovery at its address finds
    // nothing.
    const MibTree notPrinter = Tree({
        {Sub(kDescr, "1"), TextValue("a file server")},
        {"1.3.6.1.2.1.44.1", IntegerValue(1)},
    });
    FakeAgent a("127.77.0.18",
                [&printer](const SnmpMessage& r) { return AnswerFromTree(printer, r); });
    FakeAgent b("127.77.0.19",
                [&notPrinter](const SnmpMessage& r) { return AnswerFromTree(notPrinter, r); });
    ASSERT_TRUE(a.ok() && b.ok());
    PrinterMibClient client;
    std::vector<PrinterAnswer> answers;
    // Returns the number found and fills answers with the description and the four address octets
    // in dotted order.
    ASSERT_EQ(client.FindPrintersAt("127.77.0.18", answers), 1);
    EXPECT_EQ(answers[0].Description, "Quorvane RV230 Office");
    EXPECT_EQ(std::vector<int>(answers[0].Address, answers[0].Address + 4),
              (std::vector<int>{127, 77, 0, 18}));
    // answers still holds the earlier find here; a 0 result leaves it empty.
    EXPECT_EQ(client.FindPrintersAt("127.77.0.19", answers), 0);
    EXPECT_TRUE(answers.empty());
}

// 60 other addresses answer a discovery at one address before the printer there does: only the
// printer is heard, and only once. (A broadcast's many answers: BroadcastDiscoveryTest.)
TEST_F(PrinterMibClientTest, DiscoveryAtOneAddressHearsOnlyThatAddress) {
    const MibTree printer = Tree({
        {Sub(kDescr, "1"), TextValue("printer")},
        {"1.3.6.1.2.1.43.5.1.1.1.1", IntegerValue(1)},
    });
    FakeAgent agent("127.77.0.20", [&printer](const SnmpMessage& r) {
        std::vector<Reply> replies;
        const Bytes answer = AnswerFromTree(printer, r)[0].Datagram;
        for (int i = 1; i <= 60; ++i) replies.emplace_back(answer, "127.77.2." + std::to_string(i));
        replies.emplace_back(answer);
        replies.emplace_back(answer);
        return replies;
    });
    ASSERT_TRUE(agent.ok());
    PrinterMibClient client;
    std::vector<PrinterAnswer> answers;
    // Returns 1 and lists the asked address, despite the 60 earlier answers from other senders.
    ASSERT_EQ(client.FindPrintersAt("127.77.0.20", answers), 1);
    EXPECT_EQ(agent.requests(), 1) << "one answer never overflows the first array";
    EXPECT_EQ(std::vector<int>(answers[0].Address, answers[0].Address + 4),
              (std::vector<int>{127, 77, 0, 20}));
}

// Every kind of request carries the client's community; none is left to a default.
TEST_F(PrinterMibClientTest, RequestsCarryTheClientsCommunity) {
    const MibTree printer = Tree({
        {Sub(kDescr, "1"), TextValue("printer")},
        {"1.3.6.1.2.1.43.5.1.1.1.1", IntegerValue(1)},
        {"1.3.6.1.2.1.1.6.0", TextValue("Room 4")},
        {Sub(kDisk, "1"), IntegerValue(3)},
    });
    FakeAgent agent("127.77.0.21",
                    [&printer](const SnmpMessage& r) { return AnswerFromTree(printer, r); });
    ASSERT_TRUE(agent.ok());
    PrinterMibClient client;
    // A community other than the default shows up in lastCommunity. The fake agent still answers
    // with "public", and the calls below still succeed.
    client.Community = "room-4-only";
    std::vector<PrinterAnswer> answers;
    ASSERT_EQ(client.FindPrintersAt("127.77.0.21", answers), 1);
    // lastCommunity is read after each call, so each check sees the community of that call's last
    // request.
    EXPECT_EQ(agent.lastCommunity(), "room-4-only") << "discovery";
    char location[64];
    ASSERT_EQ(client.QueryLocation("127.77.0.21", location), 1);
    EXPECT_EQ(agent.lastCommunity(), "room-4-only") << "get";
    EXPECT_EQ(client.HasHardDisk("127.77.0.21"), 1);
    EXPECT_EQ(agent.lastCommunity(), "room-4-only") << "walk";
}

}  // namespace
}  // namespace pdv

/*
 * Exercises the network search from its parts: EntryAddresses turning stored address entries into
 * bounded address lists, the exact and substring model matches, and the address phase, where
 * StartAddressPhase starts one worker per address not already found and CollectAddressPhase merges
 * their answers into the found list within a wait. The address-phase fixture runs each printer as
 * a FakeAgent on its own loopback address and counts how often each was asked. The last fixture
 * joins a broadcast phase with the address list inside network namespaces. Found devices are
 * compared as "address model #index" lines, so order, duplicates and the matched model's index all
 * show in one assertion.
 */
#include "discovery/NetworkSearch.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "discovery/FakeAgent.h"
#include "platform/net/Ipv4Address.h"
#include "support/NetNamespaces.h"
#include "support/Watchdog.h"

namespace pdv {
namespace {

using namespace std::chrono_literals;
using test::AnswerFromTree;
using test::FakeAgent;
using test::IntegerValue;
using test::MibTree;
using test::NetNamespaces;
using test::Oid;
using test::Reply;
using test::TextValue;

// The supported models of these tests, in table order.
std::vector<ModelProfile> Models() {
    // Index 0 is RV220 and index 1 is QX500; these are the "#0" and "#1" in the listed lines
    // below.
    std::vector<ModelProfile> models(2);
    models[0].MachineName = "RV220";
    models[1].MachineName = "QX500";
    return models;
}

// Only the description varies. The second object is the one the non-printer tree in
// PrinterMibClientTest lacks, and without it discovery finds nothing, as DiscoveryAtOneAddress
// shows.
MibTree PrinterTree(const std::string& description) {
    MibTree tree;
    tree[Oid("1.3.6.1.2.1.25.3.2.1.3.1")] = TextValue(description);
    tree[Oid("1.3.6.1.2.1.43.5.1.1.1.1")] = IntegerValue(1);
    return tree;
}

// An agent that answers every request as a printer with that description.
FakeAgent::Script PrinterScript(const std::string& description,
                                std::chrono::milliseconds pause = 0ms) {
    // The tree is rebuilt for each request. The one reply AnswerFromTree gives is rewrapped with
    // an empty sender, so it comes from the agent's own address, after the given pause.
    return [description, pause](const SnmpMessage& request) {
        return std::vector<Reply>{
            Reply(AnswerFromTree(PrinterTree(description), request)[0].Datagram, "", pause)};
    };
}

// The parsed value's bytes are copied as they lie in memory, so the array holds the octets in the
// order FormatIPv4 and Number read them. The end address stays zero and the range flag 0, which
// makes a one-address entry.
AddressRange Single(const char* address) {
    AddressRange entry{};
    std::array<uint8_t, 4> bytes{};
    const uint32_t n = *ParseIPv4(address);
    std::memcpy(bytes.data(), &n, 4);
    std::memcpy(entry.StartAddress, bytes.data(), 4);
    return entry;
}

// UseEndAddress must be exactly 1 for EntryAddresses to treat the entry as a range.
AddressRange Range(const char* start, const char* end) {
    AddressRange entry = Single(start);
    const uint32_t n = *ParseIPv4(end);
    std::memcpy(entry.EndAddress, &n, 4);
    entry.UseEndAddress = 1;
    return entry;
}

std::string Text(std::span<const uint8_t, 4> address) {
    return FormatIPv4(address);
}

uint32_t Number(const std::array<uint8_t, 4>& a) {
    return (uint32_t{a[0]} << 24) | (uint32_t{a[1]} << 16) | (uint32_t{a[2]} << 8) | a[3];
}

// The found list as "address model" lines, in order.
std::vector<std::string> Listed(const std::vector<DeviceInfo>& found) {
    // The model index shows which table entry the description was matched to, e.g. "RV220 PS3 Plus
    // #0" for a substring match of RV220.
    std::vector<std::string> lines;
    for (const DeviceInfo& d : found) {
        lines.push_back(Text(d.IpAddress) + " " + std::string(d.ModelName.view()) + " #" +
                        std::to_string(d.ModelIndex));
    }
    return lines;
}

TEST(EntryAddresses, ARangeWalksEveryAddressAndCarriesOver) {
    struct Case {
        AddressRange entry;
        std::size_t count;
        std::string first, last;
    };
    const Case cases[] = {
        {Range("192.168.1.250", "192.168.2.5"), 12, "192.168.1.250", "192.168.2.5"},
        {Range("10.0.255.255", "10.1.0.1"), 3, "10.0.255.255", "10.1.0.1"},
        {Range("10.0.0.1", "10.0.0.255"), 255, "10.0.0.1", "10.0.0.255"},
        {Range("10.0.0.7", "10.0.0.7"), 1, "10.0.0.7", "10.0.0.7"},
        {Single("10.0.0.9"), 1, "10.0.0.9", "10.0.0.9"},
    };
    for (const Case& c : cases) {
        const auto addresses = EntryAddresses(c.entry);
        ASSERT_EQ(addresses.size(), c.count) << c.first;
        EXPECT_EQ(Text(addresses.front()), c.first);
        EXPECT_EQ(Text(addresses.back()), c.last);
        // Each step must add exactly one, so no address is skipped or repeated at an octet carry.
        for (std::size_t i = 1; i < addresses.size(); ++i) {
            EXPECT_EQ(Number(addresses[i]), Number(addresses[i - 1]) + 1);
        }
    }
    AddressRange single = Range("10.0.0.9", "10.0.0.20");
    single.UseEndAddress = 0;
    EXPECT_EQ(EntryAddresses(single).size(), 1u) << "only a range flag of 1 makes a range";
    EXPECT_TRUE(EntryAddresses(Range("10.0.1.5", "10.0.0.5")).empty()) << "ends before it starts";
    const auto bounded = EntryAddresses(Range("0.0.0.0", "255.255.255.255"), 3);
    ASSERT_EQ(bounded.size(), 3u);
    EXPECT_EQ(Text(bounded.back()), "0.0.0.2");
    EXPECT_EQ(EntryAddresses(Range("10.0.0.0", "10.255.255.255")).size(), kMaxSearchAddresses);
    // A cap of zero yields nothing, even for a single address.
    EXPECT_TRUE(EntryAddresses(Single("10.0.0.9"), 0).empty());
}

TEST(ModelMatch, BroadcastNeedsTheExactNameAnAddressASubstring) {
    const std::vector<ModelProfile> models = Models();
    struct Case {
        const char* description;
        int exactly, within;
    };
    // The exact match wants the whole description equal to a model name. The substring match is
    // case-sensitive and needs a full model name inside the description. It returns the first
    // table entry that fits, not the one earliest in the text, hence 0 for "QX500 RV220".
    const Case cases[] = {
        {"RV220", 0, 0},        {"RV220 PS3 Plus", -1, 0}, {"Office QX500", -1, 1},
        {"rv220", -1, -1},      {"RV22", -1, -1},          {"", -1, -1},
        {"QX500 RV220", -1, 0},  // the first model of the table that fits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindModelExactly(models, c.description), c.exactly) << c.description;
        EXPECT_EQ(FindModelWithin(models, c.description), c.within) << c.description;
    }
}

// The address list on loopback: each printer is an agent of its own on 127.0.95.x / 127.0.96.x.
class AddressPhase : public ::testing::Test {
  protected:
    // The address is stored next to its agent so Requests can find it. The fixture member keeps
    // the agent alive through the whole search.
    void Agent(const char* address, const std::string& description,
               std::chrono::milliseconds pause = 0ms) {
        agents_.emplace_back(
            address, std::make_unique<FakeAgent>(address, PrinterScript(description, pause)));
        ASSERT_TRUE(agents_.back().second->ok()) << address;
    }
    // Returns -1 for an address with no agent, so a mistyped address cannot pass as "asked 0
    // times".
    int Requests(const char* address) const {
        for (const auto& [at, agent] : agents_) {
            if (at == address) return agent->requests();
        }
        return -1;
    }
    // The counts are taken from the vectors at call time, so addresses_ must be filled first.
    // UseIpOption 1 is what lets the address phase start at all.
    SearchRequest Request() {
        SearchRequest request;
        request.UseIpOption = 1;
        request.AddressNum = static_cast<uint16_t>(addresses_.size());
        request.Addresses = addresses_;
        request.ModelCount = static_cast<uint16_t>(models_.size());
        request.Models = models_;
        return request;
    }
    // found is passed to StartAddressPhase so addresses already in it get no worker, and
    // CollectAddressPhase appends to the same list. After collection no entry may remain. Workers
    // still running when wait ends are counted as stragglers for the late-worker check.
    std::vector<DeviceInfo> Search(const SearchRequest& request, std::vector<DeviceInfo> found,
                                   std::chrono::milliseconds wait = kAddressWorkerWait) {
        AddressWorkers workers = StartAddressPhase(request, found, abort_);
        CollectAddressPhase(workers, found, wait);
        stragglers_ = workers.Stragglers.size();
        EXPECT_TRUE(workers.Entries.empty());
        return found;
    }

    test::Watchdog watchdog_{60s, "address search test"};
    std::vector<ModelProfile> models_ = Models();
    std::vector<AddressRange> addresses_;
    std::vector<std::pair<std::string, std::unique_ptr<FakeAgent>>> agents_;
    // Shared with the workers; setting it before the phase starts keeps every worker from
    // starting.
    std::atomic<int32_t> abort_{0};
    std::size_t stragglers_ = 0;
};

// Builds a found entry through MakeNetworkFind, as if the broadcast had found this address, with
// the model index given directly.
DeviceInfo BroadcastFind(const char* address, const char* model, uint16_t index) {
    PrinterAnswer answer{};
    answer.Description = model;
    const uint32_t n = *ParseIPv4(address);
    std::memcpy(answer.Address, &n, 4);
    return MakeNetworkFind(answer, index);
}

TEST_F(AddressPhase, ARangeCarriesOverAndEveryPrinterIsListedOnce) {
    Agent("127.0.95.254", "RV220 PS3 Plus");  // found by substring
    Agent("127.0.95.255", "QX500");           // found by the broadcast already
    Agent("127.0.96.1", "QX500");             // in the range and listed on its own too
    Agent("127.0.96.2", "ZZ900");             // not a supported model
    // 127.0.96.0 is silent.
    addresses_ = {Single("127.0.96.1"), Range("127.0.95.254", "127.0.96.2"),
                  Single("127.0.95.255")};
    const std::vector<DeviceInfo> found =
        Search(Request(), {BroadcastFind("127.0.95.255", "QX500", 1)});
    // New finds follow entry order, then address order, after what was already found. .96.1 comes
    // from the first entry before the range reaches .95.254, and no address is listed twice.
    EXPECT_EQ(Listed(found), (std::vector<std::string>{
                                 "127.0.95.255 QX500 #1",
                                 "127.0.96.1 QX500 #1",
                                 "127.0.95.254 RV220 PS3 Plus #0",
                             }));
    for (const DeviceInfo& d : found) {
        EXPECT_EQ(d.KindPort, kKindNetwork);
        EXPECT_EQ(d.Status, 0);
        EXPECT_EQ(d.Port, "") << "the completion fills the rest";
    }
    EXPECT_EQ(Requests("127.0.95.255"), 0) << "a broadcast find gets no worker";
    EXPECT_EQ(Requests("127.0.96.1"), 2) << "one worker per address of every entry";
    EXPECT_EQ(Requests("127.0.95.254"), 1);
    EXPECT_EQ(Requests("127.0.96.2"), 1);
}

TEST_F(AddressPhase, WithoutTheOptionOrAfterAbortNoWorkerStarts) {
    Agent("127.0.95.10", "RV220");
    addresses_ = {Single("127.0.95.10"), Range("127.0.95.10", "127.0.95.11")};
    SearchRequest off = Request();
    // With the option off, or with AddressNum 0, no entry gets workers even though the addresses
    // vector is filled, so AddressNum, not the vector's size, decides.
    off.UseIpOption = 0;
    EXPECT_TRUE(StartAddressPhase(off, {}, abort_).Entries.empty());
    SearchRequest none = Request();
    none.AddressNum = 0;
    EXPECT_TRUE(StartAddressPhase(none, {}, abort_).Entries.empty());
    abort_ = 1;
    EXPECT_TRUE(Search(Request(), {}).empty());
    EXPECT_EQ(Requests("127.0.95.10"), 0);
}

// A list edited by hand beyond what the settings window accepts is searched up to the same bound,
// not with a worker for each of millions of addresses.
TEST_F(AddressPhase, AHugeStoredRangeStartsNoMoreWorkersThanAListMayHold) {
    Agent("127.0.97.3", "QX500");
    addresses_ = {Range("127.0.97.1", "127.255.255.255"), Single("127.0.98.1")};
    const std::vector<DeviceInfo> found = Search(Request(), {});
    EXPECT_EQ(Listed(found), std::vector<std::string>{"127.0.97.3 QX500 #1"});
    // A second start, to inspect the slots: the first entry fills the whole bound, which leaves
    // nothing for the second entry's address.
    SearchRequest request = Request();
    AddressWorkers workers = StartAddressPhase(request, {}, abort_);
    ASSERT_EQ(workers.Entries.size(), 2u);
    EXPECT_EQ(workers.Entries[0].size(), kMaxSearchAddresses);
    EXPECT_TRUE(workers.Entries[1].empty()) << "the bound is the whole list's";
    std::vector<DeviceInfo> again;
    // The workers of this second start must still be collected; with the default wait they find
    // the same printer once.
    CollectAddressPhase(workers, again);
    EXPECT_EQ(again.size(), 1u);
}

TEST_F(AddressPhase, AWorkerLateBeyondTheBoundContributesNothing) {
    Agent("127.0.95.20", "RV220", 1500ms);
    Agent("127.0.95.21", "QX500");
    addresses_ = {Range("127.0.95.20", "127.0.95.21")};
    // A 1500 ms pause against a 300 ms wait: .20 answers too late, so its worker is left as a
    // straggler and its printer is not listed, while .21 answers at once.
    const std::vector<DeviceInfo> found = Search(Request(), {}, 300ms);
    EXPECT_EQ(Listed(found), std::vector<std::string>{"127.0.95.21 QX500 #1"});
    EXPECT_EQ(stragglers_, 1u);
}

// Broadcast and address list together, inside namespaces of the test: the peers' agent answers
// for every printer address, from that address.
class NetworkSearchInNamespace : public ::testing::Test {
  protected:
    void SetUp() override {
        // Skips with the reason NetNamespaces gives when namespaces cannot be made, rather than
        // failing.
        if (const std::string why = NetNamespaces::Unavailable(); !why.empty()) GTEST_SKIP() << why;
        ASSERT_TRUE(ns_.ok());
    }
    test::Watchdog watchdog_{60s, "network search test"};
    NetNamespaces ns_;
    std::unique_ptr<FakeAgent> agent_;
    std::vector<std::unique_ptr<FakeAgent>> printers_;  // .20, .21, .23, then the silent .22
};

TEST_F(NetworkSearchInNamespace, BroadcastFindsExactNamesAndTheListAddsTheRest) {
    // Peer addresses .20 to .23 must exist before the printer agents bind them and before the
    // broadcast agent sends from them.
    ASSERT_TRUE(ns_.AddPeerAddresses(20, 23));
    const std::vector<std::pair<std::string, std::string>> printers = {
        {"10.213.0.20", "RV220"}, {"10.213.0.21", "RV220 PS3 Plus"}, {"10.213.0.23", "QX500"}};
    // The broadcast reaches the agent on the network's broadcast address, which answers for
    // every printer; a request to one address reaches that printer's own agent.
    ASSERT_TRUE(NetNamespaces::RunIn(ns_.peers(), [&] {
        // Made inside the peers' namespace so the sockets belong there. The broadcast agent sends
        // one reply per printer, each from that printer's address through a socket bound to it.
        agent_ =
            std::make_unique<FakeAgent>("10.213.0.255", [printers](const SnmpMessage& request) {
                std::vector<Reply> replies;
                for (const auto& [address, description] : printers) {
                    replies.emplace_back(
                        AnswerFromTree(PrinterTree(description), request)[0].Datagram, address);
                }
                return replies;
            });
        for (const auto& [address, description] : printers) {
            printers_.push_back(std::make_unique<FakeAgent>(address, PrinterScript(description)));
        }
        printers_.push_back(std::make_unique<FakeAgent>("10.213.0.22", [](const SnmpMessage&) {
            return std::vector<Reply>{};  // silent
        }));
    }));
    for (const auto& printer : printers_) ASSERT_TRUE(printer->ok());
    ASSERT_TRUE(agent_->ok());
    const std::vector<ModelProfile> models = Models();
    const std::vector<AddressRange> addresses = {Single("10.213.0.20"),
                                                 Range("10.213.0.20", "10.213.0.22")};
    SearchRequest request;
    request.TimeOut = 1;
    request.UseIpOption = 1;
    // Counts both entries; the address phase reads this count, not the vector's size.
    request.AddressNum = 2;
    request.Addresses = addresses;
    request.Models = models;
    std::vector<DeviceInfo> broadcast, found;
    // A count the first entry cannot have, so an untouched value fails the check below.
    std::size_t firstSlots = 99;
    ASSERT_TRUE(NetNamespaces::RunIn(ns_.client(), [&] {
        // Runs in the client namespace. found starts as the broadcast's result, so the address
        // phase skips .20.
        broadcast = BroadcastPhase(request);
        found = broadcast;
        const std::atomic<int32_t> abort{0};
        AddressWorkers workers = StartAddressPhase(request, found, abort);
        firstSlots = workers.Entries.at(0).size();
        CollectAddressPhase(workers, found);
    }));
    // .21's "RV220 PS3 Plus" is not an exact name, so only the list's range brings it in, by
    // substring, after the broadcast finds.
    EXPECT_EQ(Listed(broadcast),
              (std::vector<std::string>{"10.213.0.20 RV220 #0", "10.213.0.23 QX500 #1"}))
        << "the broadcast takes exact model names only";
    EXPECT_EQ(Listed(found),
              (std::vector<std::string>{"10.213.0.20 RV220 #0", "10.213.0.23 QX500 #1",
                                        "10.213.0.21 RV220 PS3 Plus #0"}));
    EXPECT_EQ(firstSlots, 0u) << "a single address the broadcast found has no slot";
    EXPECT_EQ(agent_->requests(), 1);
    EXPECT_EQ(printers_[0]->requests(), 0) << "the broadcast found .20: not asked again";
    EXPECT_EQ(printers_[1]->requests(), 1);
    EXPECT_EQ(printers_[2]->requests(), 0) << ".23 is not on the list";
    // .22 is asked once through the range and stays unlisted because it never answers.
    EXPECT_EQ(printers_[3]->requests(), 1);
}

}  // namespace
}  // namespace pdv

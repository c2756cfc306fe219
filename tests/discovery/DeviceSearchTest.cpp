/*
 * Tests the device search at three levels. The coordinator thread runs an injected search function
 * and posts "broadcast done" and then "done", with the list as payload. CompleteNetworkFinds fills
 * in each network find from loopback SNMP agents with a bounded number of workers. RunDeviceSearch
 * runs inside test network namespaces against simulated printers, an snmpd, local print queues and
 * the probe tool. Every delivered entry is flattened by Line into one string, so a single
 * comparison checks each field a search fills.
 */
#include "discovery/CDeviceSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "discovery/FakeAgent.h"
#include "support/RunProgram.h"
#include "discovery/SearchCompletion.h"
#include "discovery/SnmpdPeer.h"
#include "platform/looper/Looper.h"
#include "platform/looper/WindowRegistry.h"
#include "platform/net/Ipv4Address.h"
#include "platform/spool/FakeSpooler.h"
#include "support/Cupsd.h"
#include "support/MonitorFolder.h"
#include "support/NetNamespaces.h"
#include "support/PrinterSim.h"
#include "support/TempDir.h"
#include "support/Watchdog.h"
#include "test-monitor/TestMonitor.h"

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

// A model profile with a machine name and optional port prefixes; the search matches printers
// against these profiles.
ModelProfile Model(const char* name, std::initializer_list<const char*> ports = {}) {
    ModelProfile m;
    m.MachineName = name;
    for (const char* p : ports) m.Ports.emplace_back(p);
    return m;
}

// The supported models of these tests, in table order.
std::vector<ModelProfile> Models() {
    // The position in this list is the ModelIndex expected in the results: Acme LX500 is 0, QX500
    // is 1, RV220 is 2, RV230 is 3, and the socket-port "Acme RV230" is 4, which only local queues
    // match.
    return {Model("Acme LX500"), Model("QX500"), Model("RV220"), Model("RV230"),
            Model("Acme RV230", {"socket://"})};
}

std::array<uint8_t, 4> Bytes4(const std::string& address) {
    // The address is dereferenced without a check, so every caller must pass a valid dotted quad.
    // The bytes are copied in the in-memory order of the parsed value.
    const uint32_t n = *ParseIPv4(address);
    std::array<uint8_t, 4> bytes{};
    std::memcpy(bytes.data(), &n, 4);
    return bytes;
}

AddressRange Single(const std::string& address) {
    // Value-initialised, so EndAddress stays zero and UseEndAddress stays 0, which marks a single
    // address.
    AddressRange entry{};
    const auto bytes = Bytes4(address);
    std::memcpy(entry.StartAddress, bytes.data(), 4);
    return entry;
}

AddressRange Range(const std::string& start, const std::string& end) {
    AddressRange entry = Single(start);
    const auto bytes = Bytes4(end);
    std::memcpy(entry.EndAddress, bytes.data(), 4);
    entry.UseEndAddress = 1;
    return entry;
}

std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Only text ended by '\n' becomes a line; anything after the last newline is dropped.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

// One delivered entry as a line of every field a search fills.
std::string Line(const DeviceInfo& d) {
    // Fields are joined with '|' in a fixed order, so an empty string field shows as nothing
    // between two bars.
    return std::string(d.ModelName.view()) + "|" + std::string(d.Port.view()) + "|" +
           FormatIPv4(d.IpAddress) + "|kind " + std::to_string(d.KindPort) + "|status " +
           std::to_string(d.Status) + "|disk " + std::to_string(d.HardDisk) + "|" +
           std::string(d.Location.view()) + "|options " + std::to_string(d.OptionFlags) +
           "|model " + std::to_string(d.ModelIndex) + "|" + std::string(d.PrinterName.view()) +
           "|" + std::string(d.DriverName.view()) + "|out " + std::to_string(d.OutPut) +
           " copies " + std::to_string(d.PrnCopies) + " mark " + std::to_string(d.RemoveMark);
}

std::vector<std::string> Lines(const std::vector<DeviceInfo>& list) {
    std::vector<std::string> lines;
    for (const DeviceInfo& d : list) lines.push_back(Line(d));
    return lines;
}

DeviceInfo Find(const std::string& address, const char* model, uint16_t index) {
    // A find as discovery leaves it: name, address and model index, with every other field zeroed
    // for the completion or the test to fill in.
    DeviceInfo d{};
    d.ModelName = model;
    const auto bytes = Bytes4(address);
    std::memcpy(d.IpAddress, bytes.data(), 4);
    d.ModelIndex = index;
    return d;
}

// ---------------------------------------------------------------------------------------------
// The coordinator's thread and its messages, with a search function standing in for the search.

struct Received {
    MessageId msg;
    WParam wparam;
    LParam lparam;
    std::optional<SearchResult> list;
};

class Window : public Receiver {
  public:
    void HandleMessage(Message& m) override {
        // Copies the SearchResult payload, when there is one, so the test can inspect it after the
        // message is gone; `list` stays empty for messages without a list.
        Received r{m.msg, m.wparam, m.lparam, std::nullopt};
        if (const SearchResult* list = m.PayloadAs<SearchResult>()) r.list = *list;
        received.push_back(std::move(r));
    }
    std::vector<Received> received;
};

class CoordinatorThread : public ::testing::Test {
  protected:
    // Runs one search on a coordinator made for the window and waits for its answer.
    void Search(CDeviceSearch& search, const SearchRequest* request) {
        // The request is passed as a raw pointer in the message, so `request` must outlive the
        // coordinator's run; the fixture's member does.
        ASSERT_TRUE(search.Start());
        ASSERT_TRUE(search.PostThreadMessage(WM_SEARCH_RUN, reinterpret_cast<WParam>(request)));
        // Pumps this thread's looper, which delivers the coordinator's posts to window_, until the
        // last message received is WM_SEARCH_DONE.
        loop_.RunUntil([this] {
            return !window_.received.empty() && window_.received.back().msg == WM_SEARCH_DONE;
        });
        // The coordinator stays in its loop until it is told to quit.
        EXPECT_FALSE(search.ExitCode().has_value());
        ASSERT_TRUE(search.PostQuit(0));
        // Quit is posted only after "done" arrives, and the thread gets ten seconds to end.
        ASSERT_EQ(WaitFor(search, 10s), WaitResult::Signalled);
    }

    // The watchdog bounds the whole test, so a message that never arrives fails the test instead
    // of hanging it.
    test::Watchdog watchdog_{30s, "coordinator thread test"};
    Looper loop_;
    Window window_;
    WindowHandle handle_{window_};
    SearchRequest request_;
};

TEST_F(CoordinatorThread, RunsTheSearchAndPostsBroadcastOverThenTheList) {
    request_.TimeOut = 7;
    const SearchRequest* seen = nullptr;
    std::thread::id ranOn;
    // The search function records the request it was given and the thread it ran on, signals the
    // end of the broadcast, and returns two finds.
    CDeviceSearch search(
        handle_.get(), [&](const SearchRequest& request, const std::atomic<int32_t>&,
                           const std::function<void()>& broadcastOver) {
            seen = &request;
            ranOn = std::this_thread::get_id();
            broadcastOver();
            return std::optional<SearchResult>(
                SearchResult{Find("10.0.0.1", "QX500", 1), Find("10.0.0.2", "RV220", 2)});
        });
    Search(search, &request_);
    EXPECT_EQ(seen, &request_);
    EXPECT_NE(ranOn, std::this_thread::get_id()) << "the search runs on the coordinator's thread";
    ASSERT_EQ(window_.received.size(), 2u);
    EXPECT_EQ(window_.received[0].msg, WM_SEARCH_BROADCAST_DONE);
    // The broadcast-done message carries 0 in lparam and no payload; only the final message
    // carries the list.
    EXPECT_EQ(window_.received[0].lparam, 0);
    EXPECT_FALSE(window_.received[0].list);
    const Received& done = window_.received[1];
    EXPECT_EQ(done.msg, WM_SEARCH_DONE);
    EXPECT_EQ(done.wparam, 0u);
    // For a list, lparam holds the number of entries (2 here) and wparam is 0.
    EXPECT_EQ(done.lparam, 2);
    ASSERT_TRUE(done.list);
    EXPECT_EQ(Lines(*done.list),
              Lines({Find("10.0.0.1", "QX500", 1), Find("10.0.0.2", "RV220", 2)}));
}

TEST_F(CoordinatorThread, NoListPostsDoneWithNothingAndTheSearchSeesTheAbortFlag) {
    int32_t abortSeen = -1;
    CDeviceSearch search(handle_.get(), [&](const SearchRequest&, const std::atomic<int32_t>& abort,
                                            const std::function<void()>& broadcastOver) {
        broadcastOver();
        abortSeen = abort;
        return std::optional<SearchResult>();
    });
    // The flag is set before the thread starts, so the search function must read the same flag the
    // window writes.
    search.Abort = 1;  // the window's Abort before the search looks at it
    Search(search, &request_);
    EXPECT_EQ(abortSeen, 1);
    ASSERT_EQ(window_.received.size(), 2u);
    EXPECT_EQ(window_.received[0].msg, WM_SEARCH_BROADCAST_DONE);
    EXPECT_EQ(window_.received[1].msg, WM_SEARCH_DONE);
    EXPECT_EQ(window_.received[1].lparam, 0);
    EXPECT_FALSE(window_.received[1].list) << "no payload for an aborted or failed search";
}

TEST_F(CoordinatorThread, AnEmptyListIsStillAList) {
    CDeviceSearch search(handle_.get(), [](const SearchRequest&, const std::atomic<int32_t>&,
                                           const std::function<void()>& broadcastOver) {
        broadcastOver();
        return std::optional<SearchResult>(SearchResult{});
    });
    Search(search, &request_);
    ASSERT_EQ(window_.received.size(), 2u);
    // lparam is 0 both for an empty list and for no list, so only the payload's presence tells the
    // two apart.
    EXPECT_EQ(window_.received[1].lparam, 0);
    ASSERT_TRUE(window_.received[1].list);
    EXPECT_TRUE(window_.received[1].list->empty());
}

// ---------------------------------------------------------------------------------------------
// The completion of the network finds, against agents on loopback that note how many questions
// are open at once.

MibTree PrinterTree(const std::string& description, const std::string& location, bool disk,
                    std::vector<int> options, int deviceStatus = 2) {
    // Each value sits at the OID the completion asks for: location, description, device status,
    // printer status, an optional disk entry, a general printer entry and one numbered option row
    // per value in `options`.
    MibTree tree;
    tree[Oid("1.3.6.1.2.1.1.6.0")] = TextValue(location);
    tree[Oid("1.3.6.1.2.1.25.3.2.1.3.1")] = TextValue(description);
    tree[Oid("1.3.6.1.2.1.25.3.2.1.5.1")] = IntegerValue(deviceStatus);
    tree[Oid("1.3.6.1.2.1.25.3.5.1.1.1")] = IntegerValue(3);
    // Without `disk`, the disk OID is absent, which is expected to give HardDisk 0.
    if (disk) tree[Oid("1.3.6.1.2.1.25.3.6.1.2.1")] = IntegerValue(3);
    tree[Oid("1.3.6.1.2.1.43.5.1.1.1.1")] = IntegerValue(1);
    for (std::size_t i = 0; i < options.size(); ++i) {
        tree[Oid("1.3.6.1.4.1.258.405.1.6.3.2.1.2.1." + std::to_string(i + 1))] =
            IntegerValue(options[i]);
    }
    return tree;
}

class Completion : public ::testing::Test {
  protected:
    void SetUp() override {
        // Agents bind the SNMP port 161, which needs root, so the test is skipped otherwise.
        if (!test::IsRoot()) GTEST_SKIP() << "the agents listen on UDP 161";
    }
    // An agent whose every answer takes a while, so questions to different printers overlap
    // when they are asked at once.
    void Agent(const std::string& address, MibTree tree) {
        agents_.push_back(std::make_unique<FakeAgent>(
            address, [this, tree = std::move(tree)](const SnmpMessage& request) {
                // `open_` counts the questions being answered right now; `peak_` keeps the highest
                // count under the mutex, because several agent threads may raise it at once.
                const int now = ++open_;
                {
                    std::lock_guard lock(mutex_);
                    peak_ = std::max(peak_, now);
                }
                // The 30 ms delay keeps each question open long enough for questions sent by
                // different workers to overlap.
                std::this_thread::sleep_for(30ms);
                --open_;
                // Only the installation's community is answered.
                if (request.Community != "office") return std::vector<Reply>{};
                return AnswerFromTree(tree, request, "office");
            }));
        // ASSERT only ends this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the
        // test.
        ASSERT_TRUE(agents_.back()->ok()) << address;
    }

    test::Watchdog watchdog_{60s, "completion test"};
    std::vector<std::unique_ptr<FakeAgent>> agents_;
    std::atomic<int> open_{0};
    std::mutex mutex_;
    int peak_ = 0;
};

TEST_F(Completion, EveryEntryAsOneAfterTheOtherWouldLeaveItWithABoundOfQuestionsAtOnce) {
    std::vector<DeviceInfo> finds, expected;
    for (int i = 1; i <= 10; ++i) {
        const std::string address = "127.0.94." + std::to_string(i);
        // Even-numbered printers have a disk; every third printer has options {1, 4}, the rest {2,
        // 4}, and the completion is expected to turn these into flags 9 and 10.
        const bool disk = i % 2 == 0;
        ASSERT_NO_FATAL_FAILURE(Agent(address, PrinterTree("QX500", "Room " + std::to_string(i),
                                                           disk, {i % 3 == 0 ? 1 : 2, 4})));
        finds.push_back(Find(address, "QX500", 1));
        DeviceInfo done = finds.back();
        // Completion sets Port to the dotted address as text.
        done.Port = address;
        done.HardDisk = disk;
        done.Location = "Room " + std::to_string(i);
        done.OptionFlags = i % 3 == 0 ? 9 : 10;
        expected.push_back(done);
    }
    // A printer whose device status is out of range: status Unknown and no model name.
    ASSERT_NO_FATAL_FAILURE(Agent("127.0.94.11", PrinterTree("QX500", "Hall", true, {1}, 9)));
    finds.push_back(Find("127.0.94.11", "QX500", 1));
    DeviceInfo unknown = finds.back();
    unknown.ModelName = "";
    unknown.Port = "127.0.94.11";
    unknown.Status = kStatusUnknown;
    expected.push_back(unknown);
    // A printer without sysLocation: its status and disk are read, its name cleared.
    MibTree noLocation = PrinterTree("QX500", "", true, {1});
    // With sysLocation removed, the model name is expected to be cleared, while the disk is still
    // read (HardDisk 1) and the status stays 0.
    noLocation.erase(Oid("1.3.6.1.2.1.1.6.0"));
    ASSERT_NO_FATAL_FAILURE(Agent("127.0.94.12", noLocation));
    finds.push_back(Find("127.0.94.12", "QX500", 1));
    DeviceInfo unlocated = finds.back();
    unlocated.ModelName = "";
    unlocated.Port = "127.0.94.12";
    unlocated.HardDisk = 1;
    expected.push_back(unlocated);

    SearchRequest request;
    request.TimeOut = 1;
    request.Community = "office";
    struct Case {
        std::size_t workers;
        int peakAtMost;
    } cases[] = {{1, 1}, {4, 4}, {kCompletionWorkers, static_cast<int>(finds.size())}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.workers);
        // Each round starts from a fresh copy of the unfilled finds and a zero peak, so rounds
        // cannot see each other's results.
        peak_ = 0;
        std::vector<DeviceInfo> list = finds;
        CompleteNetworkFinds(list, request, c.workers);
        // The list keeps its input order whatever the worker count.
        EXPECT_EQ(Lines(list), Lines(expected));
        EXPECT_LE(peak_, c.peakAtMost);
        if (c.workers > 1) {
            EXPECT_GE(peak_, 2) << "questions to different printers overlap";
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Whole searches inside namespaces of the test: printers answer in the peers' namespace, the
// search runs in the client's.

class WholeSearch : public ::testing::Test {
  protected:
    void SetUp() override {
        // Unavailable returns an empty reason when namespaces can be made; otherwise the reason is
        // the skip message.
        if (const std::string why = NetNamespaces::Unavailable(); !why.empty()) GTEST_SKIP() << why;
        ASSERT_TRUE(ns_.ok());
    }
    // Resets the spooler factory that a test may have replaced, so later tests start from the
    // default.
    void TearDown() override { SetSpoolerFactory(nullptr); }
    // No local queue unless a test gives one.
    void NoLocalQueues() {
        // The factory connects to the fixture's FakeSpooler, which holds only the queues a test
        // adds to it.
        SetSpoolerFactory([this] { return spooler_.Connect(); });
    }
    SearchRequest Request() {
        SearchRequest request;
        request.TimeOut = 1;
        // The address list is used only when it has entries; the counts are narrowed to 16 bits.
        request.UseIpOption = addresses_.empty() ? 0 : 1;
        request.AddressNum = static_cast<uint16_t>(addresses_.size());
        request.Addresses = addresses_;
        request.ModelCount = static_cast<uint16_t>(models_.size());
        request.Models = models_;
        return request;
    }
    // Runs the search in the client's namespace; events holds "broadcast over" and "done".
    std::optional<SearchResult> Run(const SearchRequest& request) {
        std::optional<SearchResult> result;
        // The search runs inside the client namespace, so its broadcast and unicast questions
        // leave through the client's interfaces. events_ records whether "broadcast over" came
        // before "done".
        EXPECT_TRUE(NetNamespaces::RunIn(ns_.client(), [&] {
            result =
                RunDeviceSearch(request, abort_, [this] { events_.push_back("broadcast over"); });
            events_.push_back("done");
        }));
        return result;
    }

    test::Watchdog watchdog_{120s, "whole search test"};
    NetNamespaces ns_;
    FakeSpooler spooler_;
    std::vector<ModelProfile> models_ = Models();
    std::vector<AddressRange> addresses_;
    std::atomic<int32_t> abort_{0};
    std::vector<std::string> events_;
};

TEST_F(WholeSearch, BroadcastAddressListAndLocalQueuesInTheirOrder) {
    // Addresses beyond the client's own network, so that a range carries over into the third
    // number: the peers hold them, the client reaches them over the veth pair.
    ASSERT_TRUE(ns_.AddPeerAddresses(10, 80));
    for (const char* a : {"10.213.1.254/16", "10.213.2.1/16"}) {
        ASSERT_TRUE(NetNamespaces::Ip({"-n", ns_.peers(), "addr", "add", a, "dev", "vp"}));
    }
    ASSERT_TRUE(
        NetNamespaces::Ip({"-n", ns_.client(), "route", "add", "10.213.0.0/16", "dev", "vc"}));
    ASSERT_TRUE(ns_.AddPeerAddresses(200, 200));

    test::PrinterSim::Options options;
    options.networkNamespace = ns_.peers();
    options.broadcastInterface = "vp";
    // Sixty fleet printers (.10 to .69) and two others answer the broadcast. The range printers
    // stay silent to it, and "longer" is not an exact model name, so only the address list takes
    // it. "server" answers but has no printer MIB.
    test::PrinterSim sim(
        {// More than fifty printers answering the broadcast by their exact model name.
         {"fleet",
          "10.213.0.10",
          {{"count", "60"},
           {"description", "Acme LX500"},
           {"location", "Fleet room"},
           {"disks", "3"},
           {"options", "1, 3"}}},
         // An agent that is no printer.
         {"server", "10.213.0.200", {{"printer-mib", "no"}, {"description", "Acme LX500"}}},
         // Found by the broadcast and named in the list as well.
         {"both", "10.213.0.70", {{"description", "QX500"}, {"location", "Both ways"}}},
         // Not a model's exact name: only the address list takes it.
         {"longer", "10.213.0.71", {{"description", "RV220 PS3 Plus"}, {"location", "Annex"}}},
         // Answers discovery and status, not sysLocation.
         {"unlocated",
          "10.213.0.72",
          {{"description", "QX500"}, {"object", "1.3.6.1.2.1.1.6.0 -"}, {"device-status", "5"}}},
         // Reached only through the list, across the third number.
         {"range-a",
          "10.213.1.254",
          {{"description", "QX500"}, {"location", "Range A"}, {"answer-broadcast", "no"}}},
         {"range-b",
          "10.213.2.1",
          {{"description", "Acme LX500 Duplex"},
           {"location", "Range B"},
           {"answer-broadcast", "no"},
           {"device-status", "3"},
           {"printer-status", "3"}}}},
        options);
    ASSERT_TRUE(sim.Ready()) << sim.Error();

    // A real agent posing as a printer, reached only through the list. It answers in the
    // client's namespace: in the peers' one the virtual printers' broadcast listener holds the
    // port on every address.
    if (!test::SnmpdPeer::Available()) GTEST_SKIP() << "needs net-snmp's snmpd";
    ASSERT_TRUE(
        NetNamespaces::Ip({"-n", ns_.client(), "addr", "add", "10.213.3.80/32", "dev", "lo"}));
    // Its description only contains RV230, so it is expected as model 3. The overrides supply the
    // disk, the status code 40000 and options {2, 4}, which are expected as status 4, disk 1 and
    // options 10.
    test::SnmpdPeer snmpd("10.213.3.80",
                          "sysLocation Room 12, by the window\n"
                          "override 1.3.6.1.2.1.25.3.2.1.3.1 octet_str \"Quorvane RV230 Office\"\n"
                          "override 1.3.6.1.2.1.25.3.6.1.2.1 integer 3\n"
                          "override 1.3.6.1.2.1.43.5.1.1.1.1 integer 1\n"
                          "override 1.3.6.1.4.1.258.405.1.4.2.2.1.8.1 integer 40000\n"
                          "override 1.3.6.1.4.1.258.405.1.6.3.2.1.2.1.1 integer 2\n"
                          "override 1.3.6.1.4.1.258.405.1.6.3.2.1.2.1.2 integer 4\n",
                          ns_.client());
    bool snmpdReady = false;
    ASSERT_TRUE(NetNamespaces::RunIn(ns_.client(), [&] { snmpdReady = snmpd.WaitReady(); }));
    ASSERT_TRUE(snmpdReady) << "snmpd did not start:\n" << snmpd.Log();

    // A local queue of a supported model, its status from the queue's monitor.
    test::UseOwnMonitorFolder();
    // A null factory leaves the default spooler connection, so the private cupsd's raw queue is
    // read instead of the fake spooler.
    SetSpoolerFactory(nullptr);
    const std::string monitorName = test::UniqueMonitorName("search");
    const std::string uri = "socket://10.213.0.99:9100";
    test::Cupsd cupsd;
    ASSERT_TRUE(cupsd.Running()) << "private cupsd did not start";
    ASSERT_TRUE(cupsd.AddRawQueue("pdvsearch", uri, "Room 7",
                                  {"pdv-monitor-default=" + monitorName,
                                   "pdv-monitor-user-default=" + test::CurrentUserName()}))
        << cupsd.ErrorLog();
    TestMonitor monitor(monitorName);
    ASSERT_TRUE(monitor.Serving());
    ASSERT_TRUE(monitor.Publish(uri, BuildSection({"Acme", "RV230", "PJL", 0x02, 0x10, 0, 5, 1})));

    addresses_ = {Single("10.213.0.71"),  Range("10.213.1.254", "10.213.2.1"),
                  Single("10.213.0.70"),  Single("10.213.3.80"),
                  Single("10.213.1.254"), Single("10.213.0.90")};  // nobody there
    const std::optional<SearchResult> result = Run(Request());
    ASSERT_TRUE(result);
    EXPECT_EQ(events_, (std::vector<std::string>{"broadcast over", "done"}));

    // The broadcast finds first, in the order their answers came.
    ASSERT_EQ(result->size(), 62u + 4u + 1u) << testing::PrintToString(Lines(*result));
    std::set<std::string> broadcast;
    // Broadcast answers arrive in any order, so the first 62 lines are compared as a set.
    for (std::size_t i = 0; i < 62; ++i) broadcast.insert(Line((*result)[i]));
    std::set<std::string> expected;
    for (int i = 10; i < 70; ++i) {
        const std::string a = "10.213.0." + std::to_string(i);
        expected.insert(
            "Acme LX500|" + a + "|" + a +
            "|kind 0|status 0|disk 1|Fleet room|options 5|model 0|||out 0 copies 0 mark 0");
    }
    expected.insert(
        "QX500|10.213.0.70|10.213.0.70|kind 0|status 0|disk 0|Both ways|options 0|model 1|||out "
        "0 copies 0 mark 0");
    // The printer without sysLocation has its name cleared; its device status 5 is expected as
    // status 3.
    expected.insert(
        "|10.213.0.72|10.213.0.72|kind 0|status 3|disk 0||options 0|model 1|||out 0 copies 0 "
        "mark 0");
    EXPECT_EQ(broadcast, expected);

    // Then the list's finds in entry and slot order, each printer once, then the local queue.
    const std::vector<std::string> lines = Lines(*result);
    const std::vector<std::string> rest(lines.begin() + 62, lines.end());
    EXPECT_EQ(rest,
              (std::vector<std::string>{
                  "RV220 PS3 Plus|10.213.0.71|10.213.0.71|kind 0|status 0|disk 0|Annex|options "
                  "0|model 2|||out 0 copies 0 mark 0",
                  "QX500|10.213.1.254|10.213.1.254|kind 0|status 0|disk 0|Range A|options "
                  "0|model 1|||out 0 copies 0 mark 0",
                  "Acme LX500 Duplex|10.213.2.1|10.213.2.1|kind 0|status 1|disk 0|Range "
                  "B|options 0|model 0|||out 0 copies 0 mark 0",
                  "Quorvane RV230 Office|10.213.3.80|10.213.3.80|kind 0|status 4|disk 1|Room "
                  "12, by the window|options 10|model 3|||out 0 copies 0 mark 0",
                  "Acme RV230|" + uri +
                      "|0.0.0.0|kind 2|status 3|disk 1|Room 7|options 11|model "
                      "4|pdvsearch|Local Raw Printer|out 0 copies 0 mark 0",
              }));
    // One answer shows that the server replied to the broadcast but was left out of the list
    // because it has no printer MIB.
    EXPECT_EQ(sim.Stats("server")["answers"], 1u) << "the server answered, and was not taken";
}

// A printer for the abort tests: answers every question; `onQuestion` sees each request first.
FakeAgent::Script AbortingPrinter(std::function<void(const SnmpMessage&)> onQuestion) {
    // Every question gets a printer's answer from the same tree, with no options and no disk,
    // after `onQuestion` has seen it.
    return [onQuestion](const SnmpMessage& request) {
        onQuestion(request);
        MibTree tree = PrinterTree("QX500", "Hall", false, {});
        return AnswerFromTree(tree, request);
    };
}

TEST_F(WholeSearch, AnAbortDuringTheBroadcastStartsNoWorkerAndDeliversNothing) {
    NoLocalQueues();
    std::unique_ptr<FakeAgent> agent;
    ASSERT_TRUE(NetNamespaces::RunIn(ns_.peers(), [&] {
        agent = std::make_unique<FakeAgent>(
            "0.0.0.0", AbortingPrinter([this](const SnmpMessage&) { abort_ = 1; }));
    }));
    ASSERT_TRUE(agent->ok());
    addresses_ = {Single(NetNamespaces::kPeerAddress), Range("10.213.0.30", "10.213.0.32")};
    const std::optional<SearchResult> result = Run(Request());
    // An abort gives no list at all, yet "broadcast over" and "done" still arrive in order.
    EXPECT_FALSE(result);
    EXPECT_EQ(events_, (std::vector<std::string>{"broadcast over", "done"}));
    EXPECT_EQ(agent->requests(), 1) << "the broadcast only: no address was asked";
}

TEST_F(WholeSearch, AnAbortDuringTheAddressListDeliversNothing) {
    NoLocalQueues();
    std::unique_ptr<FakeAgent> agent;
    std::atomic<int> asked{0};
    ASSERT_TRUE(NetNamespaces::RunIn(ns_.peers(), [&] {
        // The first request is the broadcast, the second the worker's at the printer's address.
        agent = std::make_unique<FakeAgent>("0.0.0.0", AbortingPrinter([&](const SnmpMessage&) {
                                                // The second question is the worker's question at
                                                // the listed address; aborting then leaves the
                                                // completion with nothing to ask.
                                                if (++asked == 2) abort_ = 1;
                                            }));
    }));
    ASSERT_TRUE(agent->ok());
    // "QX5" is not the exact name the printer reports, so the broadcast does not take it and only
    // the listed address reaches it.
    models_ = {Model("QX5")};  // not by the broadcast, so the address gets a worker
    addresses_ = {Single(NetNamespaces::kPeerAddress)};
    const std::optional<SearchResult> result = Run(Request());
    EXPECT_FALSE(result);
    EXPECT_EQ(events_, (std::vector<std::string>{"broadcast over", "done"}));
    EXPECT_EQ(agent->requests(), 2) << "nothing was completed";
}

TEST_F(WholeSearch, AnAbortDuringTheCompletionStillDeliversTheList) {
    NoLocalQueues();
    std::unique_ptr<FakeAgent> agent;
    ASSERT_TRUE(NetNamespaces::RunIn(ns_.peers(), [&] {
        // The discovery asks two names at once; the completion's questions ask one.
        agent = std::make_unique<FakeAgent>("0.0.0.0",
                                            AbortingPrinter([this](const SnmpMessage& request) {
                                                // The first question with one binding belongs to the
                                                // completion and raises the abort flag; discovery
                                                // questions carry two bindings.
                                                if (request.Bindings.size() == 1) abort_ = 1;
                                            }));
    }));
    ASSERT_TRUE(agent->ok());
    const std::optional<SearchResult> result = Run(Request());
    // An abort that comes only once the completion has started still delivers the list; the
    // expected line keeps the "Hall" location and model 1.
    ASSERT_TRUE(result);
    EXPECT_EQ(abort_, 1);
    EXPECT_EQ(Lines(*result),
              std::vector<std::string>{"QX500|10.213.0.2|10.213.0.2|kind 0|status 0|disk "
                                       "0|Hall|options 0|model 1|||out 0 copies 0 mark 0"});
}

TEST_F(WholeSearch, WithoutNetworkPrintersTheLocalOneIsTheWholeList) {
    test::UseOwnMonitorFolder();
    const std::string monitorName = test::UniqueMonitorName("alone");
    TestMonitor monitor(monitorName);
    ASSERT_TRUE(monitor.Serving());
    const std::string port = "socket://10.213.0.2:9100";
    // The queue is added before the factory is set, so the fake spooler already holds it when the
    // search connects.
    spooler_.AddQueue({"alone", port, "Desk", "raw", monitorName, test::CurrentUserName()});
    // The monitor's section is expected as status 4, disk 0 and options 3 on the local entry.
    ASSERT_TRUE(monitor.Publish(port, BuildSection({"Acme", "RV230", "PJL", 0, 0, 40000, 2, 3})));
    NoLocalQueues();                      // the fake spooler, now with its one queue
    // The address is listed but nothing answers there, so the local queue is the only entry.
    addresses_ = {Single("10.213.0.2")};  // nobody answers there
    const std::optional<SearchResult> result = Run(Request());
    ASSERT_TRUE(result);
    EXPECT_EQ(Lines(*result), std::vector<std::string>{"Acme RV230|" + port +
                                                       "|0.0.0.0|kind 2|status 4|disk "
                                                       "0|Desk|options 3|model 4|alone|raw|out 0 "
                                                       "copies 0 mark 0"});
}

// The probe tool's search mode runs the same search with the models of an installation and
// prints the list one printer a line.
TEST_F(WholeSearch, TheProbeToolPrintsTheDeliveredList) {
    ASSERT_TRUE(ns_.AddPeerAddresses(40, 42));
    test::PrinterSim::Options options;
    options.networkNamespace = ns_.peers();
    options.broadcastInterface = "vp";
    test::PrinterSim sim(
        {{"lx", "10.213.0.40", {{"description", "Acme LX500"}, {"location", "Hall"}}},
         {"mx",
          "10.213.0.41",
          {{"description", "Acme MX100 Color"},
           {"location", "Annex"},
           {"disks", "3"},
           {"answer-broadcast", "no"}}},
         {"unlocated",
          "10.213.0.42",
          {{"description", "Acme RV230"}, {"object", "1.3.6.1.2.1.1.6.0 -"}}}},
        options);
    ASSERT_TRUE(sim.Ready()) << sim.Error();
    // No local queues: the tool's spooler is a print server that is not there.
    const test::TempDir folder;
    // CUPS_SERVER names a socket in an empty temporary folder, and it is set before the run so the
    // tool inherits it and finds no print server. It is unset afterwards because it changes this
    // whole process.
    setenv("CUPS_SERVER", (folder / "no-server").c_str(), 1);
    test::ProgramResult run;
    ASSERT_TRUE(NetNamespaces::RunIn(ns_.client(), [&] {
        run = test::RunProgram({PDV_BINARY_DIR "/tools/pdv-probe/pdv-probe", "--search",
                                "--install", PDV_SOURCE_DIR "/dist", "--timeout", "1", "--address",
                                "10.213.0.41", "--range", "10.213.0.40-10.213.0.41"});
    }));
    unsetenv("CUPS_SERVER");
    EXPECT_EQ(run.ExitCode, 0);
    const std::vector<std::string> lines = Split(run.Output);
    ASSERT_EQ(lines.size(), 3u) << run.Output;
    // The first two lines come from the broadcast in answer order, so they are compared as a set;
    // the one found only by the list comes last.
    const std::set<std::string> broadcast(lines.begin(), lines.begin() + 2);
    EXPECT_EQ(broadcast, (std::set<std::string>{
                             "Acme LX500\t10.213.0.40\t0\t0\tHall\t0\t0\t1\t\t",
                             "\t10.213.0.42\t0\t0\t\t0\t0\t0\t\t",
                         }));
    EXPECT_EQ(lines[2], "Acme MX100 Color\t10.213.0.41\t0\t1\tAnnex\t0\t0\t2\t\t");
}

}  // namespace
}  // namespace pdv

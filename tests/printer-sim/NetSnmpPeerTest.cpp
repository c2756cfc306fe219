// The running simulator's agent, read by net-snmp's own tools and by a raw UDP client.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

#include "MibTree.h"
#include "PrinterProfile.h"
#include "SnmpMessage.h"
#include "TestTools.h"
#include "support/PrinterSim.h"

namespace pdv::sim {
namespace {

using pdv::test::PrinterSim;
using pdv::test::SimPrinterSetup;
using testing::RunTool;

// Each test has an address of its own, since CTest runs tests side by side.
constexpr int kSnmpPort = 1161;  // unprivileged, so the tests also run without root

// These are the same SNMP and print port numbers as the print port tests. Tests keep apart only
// through their distinct loopback addresses.
PrinterSim::Options Ports() {
    PrinterSim::Options options;
    options.snmpPort = kSnmpPort;
    options.printPort = 19100;
    return options;
}

std::string Target(const std::string& address) {
    return address + ":" + std::to_string(kSnmpPort);
}

testing::ToolResult NetSnmp(const std::string& address, const std::string& tool,
                            std::vector<std::string> oids,
                            const std::string& community = "public") {
    // The options ask for SNMPv1 with the given community and numeric OIDs in the output. They
    // also set a 2 second timeout and a single retry, so an agent that does not answer fails
    // within seconds.
    std::vector<std::string> argv{tool, "-v1", "-c", community, "-On",
                                  "-t", "2",   "-r", "1",       Target(address)};
    argv.insert(argv.end(), oids.begin(), oids.end());
    return RunTool(argv);
}

// The simulator and the local PrinterProfile both receive these pairs. In the "object" entries the
// letter gives the value type. Compared as text, "1.10" < "1.100" < "1.9", whereas the expected
// walk order is 9, 10, 100.
const std::vector<std::pair<std::string, std::string>> kRichPrinter{
    {"location", "Hall 3, desk 12"},
    {"disks", "4, 3"},
    {"languages", "6,54"},
    {"alerts", "13,23"},
    {"options", "1,3,9"},
    {"vendor-integers", "3"},
    {"vendor-octets", "01020304"},
    // Neighbours that a string comparison would put in the wrong order.
    {"object", "1.3.6.1.2.1.1.10.0 i 10"},
    {"object", "1.3.6.1.2.1.1.9.0 s nine"},
    {"object", "1.3.6.1.2.1.1.100.0 i 100"},
};

// net-snmp's tools run as on a fresh machine: their persistent folder does not exist yet, so
// they create it and say so on standard error, which must not pass for a result.
class NetSnmpPeer : public ::testing::Test {
  protected:
    // mkdtemp fills in the X's in place, so pattern then names the created folder. The current
    // HOME and SNMP_PERSISTENT_DIR are kept, with nullopt when unset, so TearDown can put them
    // back.
    void SetUp() override {
        char pattern[] = "/tmp/pdv-netsnmp.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home_ = pattern;
        for (const char* name : {"HOME", "SNMP_PERSISTENT_DIR"}) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        setenv("HOME", home_.c_str(), 1);
        setenv("SNMP_PERSISTENT_DIR", (home_ + "/persistent").c_str(), 1);
    }
    // A variable that was unset before the test is unset again rather than left empty. remove_all
    // takes an error_code so that a failed cleanup does not throw, and an empty home_ means SetUp
    // stopped before creating the folder.
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        std::error_code ignored;
        if (!home_.empty()) std::filesystem::remove_all(home_, ignored);
    }

    testing::Watchdog watchdog_{std::chrono::seconds(90)};
    std::string home_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The local profile is built from the same settings as the simulator, so BuildMib(profile).Size()
// gives the number of objects the walk must list. Apply returns an empty string when it accepts a
// pair.
TEST_F(NetSnmpPeer, WalkListsEveryObjectInOrderUpToTheEndOfTheMib) {
    const std::string address = "127.0.77.20";
    PrinterSim sim({{"p1", address, kRichPrinter}}, Ports());
    ASSERT_TRUE(sim.Ready()) << sim.Error();
    PrinterProfile profile;
    profile.name = "p1";
    for (const auto& [key, value] : kRichPrinter) ASSERT_EQ(profile.Apply(key, value), "");

    const auto walk = NetSnmp(address, "snmpwalk", {".1"});
    ASSERT_EQ(walk.status, 0) << walk.output << walk.errors;
    std::istringstream lines(walk.output);
    std::string line;
    std::vector<Oid> seen;
    bool endOfMib = false;
    // The "End of MIB" line is noted and skipped. Every other line must start with an OID that
    // compares strictly greater than the one before, so a repeat or a step back stops the test.
    while (std::getline(lines, line)) {
        if (line.find("End of MIB") != std::string::npos) {
            endOfMib = true;
            continue;
        }
        auto oid = ParseOid(line.substr(0, line.find(' ')));
        ASSERT_TRUE(oid) << line;
        if (!seen.empty()) {
            ASSERT_LT(seen.back(), *oid) << line;
        }
        seen.push_back(*oid);
    }
    EXPECT_TRUE(endOfMib) << walk.output;
    EXPECT_EQ(seen.size(), BuildMib(profile).Size());
    // The second expected text spans three lines, which proves 9, 10 and 100 come out adjacent in
    // numeric order. The table entries follow their list positions: for example "6,54" puts 54 at
    // index 2, and "1,3,9" puts 9 at index 3.
    for (const char* expected :
         {".1.3.6.1.2.1.1.6.0 = STRING: \"Hall 3, desk 12\"",
          ".1.3.6.1.2.1.1.9.0 = STRING: \"nine\"\n.1.3.6.1.2.1.1.10.0 = INTEGER: 10\n"
          ".1.3.6.1.2.1.1.100.0 = INTEGER: 100",
          ".1.3.6.1.2.1.25.3.6.1.2.3 = INTEGER: 3", ".1.3.6.1.2.1.43.15.1.1.2.1.2 = INTEGER: 54",
          ".1.3.6.1.2.1.43.18.1.1.7.1.2 = INTEGER: 23",
          ".1.3.6.1.4.1.258.405.1.6.3.2.1.2.1.3 = INTEGER: 9",
          ".1.3.6.1.4.1.258.405.1.8.3.7.1.1.1 = Hex-STRING: 01 02 03 04"})
        EXPECT_NE(walk.output.find(expected), std::string::npos) << expected;
}

TEST_F(NetSnmpPeer, GetAndGetNextAnswerAsAsked) {
    const std::string address = "127.0.77.21";
    PrinterSim sim({{"p1", address, kRichPrinter}}, Ports());
    ASSERT_TRUE(sim.Ready()) << sim.Error();
    struct Case {
        const char* tool;
        std::vector<std::string> oids;
        int status;
        const char* expected;
    };
    // GETNEXT from a column name returns its first entry, and from a subtree root returns its
    // first object. A GET naming a non-instance OID fails the whole request with exit status 2 and
    // names that OID. GETNEXT from the last object ends the same way.
    const std::vector<Case> cases{
        {"snmpget", {"1.3.6.1.2.1.1.6.0"}, 0, ".1.3.6.1.2.1.1.6.0 = STRING: \"Hall 3, desk 12\""},
        {"snmpgetnext",
         {"1.3.6.1.2.1.25.3.2.1.3"},
         0,
         ".1.3.6.1.2.1.25.3.2.1.3.1 = STRING: \"RV230\""},
        {"snmpgetnext", {"1.3.6.1.2.1.43"}, 0, ".1.3.6.1.2.1.43.5.1.1.16.1 = STRING: \"RV230\""},
        {"snmpget",
         {"1.3.6.1.2.1.25.3.2.1.5.1", "1.3.6.1.2.1.25.3.5.1.1.1"},
         0,
         ".1.3.6.1.2.1.25.3.2.1.5.1 = INTEGER: 2\n.1.3.6.1.2.1.25.3.5.1.1.1 = INTEGER: 3"},
        {"snmpget",
         {"1.3.6.1.2.1.1.6.0", "1.3.6.1.2.1.1.6", "1.3.6.1.2.1.1.5.0"},
         2,
         "Failed object: .1.3.6.1.2.1.1.6\n"},
        {"snmpgetnext",
         {"1.3.6.1.4.1.258.405.1.8.3.7.1.1.1"},
         0,
         ".1.3.6.1.6.3.1.1.6.1.0 = INTEGER: 0"},
        {"snmpgetnext", {"1.3.6.1.6.3.1.1.6.1.0"}, 2, "Failed object: .1.3.6.1.6.3.1.1.6.1.0"},
    };
    for (const auto& c : cases) {
        const auto result = NetSnmp(address, c.tool, c.oids);
        // Values come on standard output, an agent's error report on standard error.
        const std::string& seen = c.status == 0 ? result.output : result.errors;
        EXPECT_EQ(result.status, c.status) << c.tool << " " << c.oids[0] << "\n" << seen;
        EXPECT_NE(seen.find(c.expected), std::string::npos) << c.tool << " " << c.oids[0] << "\n"
                                                            << seen;
    }
}

TEST_F(NetSnmpPeer, ChangesOverTheControlChannelShowAtOnce) {
    const std::string address = "127.0.77.22";
    PrinterSim sim({{"p1", address, {}}}, Ports());
    ASSERT_TRUE(sim.Ready()) << sim.Error();
    struct Case {
        const char* key;
        const char* value;
        const char* oid;
        const char* expected;
    };
    const std::vector<Case> cases{
        {"description", "RV210 Mono", "1.3.6.1.2.1.25.3.2.1.3.1", "STRING: \"RV210 Mono\""},
        {"location", "Basement", "1.3.6.1.2.1.1.6.0", "STRING: \"Basement\""},
        {"vendor-status", "40000", "1.3.6.1.4.1.258.405.1.4.2.2.1.8.1", "INTEGER: 40000"},
        {"alerts", "23", "1.3.6.1.2.1.43.18.1.1.7.1.1", "INTEGER: 23"},
        {"device-status", "5", "1.3.6.1.2.1.25.3.2.1.5.1", "INTEGER: 5"},
        {"object", "1.3.6.1.2.1.25.3.5.1.1.1 -", "1.3.6.1.2.1.25.3.5.1.1.1", "noSuchName"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(sim.Set("p1", c.key, c.value)) << c.key;
        const auto result = NetSnmp(address, "snmpget", {c.oid});
        // The stream is chosen by the status actually returned, since the removal case ("-")
        // answers with an error.
        const std::string& seen = result.status == 0 ? result.output : result.errors;
        EXPECT_NE(seen.find(c.expected), std::string::npos) << c.key << "\n" << seen;
    }
}

// The agent counts the datagram with the wrong community as a request but sends nothing back. The
// tool therefore reports a timeout after 0.3 s with no retries, while the right community returns
// sysName, the printer's name "p1".
TEST_F(NetSnmpPeer, WrongCommunityGetsNoAnswer) {
    const std::string address = "127.0.77.23";
    PrinterSim sim({{"p1", address, {{"community", "office"}}}}, Ports());
    ASSERT_TRUE(sim.Ready()) << sim.Error();
    const auto wrong = RunTool({"snmpget", "-v1", "-c", "public", "-t", "0.3", "-r", "0",
                                Target(address), "1.3.6.1.2.1.1.5.0"});
    EXPECT_NE(wrong.status, 0);
    EXPECT_NE(wrong.errors.find("Timeout"), std::string::npos) << wrong.errors;
    const auto stats = sim.Stats("p1");
    EXPECT_EQ(stats.at("requests"), 1u);
    EXPECT_EQ(stats.at("answers"), 0u);
    const auto right = NetSnmp(address, "snmpget", {"1.3.6.1.2.1.1.5.0"}, "office");
    EXPECT_NE(right.output.find("STRING: \"p1\""), std::string::npos) << right.output;
}

// A bare UDP client, to see the datagrams that no well-behaved agent would send.
class RawClient {
  public:
    // Every request goes to kSnmpPort on the given address, and each call's socket lasts as long
    // as the client.
    explicit RawClient(std::string address)
        : address_(std::move(address)), fd_(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
    ~RawClient() { close(fd_); }

    struct Datagram {
        std::string bytes;  // empty when nothing came within the wait
        std::string from;
    };

    // Sends one request for one object and returns the first datagram back.
    Datagram Exchange(uint8_t type, const Oid& name, int32_t requestId, int waitMs = 3000) {
        // The request carries one variable binding with an empty value, as GET and GETNEXT
        // requests do.
        SnmpMessage request;
        request.community = "public";
        request.pduType = type;
        request.requestId = requestId;
        request.varBinds.push_back({name, {}});
        const std::string bytes = EncodeSnmpMessage(request);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(kSnmpPort);
        inet_pton(AF_INET, address_.c_str(), &to.sin_addr);
        sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        pollfd p{fd_, POLLIN, 0};
        // An empty Datagram means no reply came within waitMs. Callers use that to tell silence
        // from an answer.
        if (poll(&p, 1, waitMs) != 1) return {};
        // 65536 bytes covers the largest UDP datagram, so even the oversize fault mode arrives
        // whole.
        char buffer[65536];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n =
            recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (n <= 0) return {};
        // The source address is kept so tests can check which address answered, as with
        // answer-from.
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        return {std::string(buffer, static_cast<std::size_t>(n)), text};
    }

    // A GetRequest for sysName.
    std::string Ask(int32_t requestId, int waitMs = 3000) {
        // This is the sysName instance; without changed settings, the simulator answers it with
        // the printer's name.
        return Exchange(kPduGet, {1, 3, 6, 1, 2, 1, 1, 5, 0}, requestId, waitMs).bytes;
    }

  private:
    std::string address_;
    int fd_;
};

// This yields nullopt when the bytes do not decode as an SNMP message, which is how the garbage
// and truncated modes are told apart from real answers.
std::optional<SnmpMessage> Decode(const std::string& bytes) {
    return DecodeSnmpMessage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST_F(NetSnmpPeer, FaultModesSendWhatTheySay) {
    const std::string address = "127.0.77.24";
    PrinterSim sim({{"p1", address, {}}}, Ports());
    ASSERT_TRUE(sim.Ready()) << sim.Error();
    RawClient client(address);
    // The first answer under default settings is kept whole. The truncated mode is measured
    // against it, and the final "normal" case must match it byte for byte.
    const std::string normal = client.Ask(5000);
    ASSERT_TRUE(Decode(normal));
    ASSERT_EQ(Decode(normal)->varBinds.at(0).value.bytes, "p1");

    struct Case {
        const char* mode;
        std::function<void(const std::string&)> check;
    };
    // Every mode is asked with request id 5000. wrong-request-id must come back as 5001 with the
    // correct value, and oversize must exceed 1536 bytes yet still decode.
    const std::vector<Case> cases{
        {"garbage",
         [](const std::string& got) {
             EXPECT_FALSE(got.empty());
             EXPECT_FALSE(Decode(got));
         }},
        {"truncated",
         [&](const std::string& got) {
             EXPECT_EQ(got, normal.substr(0, normal.size() / 2));
             EXPECT_FALSE(Decode(got));
         }},
        {"wrong-version",
         [](const std::string& got) {
             ASSERT_TRUE(Decode(got));
             EXPECT_EQ(Decode(got)->version, 1);
             EXPECT_EQ(Decode(got)->requestId, 5000);
         }},
        {"wrong-request-id",
         [](const std::string& got) {
             ASSERT_TRUE(Decode(got));
             EXPECT_EQ(Decode(got)->requestId, 5001);
             EXPECT_EQ(Decode(got)->varBinds.at(0).value.bytes, "p1");
         }},
        {"oversize",
         [](const std::string& got) {
             EXPECT_GT(got.size(), 1536u);
             ASSERT_TRUE(Decode(got));
             EXPECT_EQ(Decode(got)->requestId, 5000);
         }},
        {"normal", [&](const std::string& got) { EXPECT_EQ(got, normal); }},
    };
    // Each mode is switched on over the control channel just before its request. Ending the list
    // on "normal" leaves the agent answering again before the silent check.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_TRUE(sim.Set("p1", "snmp", c.mode));
        c.check(client.Ask(5000));
    }

    // A 500 ms wait is enough to show silence. The request counter still rises by one, which
    // proves the datagram arrived and was dropped on purpose.
    ASSERT_TRUE(sim.Set("p1", "snmp", "silent"));
    const uint64_t before = sim.Stats("p1").at("requests");
    EXPECT_EQ(client.Ask(5000, 500), "");
    EXPECT_EQ(sim.Stats("p1").at("requests"), before + 1) << "the request did arrive";
}

TEST_F(NetSnmpPeer, StuckAgentRepeatsEntriesAndAnswersCanComeFromElsewhere) {
    const std::string address = "127.0.77.26";
    PrinterSim sim({{"p1", address, {{"snmp", "no-advance"}, {"answer-from", "127.0.77.27"}}}},
                   Ports());
    ASSERT_TRUE(sim.Ready()) << sim.Error();
    RawClient client(address);
    struct Case {
        const char* asked;
        const char* answered;
    };
    // From a column name the first entry comes back; from an entry, that entry again.
    for (const Case& c : {Case{"1.3.6.1.2.1.43.15.1.1.2", "1.3.6.1.2.1.43.15.1.1.2.1.1"},
                          Case{"1.3.6.1.2.1.43.15.1.1.2.1.1", "1.3.6.1.2.1.43.15.1.1.2.1.1"},
                          Case{"1.3.6.1.2.1.1.6.0", "1.3.6.1.2.1.1.6.0"}}) {
        const auto got = client.Exchange(kPduGetNext, *ParseOid(c.asked), 9);
        EXPECT_EQ(got.from, "127.0.77.27");
        auto answer = Decode(got.bytes);
        ASSERT_TRUE(answer) << c.asked;
        EXPECT_EQ(OidText(answer->varBinds.at(0).name), c.answered);
    }
    // Clearing answer-from with an empty value and going back to normal restores replies from the
    // printer's address. With no extra settings, GETNEXT then moves from sysLocation to the first
    // hrDevice entry.
    ASSERT_TRUE(sim.Set("p1", "answer-from", ""));
    ASSERT_TRUE(sim.Set("p1", "snmp", "normal"));
    const auto got = client.Exchange(kPduGetNext, *ParseOid("1.3.6.1.2.1.1.6.0"), 10);
    EXPECT_EQ(got.from, address);
    EXPECT_EQ(OidText(Decode(got.bytes)->varBinds.at(0).name), "1.3.6.1.2.1.25.3.2.1.1.1");
}

TEST_F(NetSnmpPeer, DelayedAnswersStillCarryTheRightRequestIds) {
    const std::string address = "127.0.77.25";
    // Each answer is held back 300 ms, well inside Ask's default 3000 ms wait.
    PrinterSim sim({{"p1", address, {{"snmp-delay-ms", "300"}}}}, Ports());
    ASSERT_TRUE(sim.Ready()) << sim.Error();
    RawClient client(address);
    // Requests are sent one after another, so a reply carrying a stale or shared id would fail the
    // match below.
    for (int32_t id : {11, 12, 13}) {
        auto answer = Decode(client.Ask(id));
        ASSERT_TRUE(answer) << id;
        EXPECT_EQ(answer->requestId, id);
    }
    // These three requests are the only ones this printer gets, so exactly three answers must be
    // counted.
    EXPECT_EQ(sim.Stats("p1").at("answers"), 3u);
}

}  // namespace
}  // namespace pdv::sim

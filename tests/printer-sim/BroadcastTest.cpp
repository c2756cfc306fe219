// Discovery by broadcast, only ever inside two network namespaces this test makes and removes.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <thread>

#include "SnmpMessage.h"
#include "TestTools.h"
#include "support/PrinterSim.h"

namespace pdv::sim {
namespace {

using pdv::test::PrinterSim;
using testing::RunTool;

// A client namespace and a printer namespace joined by one veth pair on 10.231.7.0/24.
class TwoNamespaces {
  public:
    // The pid in both names keeps concurrent runs from colliding. The steps run in order and stop
    // at the first failure, leaving its message in error_ for the test to assert on.
    TwoNamespaces()
        : client_("pdvsim-c-" + std::to_string(getpid())),
          printers_("pdvsim-s-" + std::to_string(getpid())) {
        // Client is .1; the printer side holds one address per simulated printer, .2 to .5.
        const std::vector<std::vector<std::string>> steps{
            {"ip", "netns", "add", client_},
            {"ip", "netns", "add", printers_},
            {"ip", "link", "add", "vc", "netns", client_, "type", "veth", "peer", "name", "vs",
             "netns", printers_},
            {"ip", "-n", client_, "addr", "add", "10.231.7.1/24", "dev", "vc"},
            {"ip", "-n", printers_, "addr", "add", "10.231.7.2/24", "dev", "vs"},
            {"ip", "-n", printers_, "addr", "add", "10.231.7.3/24", "dev", "vs"},
            {"ip", "-n", printers_, "addr", "add", "10.231.7.4/24", "dev", "vs"},
            {"ip", "-n", printers_, "addr", "add", "10.231.7.5/24", "dev", "vs"},
            {"ip", "-n", client_, "link", "set", "vc", "up"},
            {"ip", "-n", printers_, "link", "set", "vs", "up"},
        };
        for (const auto& step : steps) {
            const auto result = RunTool(step);
            if (result.status != 0) {
                error_ = step[3] + ": " + result.errors;
                return;
            }
        }
    }
    // Both deletions run even after a partial setup. Deleting the namespaces also removes the veth
    // pair.
    ~TwoNamespaces() {
        RunTool({"ip", "netns", "del", client_});
        RunTool({"ip", "netns", "del", printers_});
    }

    const std::string& Error() const { return error_; }
    const std::string& Client() const { return client_; }
    const std::string& Printers() const { return printers_; }

  private:
    std::string client_;
    std::string printers_;
    std::string error_;
};

// The discovery request the program broadcasts; the answers by source address.
std::map<std::string, SnmpMessage> Broadcast(const std::string& ns, const std::string& target) {
    std::map<std::string, SnmpMessage> answers;
    // A thread of its own, because joining a namespace changes only the calling thread.
    std::thread client([&] {
        // ip netns keeps named namespaces under /run/netns. If the namespace cannot be joined, the
        // thread ends and the answer map stays empty.
        const int nsFd = open(("/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC);
        if (nsFd < 0 || setns(nsFd, CLONE_NEWNET) != 0) return;
        close(nsFd);
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        // Without SO_BROADCAST, the kernel refuses sendto to a broadcast address.
        setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, "10.231.7.1", &local.sin_addr);
        // Binding to .1 makes that the source address, so the printers reply to the client's own
        // address.
        bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);

        SnmpMessage request;
        request.community = "public";
        request.pduType = kPduGetNext;
        request.requestId = 41;
        // Two GetNext bindings: the description column and the printer MIB root, the same starting
        // points as in the agent's GetNext cases.
        request.varBinds = {{{1, 3, 6, 1, 2, 1, 25, 3, 2, 1, 3}, {}}, {{1, 3, 6, 1, 2, 1, 43}, {}}};
        const std::string bytes = EncodeSnmpMessage(request);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(161);
        inet_pton(AF_INET, target.c_str(), &to.sin_addr);
        sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        // Collects until the line has been quiet for a while, as a discovery does.
        pollfd p{fd, POLLIN, 0};
        // The loop ends once a whole second passes with no datagram, or poll fails.
        while (poll(&p, 1, 1000) == 1) {
            char buffer[2048];
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t n =
                recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
            if (n <= 0) break;
            char text[INET_ADDRSTRLEN];
            inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
            if (auto answer = DecodeSnmpMessage(reinterpret_cast<uint8_t*>(buffer),
                                                static_cast<std::size_t>(n)))
                answers[text] = *answer;
        }
        close(fd);
    });
    // The lambda fills answers by reference, so the thread must finish before the map is returned.
    client.join();
    return answers;
}

TEST(Broadcast, PrintersAnswerBroadcastsFromTheirOwnAddresses) {
    testing::Watchdog watchdog(std::chrono::seconds(60));
    // Creating namespaces needs root; without it the test is skipped, not failed.
    if (geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
    TwoNamespaces net;
    ASSERT_EQ(net.Error(), "");
    PrinterSim::Options options;
    options.networkNamespace = net.Printers();
    options.broadcastInterface = "vs";
    // Four printers on the four printer-side addresses. "quiet" ignores broadcasts, and
    // "not-a-printer" lacks the printer MIB, so it still answers, but from outside that subtree.
    PrinterSim sim({{"a", "10.231.7.2", {{"description", "RV220"}}},
                    {"b", "10.231.7.3", {}},
                    {"quiet", "10.231.7.4", {{"answer-broadcast", "no"}}},
                    {"not-a-printer", "10.231.7.5", {{"printer-mib", "no"}}}},
                   options);
    ASSERT_TRUE(sim.Ready()) << sim.Error();

    // Both the subnet's broadcast address and the limited broadcast address must reach the
    // simulated printers.
    for (const char* target : {"10.231.7.255", "255.255.255.255"}) {
        SCOPED_TRACE(target);
        const auto answers = Broadcast(net.Client(), target);
        // Exactly three answers: everyone but "quiet".
        ASSERT_EQ(answers.size(), 3u);
        ASSERT_TRUE(answers.count("10.231.7.2") && answers.count("10.231.7.3") &&
                    answers.count("10.231.7.5"));
        const SnmpMessage& a = answers.at("10.231.7.2");
        EXPECT_EQ(a.requestId, 41);
        EXPECT_EQ(a.varBinds.at(0).value.bytes, "RV220");
        // The second binding is the first object of the printer MIB, as in the agent's GetNext
        // case for 1.3.6.1.2.1.43.
        EXPECT_EQ(OidText(a.varBinds.at(1).name), "1.3.6.1.2.1.43.5.1.1.16.1");
        // Printer "b" sets no description, so it answers with the default value.
        EXPECT_EQ(answers.at("10.231.7.3").varBinds.at(0).value.bytes, "RV230");
        // For the printer without the printer MIB, GetNext from 43 has moved past that subtree.
        EXPECT_FALSE(
            OidStartsWith(answers.at("10.231.7.5").varBinds.at(1).name, {1, 3, 6, 1, 2, 1, 43}));
    }
    // Only broadcasts are ignored by the quiet one; asked directly it answers.
    const auto direct = Broadcast(net.Client(), "10.231.7.4");
    EXPECT_EQ(direct.size(), 1u);
    EXPECT_TRUE(direct.count("10.231.7.4"));
}

}  // namespace
}  // namespace pdv::sim

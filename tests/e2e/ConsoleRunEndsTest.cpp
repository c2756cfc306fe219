// Runs that nobody watches end by themselves: printers that never answer their status
// questions, answer garbage, flood junk, or have an address that names no printer. Each file gets
// exactly one true row per printer, and the exit status says whether everything was printed.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "e2e/InstalledProgram.h"
#include "support/PrinterSim.h"
#include "support/Watchdog.h"

namespace pdv::test {
namespace {

// The index follows a fixed 0, so indexes 0 to 9 give the section names Printer00 to Printer09
// that PrinterNum counts over.
std::string NetworkPrinter(int index, const std::string& address) {
    return "[PDV\\Printer0" + std::to_string(index) +
           "]\nModel Name=text:Acme MX100\nKindPort=number:0\nIP address=text:" + address +
           "\nOutPut=text:TRUE\nPrnCopies=number:1\n";
}

// An SNMP port that never answers: every half second it sends everyone who has asked so far a
// datagram that is no answer at all, for as long as the test runs.
class JunkFlood {
  public:
    // Binds UDP port 161 on the given address; ok_ stays false if the socket or the bind fails,
    // and only then is no serving thread started.
    explicit JunkFlood(const char* address) {
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(161);
        inet_pton(AF_INET, address, &at.sin_addr);
        ok_ = fd_ >= 0 && bind(fd_, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0;
        if (ok_) thread_ = std::thread([this] { Serve(); });
    }
    // The flag is set before the join so Serve leaves its loop within one 20 ms poll, and the
    // descriptor is closed only after the thread can no longer use it.
    ~JunkFlood() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) close(fd_);
    }
    bool ok() const { return ok_; }
    // Counts datagrams received, not distinct senders.
    int asked() const { return asked_; }

  private:
    // Polls in 20 ms steps so it notices stop_ promptly, and appends every sender it hears from to
    // the list it floods.
    void Serve() {
        std::vector<sockaddr_in> askers;
        // Starting at now makes the first round of junk go out on the first pass through the loop.
        auto next = std::chrono::steady_clock::now();
        // A four-byte datagram sent in place of any answer.
        const unsigned char junk[] = {0x30, 0x03, 0x02, 0x01};
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 20) == 1) {
                unsigned char buffer[2048];
                sockaddr_in from{};
                socklen_t length = sizeof from;
                if (recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from),
                             &length) >= 0) {
                    askers.push_back(from);
                    ++asked_;
                }
            }
            if (std::chrono::steady_clock::now() < next) continue;
            // Advancing from the last deadline rather than from now keeps a fixed half-second
            // schedule; after a 1.2 s stall, two rounds are sent back to back.
            next += std::chrono::milliseconds(500);
            for (const sockaddr_in& to : askers)
                sendto(fd_, junk, sizeof junk, 0, reinterpret_cast<const sockaddr*>(&to),
                       sizeof to);
        }
    }

    int fd_ = -1;
    bool ok_ = false;
    // Written by the destructor's thread and read by Serve, hence atomic; asked_ is read by the
    // test thread for the same reason.
    std::atomic<bool> stop_{false};
    std::atomic<int> asked_{0};
    std::thread thread_;
};

bool Holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(ConsoleRunEnds, UnansweredPrintersAreCancelledAndInvalidAddressesLeftOut) {
    Watchdog watchdog(std::chrono::seconds(240));
    PrinterSim sim({{"good", "127.0.0.61", {{"description", "MX100"}}},
                    {"silent", "127.0.0.62", {{"description", "MX100"}, {"snmp", "silent"}}},
                    {"garbage", "127.0.0.63", {{"description", "MX100"}, {"snmp", "garbage"}}}});
    ASSERT_TRUE(sim.Ready()) << sim.Error();
    JunkFlood flood("127.0.0.65");
    ASSERT_TRUE(flood.ok());
    Installed program;
    program.SetupValue("RetryTime", "1");
    // Six printers: three simulated, one named by a host name, one with an octet above 255, and
    // the flooded address.
    program.Settings("[PDV]\nPrinterNum=number:6\nCopies=number:1\nShowDialog=text:FALSE\n" +
                     NetworkPrinter(0, "127.0.0.61") + NetworkPrinter(1, "127.0.0.62") +
                     NetworkPrinter(2, "127.0.0.63") + NetworkPrinter(3, "printer.example") +
                     NetworkPrinter(4, "383.0.0.1") + NetworkPrinter(5, "127.0.0.65"));
    const std::string samples = std::string(PDV_SOURCE_DIR) + "/samples/";
    const auto [status, output] = program.Run({samples + "sample.pcl", samples + "sample.jpg"});
    const std::string errors = program.Errors();

    EXPECT_EQ(status, 1) << output << errors;
    // Four kept printers times two files give eight rows; ResultRows sorts them, so the order here
    // is alphabetical, not the order of sending.
    const std::vector<std::string> expectedRows = {
        "127.0.0.61 sample.jpg Sent",      "127.0.0.61 sample.pcl Sent",
        "127.0.0.62 sample.jpg Cancelled", "127.0.0.62 sample.pcl Cancelled",
        "127.0.0.63 sample.jpg Cancelled", "127.0.0.63 sample.pcl Cancelled",
        "127.0.0.65 sample.jpg Cancelled", "127.0.0.65 sample.pcl Cancelled",
    };
    EXPECT_EQ(ResultRows(output), expectedRows) << output;
    // Each left-out printer is named, in the installation's words; nothing was guessed for it.
    for (const char* named :
         {"Acme MX100 (Printer03): \"printer.example\"", "Acme MX100 (Printer04): \"383.0.0.1\""})
        EXPECT_TRUE(Holds(errors, std::string("correct its address in the settings file:\n"
                                              "Prindova [warning]: ") +
                                      named))
            << errors;
    // The prompts show the installation's texts, not those of the folder the run started in.
    EXPECT_TRUE(Holds(errors, "Prindova [prompt]: Acme MX100 (127.0.0.62)\n")) << errors;
    EXPECT_TRUE(Holds(errors, "Prindova [prompt]: Cannot reach the printer.\n")) << errors;
    // The start folder's decoy setup and language files hold "Bait", so its absence shows the run
    // read neither.
    EXPECT_FALSE(Holds(errors + output, "Bait")) << errors;
    // The 2 sent, 0 failed and 6 cancelled add up to the 8 rows above; the two left-out printers
    // get no rows.
    EXPECT_TRUE(Holds(errors,
                      "summary: 2 sent, 0 failed, 6 cancelled, 2 printer(s) left out "
                      "for their address of 8; exit status 1"))
        << errors;

    EXPECT_GE(flood.asked(), 1) << "the flooded printer was never asked";
    for (const char* printer : {"silent", "garbage"})
        EXPECT_TRUE(sim.Jobs(printer).empty()) << printer;
    ASSERT_TRUE(sim.WaitForJobs(2, "good", std::chrono::seconds(10)));
    std::vector<std::vector<uint8_t>> payloads;
    for (const SimJob& job : sim.Jobs("good")) payloads.push_back(job.Payload());
    // Both lists are sorted so the comparison ignores the order in which the two files arrived.
    std::sort(payloads.begin(), payloads.end());
    std::vector<std::vector<uint8_t>> expected = {Bytes(samples + "sample.pcl"),
                                                  Bytes(samples + "sample.jpg")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(payloads, expected);
}

TEST(ConsoleRunEnds, ARunWithAPrinterLeftOutSaysSoInItsExitStatus) {
    Watchdog watchdog(std::chrono::seconds(60));
    PrinterSim sim({{"good", "127.0.0.64", {{"description", "MX100"}}}});
    ASSERT_TRUE(sim.Ready()) << sim.Error();
    Installed program;
    program.Settings("[PDV]\nPrinterNum=number:2\nCopies=number:1\nShowDialog=text:FALSE\n" +
                     NetworkPrinter(0, "127.0.0.64") + NetworkPrinter(1, "0.0.0.0"));
    const std::string samples = std::string(PDV_SOURCE_DIR) + "/samples/";
    const auto [status, output] = program.Run({samples + "sample.pcl"});
    EXPECT_EQ(ResultRows(output), std::vector<std::string>{"127.0.0.64 sample.pcl Sent"}) << output;
    EXPECT_EQ(status, 1) << program.Errors();
    EXPECT_TRUE(Holds(program.Errors(), "Acme MX100 (Printer01): \"0.0.0.0\"\n"))
        << program.Errors();
    EXPECT_TRUE(Holds(output, "printer 1: Acme MX100 at 127.0.0.64, network, 1 copy, output\n"))
        << output;
}

}  // namespace
}  // namespace pdv::test

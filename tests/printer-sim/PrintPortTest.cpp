// The raw print port of the running simulator: what it records and how it misbehaves.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "Sha256.h"
#include "TestTools.h"
#include "support/PrinterSim.h"

namespace pdv::sim {
namespace {

using pdv::test::PrinterSim;
using testing::PseudoRandomBytes;
using testing::RunTool;

// Each test has an address of its own, since CTest runs tests side by side.
constexpr int kPrintPort = 19100;
// The PJL universal exit sequence. It frames the jobs sent here, so the record's closing-exit flag
// can be checked.
const std::string kUel = "\x1B%-12345X";

// These ports match the SNMP tests, and each test still picks its own loopback address.
PrinterSim::Options Ports() {
    PrinterSim::Options options;
    options.snmpPort = 1161;
    options.printPort = kPrintPort;
    return options;
}

std::string Text(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}
std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// A sender on a non-blocking socket, so a printer that stops reading shows as a writer that
// makes no progress instead of a hung test.
class Sender {
  public:
    // With the socket non-blocking, connect returns at once with EINPROGRESS instead of waiting
    // for the handshake.
    explicit Sender(std::string address)
        : address_(std::move(address)),
          fd_(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {}
    ~Sender() {
        if (fd_ >= 0) close(fd_);
    }

    // 0 when connected, else the errno of the attempt.
    int Connect() {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(kPrintPort);
        inet_pton(AF_INET, address_.c_str(), &to.sin_addr);
        // A refusal on loopback may be reported right here as ECONNREFUSED rather than through the
        // wait below.
        if (connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) return 0;
        if (errno != EINPROGRESS) return errno;
        pollfd p{fd_, POLLOUT, 0};
        if (poll(&p, 1, 5000) != 1) return ETIMEDOUT;
        int error = 0;
        socklen_t length = sizeof error;
        // SO_ERROR holds the result of the pending connect: 0 when it succeeded, or for example
        // ECONNREFUSED when refused.
        getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length);
        return error;
    }

    // This must be called before Connect. Keeping the sender's own buffer small means less data
    // hides in the kernel when the printer stops reading.
    void SmallSendBuffer() {
        const int size = 4096;
        setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    }

    // Writes from offset on until everything is sent, an error comes (errno kept in error), or
    // nothing more is taken for quietMs. Returns the new offset.
    std::size_t Write(const std::vector<uint8_t>& data, std::size_t offset, int quietMs = 5000) {
        while (offset < data.size()) {
            // MSG_NOSIGNAL turns a write to a reset connection into an EPIPE error instead of a
            // SIGPIPE that would end the test process.
            const ssize_t n = send(fd_, data.data() + offset, data.size() - offset, MSG_NOSIGNAL);
            if (n > 0) {
                offset += static_cast<std::size_t>(n);
                continue;
            }
            if (errno != EAGAIN) {
                error = errno;
                break;
            }
            pollfd p{fd_, POLLOUT, 0};
            // A poll timeout means the printer took nothing for quietMs. The loop stops with the
            // offset reached, so a later call can continue from there.
            if (poll(&p, 1, quietMs) != 1) break;
        }
        return offset;
    }

    bool WaitReadable() {
        pollfd p{fd_, POLLIN, 0};
        return poll(&p, 1, 5000) == 1;
    }

    // Reads until the printer closes (or the wait ends), as a sender that drains does.
    std::string Drain() {
        std::string got;
        char buffer[4096];
        for (;;) {
            const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n > 0) {
                got.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            if (n == 0 || errno != EAGAIN || !WaitReadable()) return got;
        }
    }

    // Only the sending half is closed, so the printer sees the end of the job while its reply can
    // still be read.
    void ShutdownWrite() { shutdown(fd_, SHUT_WR); }
    // Setting fd_ to -1 keeps the destructor from closing the descriptor a second time.
    void Close() {
        close(fd_);
        fd_ = -1;
    }

    // This is set by Write when send fails with anything but EAGAIN. It stays 0 when Write merely
    // ran out of time.
    int error = 0;

  private:
    std::string address_;
    int fd_;
};

class PrintPort : public ::testing::Test {
  protected:
    testing::Watchdog watchdog_{std::chrono::seconds(90)};
};

std::string ShaOfFileSlice(const std::vector<uint8_t>& data, std::size_t offset,
                           std::size_t length) {
    // An independent witness: the system's own sha256sum over the bytes.
    const std::string path = testing::WriteTemporaryFile(
        "pdv-slice", std::string(data.begin() + static_cast<std::ptrdiff_t>(offset),
                                 data.begin() + static_cast<std::ptrdiff_t>(offset + length)));
    // The first 64 characters of sha256sum's output are the hex digest, which is compared with the
    // recorded sha256 text.
    const auto result = RunTool({"sha256sum", path});
    std::remove(path.c_str());
    return result.output.substr(0, 64);
}

TEST_F(PrintPort, JobsSentWithNetcatAndSocatAreRecordedExactly) {
    const std::string address = "127.0.77.30";
    PrinterSim sim({{"p1", address, {}}}, Ports());
    ASSERT_TRUE(sim.Ready()) << sim.Error();
    const std::string header = kUel + "@PJL COMMENT TREATASCHARACTER\n@PJL JOB OWNER=\"ann\"\n" +
                               "@PJL SET COPIES=1\n@PJL ENTER LANGUAGE=KRM\n";
    // There are 150000 pseudo-random bytes from seed 7, so a copy cannot be mistaken for a shorter
    // repeat. Three copies give passes at header+0, header+150000 and header+300000.
    const std::vector<uint8_t> block = PseudoRandomBytes(150000, 7);
    struct Case {
        const char* title;
        std::vector<std::string> command;
        std::size_t copies;
    };
    const std::string target = std::string(address) + ":" + std::to_string(kPrintPort);
    const std::vector<Case> cases{
        {"one copy with nc", {"nc", "-N", address, std::to_string(kPrintPort)}, 1},
        {"three collated copies with socat", {"socat", "-u", "STDIN", "TCP:" + target}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        std::string job = header;
        for (std::size_t i = 0; i < c.copies; ++i) job += Text(block);
        job += kUel;
        const std::string file = testing::WriteTemporaryFile("pdv-job", job);
        // Counting the jobs before sending lets WaitForJobs wait for exactly one more, which is
        // then the last number listed.
        const std::size_t before = sim.JobNumbers().size();
        const auto sent = RunTool(c.command, file);
        std::remove(file.c_str());
        ASSERT_EQ(sent.status, 0) << sent.errors;
        ASSERT_TRUE(sim.WaitForJobs(before + 1));
        const auto recorded = sim.Job(sim.JobNumbers().back());
        ASSERT_TRUE(recorded);
        EXPECT_EQ(recorded->printer, "p1");
        EXPECT_EQ(recorded->address, address);
        EXPECT_EQ(Text(recorded->data), job);
        EXPECT_TRUE(recorded->uelAtStart);
        EXPECT_EQ(recorded->pjl, (std::vector<std::string>{
                                     "@PJL COMMENT TREATASCHARACTER", "@PJL JOB OWNER=\"ann\"",
                                     "@PJL SET COPIES=1", "@PJL ENTER LANGUAGE=KRM"}));
        EXPECT_EQ(recorded->language, "KRM");
        EXPECT_EQ(recorded->payload.offset, header.size());
        EXPECT_EQ(recorded->payload.length, block.size() * c.copies);
        EXPECT_EQ(recorded->payload.sha256,
                  ShaOfFileSlice(recorded->data, header.size(), block.size() * c.copies));
        EXPECT_EQ(recorded->copies, c.copies);
        ASSERT_EQ(recorded->passes.size(), c.copies);
        const std::string blockSha = ShaOfFileSlice(block, 0, block.size());
        for (std::size_t i = 0; i < c.copies; ++i) {
            EXPECT_EQ(recorded->passes[i].offset, header.size() + i * block.size());
            EXPECT_EQ(recorded->passes[i].sha256, blockSha);
            EXPECT_EQ(recorded->Pass(i), block);
        }
        EXPECT_TRUE(recorded->closingUel);
        EXPECT_EQ(recorded->end, "closed");
    }
}

TEST_F(PrintPort, PrinterThatDoesNotReadBlocksTheSenderUntilItReadsAgain) {
    const std::string address = "127.0.77.31";
    PrinterSim sim({{"p1", address, {{"print", "no-read"}, {"receive-buffer", "4096"}}}}, Ports());
    ASSERT_TRUE(sim.Ready()) << sim.Error();
    // 8 MiB is far more than both kernel buffers hold. With the printer not reading, the sender
    // must stall well below a quarter of it.
    const std::vector<uint8_t> data = PseudoRandomBytes(8 << 20, 3);
    Sender sender(address);
    sender.SmallSendBuffer();
    ASSERT_EQ(sender.Connect(), 0);
    std::size_t offset = sender.Write(data, 0, 1000);
    EXPECT_LT(offset, data.size() / 4) << "the kernel buffers filled and the sender had to wait";
    EXPECT_EQ(sender.error, 0);
    ASSERT_TRUE(sim.WaitForOpenConnections("p1", 1));
    // The open connection is seen but nothing is counted as received while the printer is in
    // no-read mode.
    EXPECT_EQ(sim.Stats("p1").at("received"), 0u);

    // Switching to accept lets the printer read again. The same sender then continues from its
    // offset until every byte is taken.
    ASSERT_TRUE(sim.Set("p1", "print", "accept"));
    offset = sender.Write(data, offset);
    ASSERT_EQ(offset, data.size());
    sender.Close();
    ASSERT_TRUE(sim.WaitForJobs(1));
    const auto job = sim.Job(1);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->data, data);
    EXPECT_EQ(job->end, "closed");
}

// Released, a connection takes in everything that waits, also when more waits than the printer
// reads in one turn (default buffers hold megabytes; a 4 KB receive buffer hardly any).
TEST_F(PrintPort, StallAfterHoldsTheRestUntilReleased) {
    // One case has a 4 KB receive buffer and one keeps the default buffers, so release is tested
    // with little and with a lot already waiting.
    const struct {
        const char* Address;
        std::vector<std::pair<std::string, std::string>> Settings;
    } cases[] = {
        {"127.0.77.32", {{"stall-after", "1000"}, {"receive-buffer", "4096"}}},
        {"127.0.77.40", {{"stall-after", "1000"}}},
    };
    const std::vector<uint8_t> data = PseudoRandomBytes(8 << 20, 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Address);
        PrinterSim sim({{"p1", c.Address, c.Settings}}, Ports());
        ASSERT_TRUE(sim.Ready()) << sim.Error();
        Sender sender(c.Address);
        ASSERT_EQ(sender.Connect(), 0);
        std::size_t offset = sender.Write(data, 0, 1000);
        EXPECT_LT(offset, data.size());
        // Exactly 1000 bytes are counted at the stall, however much more sits in the buffers.
        EXPECT_EQ(sim.Stats("p1").at("received"), 1000u);

        // The value -1 lifts the stall.
        ASSERT_TRUE(sim.Set("p1", "stall-after", "-1"));
        ASSERT_EQ(sender.Write(data, offset), data.size());
        sender.Close();
        ASSERT_TRUE(sim.WaitForJobs(1));
        EXPECT_EQ(sim.Job(1)->data.size(), data.size());
        // This compares with == rather than EXPECT_EQ, so a mismatch reports a plain failure
        // instead of printing 8 MiB of bytes.
        EXPECT_TRUE(sim.Job(1)->data == data);
    }
}

TEST_F(PrintPort, ResetAfterCutsTheConnectionAtThatByte) {
    const std::string address = "127.0.77.33";
    // The printer resets the connection once it has taken 5000 bytes.
    PrinterSim sim({{"p1", address, {{"reset-after", "5000"}}}}, Ports());
    ASSERT_TRUE(sim.Ready()) << sim.Error();
    const std::vector<uint8_t> data = PseudoRandomBytes(4 << 20, 5);
    Sender sender(address);
    ASSERT_EQ(sender.Connect(), 0);
    const std::size_t offset = sender.Write(data, 0);
    EXPECT_LT(offset, data.size());
    // Depending on when the reset reaches the sender, send fails with ECONNRESET or EPIPE. Either
    // way Write stops short of the 4 MiB.
    EXPECT_TRUE(sender.error == ECONNRESET || sender.error == EPIPE) << std::strerror(sender.error);
    ASSERT_TRUE(sim.WaitForJobs(1));
    const auto job = sim.Job(1);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->end, "printer-reset");
    // Exactly the first 5000 bytes are kept, and the job ends as printer-reset.
    EXPECT_EQ(job->data, std::vector<uint8_t>(data.begin(), data.begin() + 5000));
}

TEST_F(PrintPort, RefusedConnectionsComeBackWhenAcceptedAgain) {
    const std::string address = "127.0.77.34";
    PrinterSim sim({{"p1", address, {{"print", "refuse"}}}}, Ports());
    ASSERT_TRUE(sim.Ready()) << sim.Error();
    // Each check uses a fresh Sender, since a refused socket cannot connect again.
    EXPECT_EQ(Sender(address).Connect(), ECONNREFUSED);
    ASSERT_TRUE(sim.Set("p1", "print", "accept"));
    EXPECT_EQ(Sender(address).Connect(), 0);
    ASSERT_TRUE(sim.Set("p1", "print", "refuse"));
    EXPECT_EQ(Sender(address).Connect(), ECONNREFUSED);
}

TEST_F(PrintPort, SenderMustDrainTheReplyOrItsCloseResetsTheJob) {
    const std::string address = "127.0.77.35";
    const std::string reply = "@PJL USTATUS DEVICE\r\nCODE=10001\r\n\f";
    // The reply setting is given in escaped text, and the expected reply is its unescaped 34
    // bytes.
    PrinterSim sim({{"p1", address, {{"reply", "@PJL USTATUS DEVICE\\r\\nCODE=10001\\r\\n\\x0c"}}}},
                   Ports());
    ASSERT_TRUE(sim.Ready()) << sim.Error();
    const std::vector<uint8_t> job = Bytes(kUel + "@PJL ENTER LANGUAGE=PDF\n%PDF-1.4\n" + kUel);

    // Closing with the reply unread makes the kernel reset the connection.
    Sender careless(address);
    ASSERT_EQ(careless.Connect(), 0);
    // Waiting until the socket is readable means the reply has already arrived, unread, before the
    // job is sent and the socket closed.
    ASSERT_TRUE(careless.WaitReadable());
    ASSERT_EQ(careless.Write(job, 0), job.size());
    careless.Close();
    ASSERT_TRUE(sim.WaitForJobs(1));
    EXPECT_EQ(sim.Job(1)->end, "reset");

    Sender careful(address);
    ASSERT_EQ(careful.Connect(), 0);
    ASSERT_EQ(careful.Write(job, 0), job.size());
    // The careful sender closes its sending half, reads the reply until the printer closes, then
    // closes too. That job ends "closed" and records the 34 reply bytes.
    careful.ShutdownWrite();
    EXPECT_EQ(careful.Drain(), reply);
    careful.Close();
    ASSERT_TRUE(sim.WaitForJobs(2));
    const auto recorded = sim.Job(2);
    EXPECT_EQ(recorded->end, "closed");
    EXPECT_EQ(recorded->replyBytes, reply.size());
    EXPECT_EQ(recorded->data, job);
}

TEST_F(PrintPort, SlowReaderStillTakesEveryByte) {
    const std::string address = "127.0.77.36";
    // Even with reading held to this rate, all 200000 bytes must arrive before the close is
    // recorded.
    PrinterSim sim({{"p1", address, {{"read-rate", "400000"}}}}, Ports());
    ASSERT_TRUE(sim.Ready()) << sim.Error();
    const std::vector<uint8_t> data = PseudoRandomBytes(200000, 6);
    Sender sender(address);
    ASSERT_EQ(sender.Connect(), 0);
    ASSERT_EQ(sender.Write(data, 0), data.size());
    sender.Close();
    ASSERT_TRUE(sim.WaitForJobs(1));
    EXPECT_EQ(sim.Job(1)->data, data);
}

TEST_F(PrintPort, DiscardingPrinterTakesEveryByteAndKeepsOnlyTheirCount) {
    const std::string address = "127.0.77.45";
    PrinterSim sim({{"p1", address, {{"print", "discard"}}}}, Ports());
    ASSERT_TRUE(sim.Ready()) << sim.Error();
    const std::vector<uint8_t> data = PseudoRandomBytes(3 << 20, 8);
    Sender sender(address);
    ASSERT_EQ(sender.Connect(), 0);
    ASSERT_EQ(sender.Write(data, 0), data.size());
    // This waits up to 500 × 10 ms for the count to reach the 3 MiB sent.
    for (int i = 0; i < 500 && sim.Stats("p1")["received"] < data.size(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(sim.Stats("p1")["received"], data.size());
    sender.Close();
    ASSERT_TRUE(sim.WaitForJobs(1));
    // 3 MiB is 3145728 bytes. The trailing comma keeps a longer number that starts with the same
    // digits from matching.
    EXPECT_NE(sim.Command("JOB 1").find("\"bytes\":3145728,"), std::string::npos)
        << sim.Command("JOB 1");
    const auto job = sim.Job(1);
    ASSERT_TRUE(job);
    // The discarding printer records the byte count but keeps no data.
    EXPECT_TRUE(job->data.empty());
    EXPECT_EQ(job->end, "closed");
}

TEST_F(PrintPort, StopWritesTheJobsStillOpen) {
    const std::string address = "127.0.77.37";
    PrinterSim sim({{"p1", address, {}}}, Ports());
    ASSERT_TRUE(sim.Ready()) << sim.Error();
    const std::vector<uint8_t> part = Bytes(kUel + "@PJL ENTER LANGUAGE=PDF\n%PDF-1.4 half");
    Sender sender(address);
    ASSERT_EQ(sender.Connect(), 0);
    ASSERT_EQ(sender.Write(part, 0), part.size());
    // Only once the printer holds every byte is the stop a fair test of what it writes.
    for (int i = 0; i < 500 && sim.Stats("p1")["received"] < part.size(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Stop is called with the connection still open. The job it writes ends "stopped" and holds
    // exactly the bytes sent, with no closing exit because none was sent.
    EXPECT_EQ(sim.Stop(), 0);
    const auto numbers = sim.JobNumbers();
    ASSERT_EQ(numbers.size(), 1u);
    const auto job = sim.Job(numbers[0]);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->end, "stopped");
    EXPECT_EQ(job->data, part);
    EXPECT_FALSE(job->closingUel);
}

TEST_F(PrintPort, EachPrinterKeepsItsOwnJobs) {
    const std::string address = "127.0.77.38";
    PrinterSim sim({{"left", "127.0.77.39", {}}, {"right", address, {}}}, Ports());
    ASSERT_TRUE(sim.Ready()) << sim.Error();
    // Each Sender closes at the end of its iteration, so the two connections make two separate
    // jobs on "right".
    for (int i = 0; i < 2; ++i) {
        Sender sender(address);
        ASSERT_EQ(sender.Connect(), 0);
        const auto data = Bytes("job " + std::to_string(i));
        ASSERT_EQ(sender.Write(data, 0), data.size());
    }
    ASSERT_TRUE(sim.WaitForJobs(2, "right"));
    EXPECT_TRUE(sim.JobNumbers("left").empty());
    const auto jobs = sim.Jobs("right");
    ASSERT_EQ(jobs.size(), 2u);
    // The jobs come back in the order they were sent, and "left" on its own address gets none.
    EXPECT_EQ(Text(jobs[0].data) + "," + Text(jobs[1].data), "job 0,job 1");
}

}  // namespace
}  // namespace pdv::sim

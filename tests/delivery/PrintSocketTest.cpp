#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>

#include "app/SetupRecord.h"
#include "delivery/CPrintSocket.h"
#include "delivery/EngineStub.h"
#include "support/TempDir.h"
#include "support/Watchdog.h"

namespace pdv {
namespace {

using test::EngineStub;
using Outcome = EngineStub::Outcome;

// A print port whose queue of waiting connections is full: the system drops every further
// connection request, so a sender's connection never comes up.
class FullPrintPort {
  public:
    FullPrintPort() {
        listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        filler_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.91.5", &address.sin_addr);
        socklen_t length = sizeof address;
        if (bind(listen_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(listen_, 0) != 0 ||
            getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            connect(filler_, reinterpret_cast<sockaddr*>(&address), length) != 0) {
            return;
        }
        port_ = ntohs(address.sin_port);
    }
    ~FullPrintPort() {
        close(filler_);
        close(listen_);
    }
    uint16_t Port() const { return port_; }

  private:
    int listen_ = -1;
    int filler_ = -1;
    uint16_t port_ = 0;
};

TEST(PrintSocketTest, ConnectionThatNeverComesUpEndsLikeARefusedOne) {
    test::Watchdog watchdog(std::chrono::seconds(20));
    FullPrintPort port;
    ASSERT_NE(port.Port(), 0);
    EngineStub engine;
    PrintSocketTiming timing;
    timing.connectTimeout = std::chrono::milliseconds(300);
    timing.sendPause = {};
    CPrintSocket socket(engine.Window(), 6, timing);
    ASSERT_EQ(socket.Connect(port.Port(), "127.0.91.5"), 1);

    // The engine holds its first piece until the writable message, which must come.
    test::SocketAsLink link{socket};
    EXPECT_EQ(engine.Offer(link, "@PJL header"), Outcome::kHardError);
    EXPECT_EQ(engine.FileIndexes(), std::vector<WParam>{6});
    EXPECT_EQ(socket.HardError(), 1);
    EXPECT_EQ(socket.WouldBlock(), 0);
    EXPECT_EQ(socket.LastError(), ETIMEDOUT);
    EXPECT_EQ(socket.LastErrorText(), "The printer did not answer in time.");
}

TEST(PrintSocketTest, HostThatIsNoAddressFailsAtOnce) {
    EngineStub engine;
    CPrintSocket socket(engine.Window(), 0);
    EXPECT_EQ(socket.Connect(9100, ""), 0);
    EXPECT_EQ(socket.SendAll("x", 1), 0);
    EXPECT_EQ(socket.HardError(), 1);
}

// A printer that keeps talking after the end of the job: the close reads away only a bounded
// amount and keeps its deadline, and then cuts the connection.
TEST(PrintSocketTest, CloseReadsAwayABoundedAmountFromAPrinterThatKeepsTalking) {
    test::Watchdog watchdog(std::chrono::seconds(60));
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.91.6", &address.sin_addr);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::atomic<uint64_t> talked{0};
    std::thread printer([&] {
        const int peer = accept(listener, nullptr, nullptr);
        const std::string chatter(65536, 'S');
        for (;;) {
            const ssize_t n = send(peer, chatter.data(), chatter.size(), MSG_NOSIGNAL);
            if (n <= 0) break;
            talked += static_cast<uint64_t>(n);
        }
        close(peer);
    });

    EngineStub engine;
    PrintSocketTiming timing;
    timing.sendPause = {};
    // Far longer than the test may take: only the limit on what is read away can end the close.
    timing.drainTimeout = std::chrono::seconds(300);
    {
        CPrintSocket socket(engine.Window(), 0, timing);
        ASSERT_EQ(socket.Connect(ntohs(address.sin_port), "127.0.91.6"), 1);
        ASSERT_TRUE(engine.WaitForWritables(1));
        ASSERT_EQ(socket.SendAll("job", 3), 1);
        socket.Finish();
    }
    printer.join();
    close(listener);
    // What was read away, plus what the buffers of both ends held when the close cut it.
    EXPECT_LT(talked.load(), 64u << 20);
}

TEST(LinkTimingTest, EveryPauseComesFromTheSetupFileWithItsDefault) {
    struct Case {
        const char* lines;
        long long send, disconnect, reconnect;
    } cases[] = {
        {"", 10, 100, 300},
        {"SendPause=\nDisconnectPause=\nReconnectPause=\n", 10, 100, 300},
        {"SendPause=0\nDisconnectPause=0\nReconnectPause=0\n", 0, 0, 0},
        {"SendPause=25\n", 25, 100, 300},
        {"sendpause = 3 \ndisconnectpause = 7 \nReconnectPause=45\n", 3, 7, 45},
    };
    test::TempDir folder;
    for (const Case& c : cases) {
        folder.Write("PDV.ini", std::string("[Main]\nMutexName=x\n") + c.lines +
                                    "[Other]\nSendPause=1\nDisconnectPause=1\n");
        const SetupRecord setup = ReadSetupRecord(folder.path());
        EXPECT_EQ(setup.SendPause.count(), c.send) << c.lines;
        EXPECT_EQ(setup.DisconnectPause.count(), c.disconnect) << c.lines;
        EXPECT_EQ(setup.ReconnectPause.count(), c.reconnect) << c.lines;
    }
}

}  // namespace
}  // namespace pdv

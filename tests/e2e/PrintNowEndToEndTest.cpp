// `PDV --print-now` as a user runs it while the program waits in its main window: the program of
// the same installation is told, once; without one, or for another installation, nothing is. The
// real program's main window then ends and prints with the saved settings; another user's
// command is refused.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/SetupRecord.h"
#include "e2e/InstalledProgram.h"
#include "platform/looper/Looper.h"
#include "platform/looper/WindowRegistry.h"
#include "platform/net/CommandSocket.h"
#include "program/PrintNow.h"
#include "support/InChild.h"
#include "support/PrinterSim.h"
#include "support/Watchdog.h"

namespace pdv::test {
namespace {

constexpr MessageId kMainWindowMessage = WM_USER + 500;

// Stands for the first program's main window: it keeps what its message carried.
class WaitingWindow : public Receiver {
  public:
    void HandleMessage(Message& message) override {
        if (message.msg == kMainWindowMessage) got.push_back({message.wparam, message.lparam});
    }
    Hwnd hwnd() const { return handle_.get(); }
    std::vector<std::pair<WParam, LParam>> got;

  private:
    WindowHandle handle_{*this};
};

class PrintNowEndToEnd : public ::testing::Test {
  protected:
    // The first program listens where the installation's programs look for it.
    void SetUp() override {
        setenv("XDG_RUNTIME_DIR", (installed.dir / "run").c_str(), 1);
        path = PrintNowSocketPath(ReadSetupRecord(installed.dir.path()));
        unsetenv("XDG_RUNTIME_DIR");
        ASSERT_FALSE(path.empty());
    }
    bool Listen() { return first.Start(path, window.hwnd(), kMainWindowMessage); }

    Watchdog watchdog{std::chrono::seconds(60)};
    Installed installed;
    std::string path;
    Looper loop;
    WaitingWindow window;
    CommandSocket first;
};

TEST_F(PrintNowEndToEnd, TheSecondProgramsPrintNowReachesTheFirst) {
    ASSERT_TRUE(Listen());
    const auto [status, output] = installed.Run({"--print-now"});
    EXPECT_EQ(status, 0) << installed.Errors();
    EXPECT_EQ(output, "");
    EXPECT_EQ(installed.Errors(), "");
    loop.RunUntil([&] { return !window.got.empty(); });
    const std::vector<std::pair<WParam, LParam>> once{{1, 2}};
    EXPECT_EQ(window.got, once);
}

TEST_F(PrintNowEndToEnd, WithoutARunningProgramItSaysSo) {
    const auto [status, output] = installed.Run({"--print-now"});
    EXPECT_EQ(status, 1);
    EXPECT_EQ(output, "");
    EXPECT_NE(installed.Errors().find("no running program"), std::string::npos)
        << installed.Errors();
}

TEST_F(PrintNowEndToEnd, AnotherInstallationsProgramIsNotTold) {
    ASSERT_TRUE(Listen());
    const std::string own(ReadSetupRecord(installed.dir.path()).MutexName.view());
    installed.SetupValue("MutexName", "AnotherInstallation");
    EXPECT_EQ(installed.Run({"--print-now"}).first, 1);
    installed.SetupValue("MutexName", own);
    EXPECT_EQ(installed.Run({"--print-now"}).first, 0) << installed.Errors();
    // Only the command of its own installation reached the window.
    loop.RunUntil([&] { return !window.got.empty(); });
    EXPECT_EQ(window.got.size(), 1u);
}

// Connects to the program's socket as user nobody and sends the command: 0 when the program
// answered that it took it, 1 when it closed unanswered, 2 when no connection was made.
int PrintNowAsAnotherUser(const std::string& path) {
    constexpr uid_t kNobody = 65534;
    return InChild([&] {
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0) return 3;
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return 2;
        send(fd, "print-now\n", 10, MSG_NOSIGNAL);
        char reply[8] = {};
        const ssize_t got = recv(fd, reply, sizeof reply - 1, 0);
        return got == 3 && std::string(reply) == "ok\n" ? 0 : 1;
    });
}

// The real program waits in its main window with a copy count changed there and not saved:
// another user's command is refused and changes nothing, the user's own ends the window, and
// the file goes out with the saved count.
TEST_F(PrintNowEndToEnd, TheMainWindowEndsAndPrintsWhatWasSaved) {
    PrinterSim sim({{"lx", "127.0.94.1", {{"description", "LX500"}, {"disks", "3"}}}});
    ASSERT_TRUE(sim.Ready()) << sim.Error();
    installed.Settings(
        "[PDV]\nPrinterNum=number:1\nCopies=number:2\nCopyMode=text:TRUE\n"
        "ShowDialog=text:TRUE\n[PDV\\Printer00]\nModel Name=text:Acme LX500\nKindPort=number:0\n"
        "IP address=text:127.0.94.1\nOutPut=text:TRUE\nPrnCopies=number:2\n");
    // The window's count goes to 3; the script then waits for the window to be ended.
    installed.Script(
        "wait IDD_PRINDOVA_DIALOG\n"
        "spin 1042 +1\n"
        "dump\n"
        "gone 40000\n"
        "wait IDD_DLG_RESULT 30000\n"
        "enabled Close 30000\n"
        "press Close\n"
        "gone\n");
    const std::string pdf = std::string(PDV_SOURCE_DIR) + "/samples/sample.pdf";
    const pid_t first = installed.Start({pdf}, "headless", "-first");
    ASSERT_GT(first, 0);
    // The window has its count of 3 once the script has dumped it; a program that ends first
    // never opened it.
    const auto ended = [first] {
        siginfo_t info{};
        return waitid(P_PID, first, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
    };
    while (installed.Output("-first").find("window ") == std::string::npos) {
        ASSERT_FALSE(ended()) << installed.Errors("-first");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_NE(installed.Output("-first").find("\"3\""), std::string::npos)
        << installed.Output("-first");

    if (geteuid() == 0) {
        // Should the folder and the socket ever let another user in, the program still asks
        // the kernel who connected.
        namespace fs = std::filesystem;
        for (const fs::path folder : {installed.dir.path(), installed.dir / "run"})
            fs::permissions(folder, fs::perms::others_exec, fs::perm_options::add);
        ASSERT_EQ(chmod(path.c_str(), 0666), 0);
        EXPECT_EQ(PrintNowAsAnotherUser(path), 1);
        EXPECT_TRUE(sim.Jobs("lx").empty());
    }

    const auto [status, output] = installed.Run({"--print-now"});
    EXPECT_EQ(status, 0) << installed.Errors();
    const RunEnd end = installed.Wait(first, "-first");
    EXPECT_EQ(end.status, 0) << end.output << installed.Errors("-first");
    if (geteuid() == 0) {
        EXPECT_NE(installed.Errors("-first").find(
                      "PDV: command socket: refused a connection of user 65534"),
                  std::string::npos)
            << installed.Errors("-first");
    }
    ASSERT_TRUE(sim.WaitForJobs(1, "lx", std::chrono::seconds(20)));
    const auto jobs = sim.Jobs("lx");
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].Payload(), Bytes(pdf));
    const auto& lines = jobs[0].pjl;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "@PJL SET COPIES=2"), lines.end());
    // The window's count was neither used nor saved.
    EXPECT_EQ(installed.SavedSettings().find("Copies=number:3"), std::string::npos);
}

}  // namespace
}  // namespace pdv::test

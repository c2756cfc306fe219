// `PDV --print-now` as a user runs it while the program waits in its main window: the program of
// the same installation is told, once; without one, or for another installation, nothing is.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/SetupRecord.h"
#include "e2e/InstalledProgram.h"
#include "platform/looper/Looper.h"
#include "platform/looper/WindowRegistry.h"
#include "platform/net/CommandSocket.h"
#include "program/PrintNow.h"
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

}  // namespace
}  // namespace pdv::test

// The command channel: only this user's print-now line tells the window, once; nothing else is
// acted on, nothing holds the listener up, and the socket file is made and replaced safely.

#include "platform/net/CommandSocket.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/looper/Looper.h"
#include "platform/looper/WindowRegistry.h"
#include "support/InChild.h"
#include "support/TempDir.h"
#include "support/Watchdog.h"

namespace pdv {
namespace {

using namespace std::chrono_literals;
using test::InChild;
using test::TempDir;
using test::Watchdog;

constexpr MessageId kCommandMessage = WM_USER + 77;
constexpr uid_t kNobody = 65534;

// The lines the listener logs, gathered from its thread.
class LogLines {
  public:
    std::function<void(std::string_view)> Sink() {
        return [this](std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
            changed_.notify_all();
        };
    }
    // Whether `times` lines holding `part` are logged after the first `after` lines, waiting a
    // while: the listener logs on its own thread. A line that never comes fails the test instead
    // of hanging it.
    bool Logged(const std::string& part, std::size_t after = 0, int times = 1) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] {
            int found = 0;
            for (std::size_t i = after; i < lines_.size(); ++i)
                found += lines_[i].find(part) != std::string::npos;
            return found >= times;
        });
    }
    std::size_t Count() {
        std::lock_guard lock(mutex_);
        return lines_.size();
    }
    std::string All() {
        std::lock_guard lock(mutex_);
        std::string all;
        for (const std::string& line : lines_) all += line + "\n";
        return all;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
};

// A window of the test's thread that counts the command messages it gets.
class TestWindow : public Receiver {
  public:
    void HandleMessage(Message& message) override {
        if (message.msg != kCommandMessage) return;
        got.push_back({message.wparam, message.lparam});
    }
    Hwnd hwnd() const { return handle_.get(); }
    std::vector<std::pair<WParam, LParam>> got;

  private:
    WindowHandle handle_{*this};
};

sockaddr_un AddressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return address;
}

int ConnectTo(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = AddressOf(path);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Everything the listener sends back until it closes the connection.
std::string ReadToEnd(int fd) {
    std::string reply;
    char buffer[64];
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;)
        reply.append(buffer, static_cast<std::size_t>(n));
    return reply;
}

// Sends raw bytes as a client of its own, ends its side and returns the reply.
std::string Exchange(const std::string& path, const std::string& bytes) {
    const int fd = ConnectTo(path);
    if (fd < 0) return "(no connection)";
    // The listener may close before it has read everything; what it did not read is no matter.
    send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    shutdown(fd, SHUT_WR);
    std::string reply = ReadToEnd(fd);
    close(fd);
    return reply;
}

class CommandSocketTest : public ::testing::Test {
  protected:
    bool StartListening(std::chrono::milliseconds lineTime = 10s) {
        CommandSocket::Options options;
        options.lineTime = lineTime;
        options.log = log.Sink();
        return listener.Start(path, window.hwnd(), kCommandMessage, options);
    }
    // Runs the test thread's loop until the window has `count` command messages.
    void DeliverUntil(std::size_t count) {
        loop.RunUntil([&] { return window.got.size() >= count; });
    }
    // A print-now of our own goes through; since messages keep their order, any message an
    // earlier connection had caused would have reached the window before it.
    void ExpectOnlyOneCommandAfter() {
        ASSERT_EQ(CommandSocket::SendPrintNow(path), CommandSocket::SendResult::Taken);
        DeliverUntil(1);
        const std::vector<std::pair<WParam, LParam>> once{
            {CommandSocket::kPrintNowWParam, CommandSocket::kPrintNowLParam}};
        EXPECT_EQ(window.got, once);
    }

    Watchdog watchdog{30s};
    TempDir dir;  // private to the user: made with mode 0700
    std::string path = dir / "pdv.sock";
    Looper loop;
    TestWindow window;
    LogLines log;
    CommandSocket listener;
};

TEST_F(CommandSocketTest, ThisUsersPrintNowTellsTheWindowOnce) {
    ASSERT_TRUE(StartListening());
    struct stat st {};
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_uid, geteuid());

    EXPECT_EQ(CommandSocket::SendPrintNow(path), CommandSocket::SendResult::Taken);
    DeliverUntil(1);
    ASSERT_EQ(window.got.size(), 1u);
    EXPECT_EQ(window.got[0].first, WParam{1});
    EXPECT_EQ(window.got[0].second, LParam{2});
    // A line ended the way other tools end it is the same command.
    EXPECT_EQ(Exchange(path, "print-now\r\n"), "ok\n");
    DeliverUntil(2);
    EXPECT_EQ(window.got.size(), 2u);

    listener.Stop();
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path)));
    EXPECT_EQ(CommandSocket::SendPrintNow(path), CommandSocket::SendResult::NoProgram);
}

TEST_F(CommandSocketTest, AnyOtherLineIsIgnoredAndLogged) {
    ASSERT_TRUE(StartListening());
    struct Case {
        const char* title;
        std::string bytes;
        std::string logged;
    };
    const Case cases[] = {
        {"another command", "print\n", "unknown command \"print\""},
        {"other case", "PRINT-NOW\n", "unknown command \"PRINT-NOW\""},
        {"more after it", "print-now please\n", "unknown command \"print-now please\""},
        {"a blank before it", " print-now\n", "unknown command \" print-now\""},
        {"an empty line", "\n", "unknown command \"\""},
        {"a zero byte in it", std::string("print-now\0\n", 11), "print-now\\x00"},
        {"control bytes are not written out", "\x1b[2Jprint-now\n", "\\x1B[2Jprint-now"},
        {"a line of the longest length", std::string(64, 'a') + "\n",
         "unknown command \"" + std::string(64, 'a') + "\""},
        {"one byte longer", std::string(65, 'b') + "\n", "longer than 64 bytes"},
        {"long and never ended", std::string(100000, 'c'), "longer than 64 bytes"},
        {"no line feed before the end", "print-now", "unfinished line \"print-now\""},
        {"nothing at all", "", "ended without a line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const std::size_t before = log.Count();
        EXPECT_EQ(Exchange(path, c.bytes), "");
        EXPECT_TRUE(log.Logged(c.logged, before)) << log.All();
    }
    EXPECT_TRUE(window.got.empty());
    ExpectOnlyOneCommandAfter();
}

TEST_F(CommandSocketTest, SilentAndEndlessClientsHoldNothingUp) {
    ASSERT_TRUE(StartListening(300ms));
    // One says nothing, one stops half way, one keeps sending without a line feed.
    const int silent = ConnectTo(path);
    const int halfway = ConnectTo(path);
    const int endless = ConnectTo(path);
    ASSERT_GE(silent, 0);
    ASSERT_GE(halfway, 0);
    ASSERT_GE(endless, 0);
    send(halfway, "print-", 6, MSG_NOSIGNAL);
    const std::string flood(4096, 'x');
    for (int i = 0; i < 64; ++i)
        if (send(endless, flood.data(), flood.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0) break;

    // While they are still connected, a good command goes through at once.
    ExpectOnlyOneCommandAfter();

    // And the listener lets go of each of them: they find their connection closed, unanswered.
    EXPECT_EQ(ReadToEnd(silent), "");
    EXPECT_EQ(ReadToEnd(halfway), "");
    EXPECT_EQ(ReadToEnd(endless), "");
    EXPECT_TRUE(log.Logged("sent no line within 300 ms")) << log.All();
    EXPECT_TRUE(log.Logged("longer than 64 bytes")) << log.All();
    for (const int fd : {silent, halfway, endless}) close(fd);
    EXPECT_EQ(window.got.size(), 1u);
}

TEST_F(CommandSocketTest, ManyWaitingConnectionsAreRefusedNotStacked) {
    ASSERT_TRUE(StartListening());
    std::vector<int> waiting;
    for (int i = 0; i < 8; ++i) waiting.push_back(ConnectTo(path));
    // The ninth finds its connection closed while the eight still wait.
    const int ninth = ConnectTo(path);
    ASSERT_GE(ninth, 0);
    EXPECT_EQ(ReadToEnd(ninth), "");
    EXPECT_TRUE(log.Logged("are waiting for their line")) << log.All();
    close(ninth);
    const std::size_t before = log.Count();
    for (const int fd : waiting) close(fd);
    // Once they have gone, the next one is heard again.
    EXPECT_TRUE(log.Logged("ended without a line", before, 8)) << log.All();
    ExpectOnlyOneCommandAfter();
}

// The socket file is the user's alone, but should its modes ever let another user in, the
// kernel's word on who connected still keeps that user out.
TEST_F(CommandSocketTest, AnotherUserIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "connecting as another user needs root";
    ASSERT_TRUE(StartListening());
    std::filesystem::permissions(
        dir.path(), std::filesystem::perms::owner_all | std::filesystem::perms::others_exec);
    chmod(path.c_str(), 0666);

    enum { kTaken = 0, kRefused = 1, kUnreachable = 2 };
    const int outcome = InChild([&] {
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0) return 3;
        const int fd = ConnectTo(path);
        if (fd < 0) return static_cast<int>(kUnreachable);
        send(fd, "print-now\n", 10, MSG_NOSIGNAL);
        return ReadToEnd(fd) == "ok\n" ? static_cast<int>(kTaken) : static_cast<int>(kRefused);
    });
    EXPECT_EQ(outcome, kRefused);
    EXPECT_TRUE(log.Logged("refused a connection of user " + std::to_string(kNobody))) << log.All();
    ExpectOnlyOneCommandAfter();
}

// The client too speaks only to a program of its own user.
TEST_F(CommandSocketTest, TheClientSendsNothingToAnotherUsersListener) {
    if (geteuid() != 0) GTEST_SKIP() << "listening as another user needs root";
    const std::string theirs = dir / "theirs";
    std::filesystem::create_directory(theirs);
    ASSERT_EQ(chown(theirs.c_str(), kNobody, kNobody), 0);
    const std::string theirPath = theirs + "/pdv.sock";
    std::filesystem::permissions(
        dir.path(), std::filesystem::perms::owner_all | std::filesystem::perms::others_exec);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        // Another user's listener: it exits with the number of bytes it was sent.
        close(ready[0]);
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(100);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = AddressOf(theirPath);
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            chmod(theirPath.c_str(), 0666) != 0 || listen(fd, 1) != 0)
            _exit(101);
        if (write(ready[1], "r", 1) != 1) _exit(102);
        const int client = accept(fd, nullptr, nullptr);
        send(client, "ok\n", 3, MSG_NOSIGNAL);
        _exit(static_cast<int>(ReadToEnd(client).size()));
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the other user's listener did not start";
    close(ready[0]);
    EXPECT_EQ(CommandSocket::SendPrintNow(theirPath), CommandSocket::SendResult::NotOurs);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "bytes sent to another user's listener";
}

TEST_F(CommandSocketTest, ASocketLeftByACrashedRunIsReplaced) {
    {
        // A listener that ended without removing its file.
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = AddressOf(path);
        ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        close(fd);
    }
    ASSERT_TRUE(StartListening());
    ExpectOnlyOneCommandAfter();
}

TEST_F(CommandSocketTest, WhatElseIsInTheWayIsLeftAsItIs) {
    namespace fs = std::filesystem;
    const std::string target = dir.Write("outside/precious", "keep me");
    CommandSocket other;
    TestWindow otherWindow;
    struct Case {
        const char* title;
        std::function<void()> set;
        const char* logged;
    };
    const Case cases[] = {
        {"a link to a file", [&] { fs::create_symlink(target, path); }, "not a socket"},
        {"a link to nowhere", [&] { fs::create_symlink(dir / "none", path); }, "not a socket"},
        {"a file", [&] { dir.Write("pdv.sock", "keep me"); }, "not a socket"},
        {"a folder", [&] { fs::create_directory(path); }, "not a socket"},
        {"a program that listens",
         [&] { ASSERT_TRUE(other.Start(path, otherWindow.hwnd(), kCommandMessage, {})); },
         "listens at"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        c.set();
        const auto before = fs::symlink_status(path).type();
        const std::size_t lines = log.Count();
        EXPECT_FALSE(StartListening());
        EXPECT_TRUE(log.Logged(c.logged, lines)) << log.All();
        EXPECT_EQ(fs::symlink_status(path).type(), before);
        EXPECT_EQ(test::ReadFile(target), "keep me");
        EXPECT_EQ(fs::symlink_status(dir / "none").type(), fs::file_type::not_found);
        other.Stop();
        fs::remove_all(path);
    }
    // A folder that others may enter, or a link standing for the folder, is no place for it.
    fs::create_directory(dir / "private");
    fs::permissions(dir / "private", fs::perms::owner_all);
    fs::create_directory_symlink(dir / "private", dir / "link");
    CommandSocket elsewhere;
    CommandSocket::Options options;
    options.log = log.Sink();
    EXPECT_FALSE(elsewhere.Start(dir / "link/pdv.sock", window.hwnd(), kCommandMessage, options));
    EXPECT_TRUE(fs::is_empty(dir / "private"));
    fs::permissions(dir.path(),
                    fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
    EXPECT_FALSE(StartListening());
    EXPECT_TRUE(log.Logged("is not this user's alone", 0, 2)) << log.All();
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
}

TEST_F(CommandSocketTest, StopLeavesAFileThatIsNoLongerOurs) {
    ASSERT_TRUE(StartListening());
    // Someone removed ours and a later program put its own there.
    std::filesystem::remove(path);
    CommandSocket later;
    TestWindow laterWindow;
    ASSERT_TRUE(later.Start(path, laterWindow.hwnd(), kCommandMessage, {}));
    listener.Stop();
    EXPECT_EQ(CommandSocket::SendPrintNow(path), CommandSocket::SendResult::Taken);
}

TEST_F(CommandSocketTest, AWindowThatIsGoneDoesNotTakeIt) {
    Hwnd gone = 0;
    {
        TestWindow closed;
        gone = closed.hwnd();
    }
    CommandSocket::Options options;
    options.log = log.Sink();
    ASSERT_TRUE(listener.Start(path, gone, kCommandMessage, options));
    EXPECT_EQ(CommandSocket::SendPrintNow(path), CommandSocket::SendResult::NotTaken);
    EXPECT_TRUE(log.Logged("the window to tell is gone")) << log.All();
}

TEST(CommandSocketPath, FitsASocketAddressAndSaysWhoseItIs) {
    TempDir dir;
    setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    std::vector<std::string> paths;
    for (const std::string& name :
         std::vector<std::string>{"PdvMutex", "a/b", "../../etc/evil", std::string(255, '/'),
                                  std::string(255, 'x'), std::string(254, 'x') + "y"}) {
        const std::string path = CommandSocket::PathFor(name);
        SCOPED_TRACE(name);
        EXPECT_EQ(std::filesystem::path(path).parent_path(), dir.path());
        EXPECT_LT(path.size(), sizeof(sockaddr_un::sun_path));
        EXPECT_EQ(std::filesystem::path(path).filename().string().rfind(
                      "pdv-" + std::to_string(getuid()) + "-", 0),
                  0u);
        for (const std::string& earlier : paths) EXPECT_NE(path, earlier);
        paths.push_back(path);
    }
    // A runtime folder too deep for any socket address gives no path rather than a cut one.
    setenv("XDG_RUNTIME_DIR", ("/" + std::string(120, 'd')).c_str(), 1);
    EXPECT_EQ(CommandSocket::PathFor("PdvMutex"), "");
    unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace pdv

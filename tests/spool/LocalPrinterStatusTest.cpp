/*
 * Tests how a printer's status is read from the section a monitor publishes under /dev/shm.
 * Covered: the section name derived from the monitor name and the queue's port, how device and
 * printer states map to a status, and waking the monitor over a Unix socket in the monitor folder
 * when no section can be read. The fixture builds a fake spooler with one queue tied to a test
 * monitor and one queue without a monitor. It chooses its own monitor folder before starting the
 * monitor, so socket paths land in the test's folder. Other tests plant files and listeners of the
 * wrong kind or account and expect them refused.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>

#include "app/PrinterEntry.h"
#include "discovery/LocalPrinterStatus.h"
#include "support/Watchdog.h"
#include "platform/spool/FakeSpooler.h"
#include "platform/spool/MonitorSection.h"
#include "platform/spool/MonitorWake.h"
#include "support/MonitorFolder.h"
#include "test-monitor/TestMonitor.h"

namespace pdv {
namespace {

// Each name is "/" plus the monitor name plus the port percent-encoded. For example, ':' becomes
// %3A, '/' %2F, '?' %3F, '=' %3D, space %20 and '%' %25, while letters, digits and - . _ stay as
// they are. A monitor name that is empty, contains '/' or "..", or starts with '.' gives "". The
// length limit counts after encoding: "/XLM" plus 252 chars is 256 and passes, 253 fails, and 85
// slashes grow to 255 chars and fail.
TEST(MonitorNames, SectionNameEncodesTheDeviceUri) {
    struct Case {
        const char* monitor;
        std::string port;
        std::string expected;
    } cases[] = {
        {"XLM", "usb://Acme/RV230?serial=1", "/XLMusb%3A%2F%2FAcme%2FRV230%3Fserial%3D1"},
        {"XLM", "USB001", "/XLMUSB001"},
        {"x-1.2_3", "a b%", "/x-1.2_3a%20b%25"},
        {"", "usb://a", ""},
        {"../etc", "usb://a", ""},
        {"a/b", "usb://a", ""},
        {".hidden", "usb://a", ""},
        {"XLM", std::string(252, 'p'), "/XLM" + std::string(252, 'p')},
        {"XLM", std::string(253, 'p'), ""},
        {"XLM", std::string(85, '/'), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MonitorSectionName(c.monitor, c.port), c.expected) << c.monitor << " " << c.port;
    }
    // The monitor name has its own limit: 64 chars are kept and 65 give "".
    EXPECT_EQ(MonitorSectionName(std::string(64, 'm'), "p"), "/" + std::string(64, 'm') + "p");
    EXPECT_EQ(MonitorSectionName(std::string(65, 'm'), "p"), "");
}

TEST(MonitorNames, WakeSocketLivesInTheMonitorFolder) {
    // The folder the code uses must equal PDV_MONITOR_DIR, which UseOwnMonitorFolder sets for this
    // process.
    test::UseOwnMonitorFolder();
    const std::string folder = MonitorSocketFolder();
    ASSERT_EQ(folder, std::getenv("PDV_MONITOR_DIR"));
    EXPECT_EQ(MonitorWakePath("XLM"), folder + "/XLM.sock");
    // A monitor name that climbs out of the folder gives no path at all.
    EXPECT_EQ(MonitorWakePath("../XLM"), "");
}

// A status object whose fields the test sets, for the status rules alone.
LocalPrinterStatus Unlocated() {
    // "nowhere" matches no queue, so the object reads no section, and the status tests fill its
    // fields themselves.
    FakeSpooler spooler;
    auto connection = spooler.Connect();
    return LocalPrinterStatus("nowhere", *connection);
}

// Status code 40000 gives power save whatever the states are, while 39999 falls back to the
// states. With code 0, the printer state can change the answer for the same device state: device 3
// with printer 3 gives warning but with printer 4 gives ready, and device 1 with printer 3 gives
// ready but with printer 1 gives unknown. Device states 0, 7 and 9 give unknown.
TEST(LocalPrinterStatusCode, FollowsDeviceAndPrinterStates) {
    struct Case {
        uint16_t code;
        uint8_t device;
        uint8_t printer;
        int32_t status;
    } cases[] = {
        {40000, 2, 3, kStatusPowerSave}, {40000, 5, 0, kStatusPowerSave}, {0, 2, 1, kStatusReady},
        {0, 4, 9, kStatusReady},         {0, 5, 3, kStatusError},         {0, 3, 4, kStatusReady},
        {0, 3, 5, kStatusReady},         {0, 3, 3, kStatusWarning},       {0, 1, 3, kStatusReady},
        {0, 6, 5, kStatusReady},         {0, 1, 1, kStatusUnknown},       {0, 6, 2, kStatusUnknown},
        {0, 0, 3, kStatusUnknown},       {0, 7, 3, kStatusUnknown},       {0, 9, 4, kStatusUnknown},
        {39999, 2, 3, kStatusReady},
    };
    // One object is reused, because Status() derives its answer from the three fields each time it
    // is called.
    LocalPrinterStatus status = Unlocated();
    for (const auto& c : cases) {
        status.StatusCode = c.code;
        status.DeviceState = c.device;
        status.PrinterState = c.printer;
        EXPECT_EQ(status.Status(), c.status)
            << c.code << " D=" << int(c.device) << " P=" << int(c.printer);
    }
}

// The "rv230" queue names the fixture's monitor and the current user as its account. The "plain"
// queue has no monitor, so no section name can be built for it.
class LocalPrinterStatusTest : public testing::Test {
  protected:
    void SetUp() override {
        test::UseOwnMonitorFolder();
        spooler_.AddQueue(
            {"rv230", kPort, "Room 5", "Acme RV230", monitorName_, test::CurrentUserName()});
        spooler_.AddQueue({"plain", "usb://Acme/Other", "", "", "", ""});
        connection_ = spooler_.Connect();
        monitor_ = std::make_unique<TestMonitor>(monitorName_);
        // Checking that the monitor is serving stops the tests from running against a monitor that
        // never started.
        ASSERT_TRUE(monitor_->Serving());
    }

    static constexpr const char* kPort = "usb://Acme/RV230?serial=42";
    const std::string monitorName_ = test::UniqueMonitorName("status");
    FakeSpooler spooler_;
    std::unique_ptr<PrintQueue> connection_;
    std::unique_ptr<TestMonitor> monitor_;
    // Manufacturer, model, languages, option byte, hardware byte, status code 40000, device state
    // 3 and printer state 4, as ReadsThePublishedSection reads them back.
    const MonitorReport report_{"Acme", "RV230", "PJL,POSTSCRIPT", 0x02, 0x10, 40000, 3, 4};
};

TEST_F(LocalPrinterStatusTest, ReadsThePublishedSection) {
    // A section published before construction is read by the constructor alone. The empty Wakes()
    // afterwards shows that no wake is sent when a section is found.
    ASSERT_TRUE(monitor_->Publish(kPort, BuildSection(report_)));
    LocalPrinterStatus status("rv230", *connection_);
    EXPECT_EQ(status.MappingName, MonitorSectionName(monitorName_, kPort));
    ASSERT_EQ(status.Valid, 1);
    EXPECT_EQ(status.Manufacturer.view(), "Acme");
    EXPECT_EQ(status.Model.view(), "RV230");
    EXPECT_EQ(status.Languages, kLangPostScript);
    EXPECT_EQ(status.OptionByte, 0x02);
    EXPECT_EQ(status.HardwareByte, 0x10);
    EXPECT_EQ(status.StatusCode, 40000);
    EXPECT_EQ(status.DeviceState, 3);
    EXPECT_EQ(status.PrinterState, 4);
    EXPECT_TRUE(monitor_->Wakes().empty());
}

TEST_F(LocalPrinterStatusTest, RefreshWakesTheMonitorWithThePrinterName) {
    // A staged section appears only once the monitor is woken, so the constructor finds none.
    // Refresh then wakes it with the queue name and reads the section.
    monitor_->StageForWake("rv230", kPort, BuildSection(report_));
    LocalPrinterStatus status("rv230", *connection_);
    EXPECT_EQ(status.Valid, 0);
    EXPECT_EQ(status.Refresh(), 1);
    EXPECT_EQ(status.Model.view(), "RV230");
    EXPECT_EQ(monitor_->Wakes(), std::vector<std::string>{"rv230"});
}

TEST_F(LocalPrinterStatusTest, NotValidWhenTheMonitorCannotHelp) {
    // Woken but silent.
    monitor_->StageForWake("rv230", kPort, BuildSection(report_));
    // The monitor receives the wake but publishes nothing, so Refresh returns 0 after exactly one
    // wake.
    monitor_->StaySilent(true);
    LocalPrinterStatus silent("rv230", *connection_);
    EXPECT_EQ(silent.Refresh(), 0);
    EXPECT_EQ(monitor_->Wakes().size(), 1u);

    // A section whose device ID has no status block.
    std::vector<uint8_t> broken = BuildSection(report_);
    // Dropping the last 100 bytes removes the status block, and such a section is not valid.
    broken.resize(broken.size() - 100);
    ASSERT_TRUE(monitor_->Publish(kPort, broken));
    EXPECT_EQ(LocalPrinterStatus("rv230", *connection_).Valid, 0);

    // A queue without a monitor, and no queue at all: nothing to read, nobody to wake.
    for (const char* name : {"plain", "absent"}) {
        LocalPrinterStatus status(name, *connection_);
        EXPECT_TRUE(status.MappingName.empty()) << name;
        EXPECT_EQ(status.Refresh(), 0) << name;
    }
    // Still one wake: neither the queue without a monitor nor the missing queue sent one.
    EXPECT_EQ(monitor_->Wakes().size(), 1u);
}

// Whatever another account can leave under the section's name is no monitor section: the reading
// neither blocks nor believes it. A section of the monitor's own account is believed.
TEST_F(LocalPrinterStatusTest, OnlyATrustedRegularFileIsTheSection) {
    // The section name already starts with '/', so it joins /dev/shm directly.
    const std::string path = "/dev/shm" + MonitorSectionName(monitorName_, kPort);
    const std::vector<uint8_t> section = BuildSection(report_);
    auto plainFile = [&](mode_t mode, uid_t owner) {
        // O_EXCL makes a leftover file fail the case instead of being reused. The file is created
        // 0600 and then fchmod sets the exact mode, so the umask cannot change it. fchown is
        // called only for another owner, which needs root.
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        const bool ok =
            write(fd, section.data(), section.size()) == static_cast<ssize_t>(section.size()) &&
            fchmod(fd, mode) == 0 && (owner == geteuid() || fchown(fd, owner, -1) == 0);
        close(fd);
        return ok;
    };
    // Of these cases, only the first, a regular file owned by the current account and writable by
    // no group or others, is accepted. The FIFO case is the one that would block a plain open or
    // read.
    const struct {
        const char* Title;
        std::function<bool()> Make;
        bool NeedsRoot;
        int Valid;
    } cases[] = {
        {"the monitor's own file", [&] { return plainFile(0644, geteuid()); }, false, 1},
        {"a FIFO", [&] { return mkfifo(path.c_str(), 0644) == 0; }, false, 0},
        {"group-writable", [&] { return plainFile(0664, geteuid()); }, false, 0},
        {"world-writable", [&] { return plainFile(0646, geteuid()); }, false, 0},
        {"another account's file", [&] { return plainFile(0644, 54321); }, true, 0},
        {"a link to the monitor's file",
         [&] {
             // The link's target is a real section with its own name, yet the link under the
             // section's name must still be refused.
             const std::string target = path + ".target";
             const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
             const bool ok = fd >= 0 && write(fd, section.data(), section.size()) ==
                                            static_cast<ssize_t>(section.size());
             if (fd >= 0) close(fd);
             return ok && symlink(target.c_str(), path.c_str()) == 0;
         },
         false, 0},
    };
    // If reading the FIFO blocks, this 30-second watchdog ends the run.
    test::Watchdog watchdog(std::chrono::seconds(30), "reading a hostile section");
    bool leftOut = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title);
        // Cases that need root are left out without stopping the others. The skip is reported only
        // at the end, after the remaining cases ran and the files were removed.
        if (c.NeedsRoot && geteuid() != 0) {
            leftOut = true;
            continue;
        }
        // The previous case's file, FIFO or link must go first, because O_EXCL, mkfifo and symlink
        // all fail on an existing path.
        unlink(path.c_str());
        ASSERT_TRUE(c.Make());
        LocalPrinterStatus status("rv230", *connection_);
        EXPECT_EQ(status.Valid, c.Valid);
        // A refused section leaves the manufacturer empty, so nothing read from the file is kept.
        EXPECT_EQ(status.Manufacturer.view(), c.Valid ? "Acme" : "");
    }
    unlink(path.c_str());
    unlink((path + ".target").c_str());
    if (leftOut) GTEST_SKIP() << "giving a file to another account needs root";
}

// Another account's listener under the wake socket's name is not the monitor: it is not told the
// printer's name and its answer wakes nothing.
TEST(MonitorWakeChannel, AnswersOnlyFromTheMonitorsAccount) {
    test::UseOwnMonitorFolder();
    const std::string path = MonitorWakePath(test::UniqueMonitorName("peer"));
    const struct {
        const char* Title;
        uid_t Listener;  // the account the listener runs as
        std::string MonitorUser;
        bool Woken;
    } cases[] = {
        {"the named account", geteuid(), test::CurrentUserName(), true},
        {"an account nobody named", geteuid() == 0 ? uid_t{54321} : geteuid(), "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title);
        unlink(path.c_str());
        // The parent binds before the fork, so the path exists. The child listens only after
        // switching accounts, because its credentials are taken when it starts listening.
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.data(), path.size());
        ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
        // The child writes "L" to the pipe once it listens, so WakeMonitor never connects before
        // someone listens.
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The listener's credentials are those it has when it starts listening.
            close(pipeFds[0]);
            if (c.Listener != geteuid() && setresuid(c.Listener, c.Listener, c.Listener) != 0) {
                _exit(2);
            }
            if (listen(fd, 1) != 0) _exit(3);
            if (write(pipeFds[1], "L", 1) != 1) _exit(4);
            const int call = accept(fd, nullptr, nullptr);
            char name[64] = {};
            // The child exits with 10 only if it read at least one byte of the printer name. It
            // answers "ok" in either case.
            const ssize_t got = call >= 0 ? read(call, name, sizeof name - 1) : -1;
            if (call >= 0) (void)!write(call, "ok", 2);
            _exit(got > 0 ? 10 : 11);  // 10: it was told the name
        }
        close(pipeFds[1]);
        char ready = 0;
        ASSERT_EQ(read(pipeFds[0], &ready, 1), 1);
        close(pipeFds[0]);
        // The result must follow the case: true only when the listener's account is the one named.
        EXPECT_EQ(WakeMonitor(path, "printer", c.MonitorUser, 2000), c.Woken);
        // The parent closes its own copy of the socket so that only the child holds it.
        close(fd);
        if (!c.Woken) {
            // Nobody calls again, so let the listener go.
            kill(child, SIGTERM);
        }
        // Waiting for the child also keeps zombies from piling up between cases.
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (c.Woken) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 10);
        } else {
            // After SIGTERM the child has not exited normally, so this check fails only if the
            // child read the name before being stopped.
            EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 10) << "it heard the name";
        }
    }
    unlink(path.c_str());
}

TEST_F(LocalPrinterStatusTest, ConnectsThroughTheSpoolerFactory) {
    ASSERT_TRUE(monitor_->Publish(kPort, BuildSection(report_)));
    // Without a connection, the constructor connects through the factory. The factory is cleared
    // at once so that no later code connects through a lambda that captures this fixture.
    SetSpoolerFactory([this] { return spooler_.Connect(); });
    LocalPrinterStatus status("rv230");
    SetSpoolerFactory(nullptr);
    EXPECT_EQ(status.Valid, 1);
    EXPECT_EQ(status.Manufacturer.view(), "Acme");
}

}  // namespace
}  // namespace pdv

namespace pdv {
namespace {

TEST(MonitorWakeChannel, FailsWithoutAnAnsweringMonitor) {
    test::UseOwnMonitorFolder();
    const std::string path = MonitorWakePath(test::UniqueMonitorName("mute"));
    // There is no socket file at the path yet, so the wake fails without waiting.
    EXPECT_FALSE(WakeMonitor(path, "printer", "", 100));  // nobody listens

    // Listening but never taking the call: the wait ends at its limit.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.data(), path.size());
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(fd, 1), 0);
    EXPECT_FALSE(WakeMonitor(path, "printer", test::CurrentUserName(), 100));
    // Closing the socket and removing its file leaves the folder free for other tests.
    close(fd);
    unlink(path.c_str());
}

}  // namespace
}  // namespace pdv

/*
 * These tests drive CSpoolerLink against a private cupsd whose raw queue prints to a simulated
 * printer on port 9100 of an address that belongs to each test. Start builds the simulator and
 * sets the monitor folder. It clears the spooler factory, adds the queue with options naming this
 * test's monitor, and only then creates that monitor. One test shows that Open accepts or refuses
 * by the model the monitor reports and by the queue's device URI, and that it then reads the
 * capabilities. The other sends two random files through the link and checks that the simulator
 * received them unchanged and in order.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/PrinterEntry.h"
#include "delivery/CSpoolerLink.h"
#include "delivery/EngineStub.h"
#include "delivery/LinkFixtures.h"
#include "support/Cupsd.h"
#include "support/MonitorFolder.h"
#include "support/PrinterSim.h"
#include "support/Watchdog.h"
#include "test-monitor/TestMonitor.h"

namespace pdv {
namespace {

using test::EngineStub;
using Outcome = EngineStub::Outcome;

// This queue name is used by AddRawQueue and by every target's PrinterName, so each link finds the
// queue that Start made.
constexpr const char* kQueue = "pdvlocal";

// A private print server whose raw queue prints on a virtual printer, and the queue's status
// monitor. Each test has a printer address of its own, so that the tests can run side by side.
class LocalLinkTest : public testing::Test {
  protected:
    void Start(const std::string& address) {
        uri_ = "socket://" + address + ":9100";
        sim_ = std::make_unique<test::PrinterSim>(
            std::vector<test::SimPrinterSetup>{{"local", address, {}}});
        test::UseOwnMonitorFolder();
        SetSpoolerFactory(nullptr);
        ASSERT_TRUE(sim_->Ready()) << sim_->Error();
        ASSERT_TRUE(server_.Running()) << "private cupsd did not start";
        // The queue's options name this test's monitor twice: once as the default and once as the
        // current user's default. A failure prints cupsd's error log.
        ASSERT_TRUE(server_.AddRawQueue(kQueue, uri_, "Room 5",
                                        {"pdv-monitor-default=" + monitorName_,
                                         "pdv-monitor-user-default=" + test::CurrentUserName()}))
            << server_.ErrorLog();
        monitor_ = std::make_unique<TestMonitor>(monitorName_);
        ASSERT_TRUE(monitor_->Serving());
    }

    // A local target names the queue, not an address. The test's fifth case expects Open to fail
    // when Port differs from the URI the queue prints to.
    SendTarget Target(const std::string& model, const std::string& port) {
        SendTarget target{};
        target.ModelName = model;
        target.KindPort = kKindLocalOther;
        target.Port = port;
        target.PrinterName = kQueue;
        target.PrnCopies = 1;
        return target;
    }

    test::Watchdog watchdog_{std::chrono::seconds(50)};
    const std::string monitorName_ = test::UniqueMonitorName("link");
    std::string uri_;
    std::unique_ptr<test::PrinterSim> sim_;
    test::Cupsd server_;
    std::unique_ptr<TestMonitor> monitor_;  // made once its folder is set
    EngineStub engine_;
};

TEST_F(LocalLinkTest, OpenChecksPortStatusAndModel) {
    ASSERT_NO_FATAL_FAILURE(Start("127.0.91.20"));
    // opened is what Open must return. caps is compared only when opened is 1.
    struct Case {
        const char* title;
        std::string port;
        const char* reportedModel;  // nullptr: the monitor has no section for the queue
        uint8_t hardware;
        const char* command;
        int opened;
        PrinterCaps caps;
    } cases[] = {
        {"model, disk and PostScript", uri_, "RV230", 0x10, "PJL,PCL,POSTSCRIPT", 1,
         CapHardDisk | CapPdfInterpreter | CapPdfPassword},
        {"model without extras", uri_, "RV230", 0x01, "PJL,PCL", 1, 0},
        {"another model", uri_, "RV220", 0x10, "PJL", 0, 0},
        {"a longer model than the stored name", uri_, "RV230X", 0, "PJL", 0, 0},
        {"the queue now prints elsewhere", "socket://127.0.91.4:9100", "RV230", 0, "PJL", 0, 0},
        {"no status from the monitor", uri_, nullptr, 0, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Each case first withdraws the section staged for the URI by the case before. It then
        // stages its own section, or an empty one, for the monitor's next wake.
        monitor_->Withdraw(uri_);
        if (c.reportedModel) {
            // The reported model and the command list are taken from the case. By the expected
            // caps, hardware 0x10 with POSTSCRIPT yields disk and both PDF bits, while 0x01 with
            // PJL,PCL yields none.
            MonitorReport report{"Acme", c.reportedModel, c.command, 0, c.hardware, 0, 2, 3};
            monitor_->StageForWake(kQueue, uri_, BuildSection(report));
        } else {
            monitor_->StageForWake(kQueue, uri_, {});
        }
        // The stored name "Acme RV230" accepts the report "Acme"/"RV230". It refuses "RV220" and
        // also "RV230X", so a longer reported model is not taken as a match.
        CSpoolerLink link(Target("Acme RV230", c.port), engine_.Window());
        EXPECT_EQ(link.Open(), c.opened);
        if (c.opened) {
            EXPECT_EQ(link.Caps(), c.caps);
        }
    }
}

TEST_F(LocalLinkTest, FilesGoThroughTheSpoolerUnchanged) {
    ASSERT_NO_FATAL_FAILURE(Start("127.0.91.21"));
    // One staged section serves both files, since Open is called only once here.
    monitor_->StageForWake(kQueue, uri_, BuildSection({"Acme", "RV230", "PJL,PCL", 0, 0, 0, 2, 3}));
    const std::string first = test::RandomBytes(50'000, 21);
    const std::string second = test::RandomBytes(20'000, 22);
    {
        // The link lives in its own block so that it is destroyed before the simulator is asked
        // for jobs.
        CSpoolerLink link(Target("Acme RV230", uri_), engine_.Window());
        ASSERT_EQ(link.Open(), 1);
        const std::string files[] = {first, second};
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(link.BeginFile(i, "/home/u/file" + std::to_string(i)), 1);
            // Pieces of 8192 bytes follow the engine's reads. 50 000 bytes go as six full pieces
            // and one of 848; 20 000 bytes go as two full pieces and one of 3616.
            for (std::size_t at = 0; at < files[i].size(); at += 8192) {
                ASSERT_EQ(engine_.Offer(link, files[i].substr(at, 8192)), Outcome::kSent);
            }
            // Disconnect closes the file as one spooler job, and Reconnect readies the link for
            // the next file. Two files therefore give two jobs, in sending order.
            ASSERT_EQ(link.Disconnect(), 1);
            ASSERT_EQ(link.Reconnect(), 1);
        }
    }
    ASSERT_TRUE(sim_->WaitForJobs(2, "local", std::chrono::seconds(30))) << server_.ErrorLog();
    const auto jobs = sim_->Jobs("local");
    ASSERT_EQ(jobs.size(), 2u);
    // Comparing with == inside EXPECT_TRUE keeps a failure from printing 50 000 random bytes.
    EXPECT_TRUE(test::AsString(jobs[0].data) == first);
    EXPECT_TRUE(test::AsString(jobs[1].data) == second);
}

}  // namespace
}  // namespace pdv

/*
 * Tests the search for local printers. It lists the spooler's queues, keeps each queue whose port
 * starts with a model's port prefix and whose monitor section reports that model, and fills a
 * DeviceInfo for each one. For a queue with no readable section, it wakes the monitor once and
 * reads again. The search connects through a connection it is handed, or, in CLocalSearch, through
 * the spooler factory on its own thread, which signals DoneEvent and then waits until it is told
 * to quit. Separate tests cover port kinds in the spooler listing and whether a port has a job.
 */
#include <gtest/gtest.h>

#include "discovery/CLocalSearch.h"
#include "platform/spool/FakeSpooler.h"
#include "support/MonitorFolder.h"
#include "test-monitor/TestMonitor.h"

namespace pdv {
namespace {

// A model profile is a machine name plus the port prefixes a queue may start with.
ModelProfile Model(const char* name, std::initializer_list<const char*> ports) {
    ModelProfile m;
    m.MachineName = name;
    for (const char* p : ports) m.Ports.emplace_back(p);
    return m;
}

// Queues of every kind the search meets, with one monitor reporting for those that have one.
class LocalSearchTest : public testing::Test {
  protected:
    void SetUp() override {
        test::UseOwnMonitorFolder();
        monitor_ = std::make_unique<TestMonitor>(monitorName_);
        ASSERT_TRUE(monitor_->Serving());
        // The order sets ModelIndex: 0 for the first model, 1 for "Acme RV230", 2 for "Beta X1".
        models_ = {Model("Acme RV220", {"parallel:"}), Model("Acme RV230", {"usb://Acme/"}),
                   Model("Beta X1", {"socket://"})};
    }

    // With no report, the queue has no section at all. With onWake, the section appears only when
    // the monitor is woken with this queue's name.
    void AddQueue(const std::string& name, const std::string& port, const MonitorReport* report,
                  bool onWake = false) {
        spooler_.AddQueue(
            {name, port, "at " + name, "driver of " + name, monitorName_, test::CurrentUserName()});
        if (!report) return;
        if (onWake) {
            monitor_->StageForWake(name, port, BuildSection(*report));
        } else {
            ASSERT_TRUE(monitor_->Publish(port, BuildSection(*report)));
        }
    }

    // Each search opens a new connection, so a listing failure set between searches affects the
    // next one.
    std::vector<DeviceInfo> Search() {
        auto connection = spooler_.Connect();
        return SearchLocalPrinters(*connection, models_);
    }

    const std::string monitorName_ = test::UniqueMonitorName("search");
    std::unique_ptr<TestMonitor> monitor_;
    FakeSpooler spooler_;
    std::vector<ModelProfile> models_;
};

TEST_F(LocalSearchTest, AcceptsQueuesOfSupportedModelsOnTheirPorts) {
    const MonitorReport rv230{"Acme", "RV230", "PCL", 0x02, 0x10, 0, 3, 4};
    const MonitorReport sleeping{"Acme", "RV230", "PCL", 0x01, 0x00, 40000, 2, 3};
    const MonitorReport beta{"Beta", "X1", "", 0x00, 0x00, 0, 5, 1};
    const MonitorReport longer{"Acme", "RV230 Plus", "", 0, 0, 0, 2, 3};
    AddQueue("first", "usb://Acme/RV230?serial=1", &rv230);
    AddQueue("other-port", "ipp://host/printers/x", &rv230);
    AddQueue("case-of-prefix", "USB://Acme/RV230?serial=2", &rv230);
    AddQueue("no-section", "usb://Acme/RV230?serial=3", nullptr);
    AddQueue("woken", "usb://Acme/RV230?serial=4", &sleeping, true);
    AddQueue("unsupported", "usb://Acme/RV230?serial=5", &longer);
    AddQueue("beta", "socket://127.0.0.2:9100", &beta);

    const auto found = Search();
    // The results keep the order in which the queues were added.
    ASSERT_EQ(found.size(), 3u);

    const DeviceInfo& a = found[0];
    EXPECT_EQ(a.PrinterName.view(), "first");
    EXPECT_EQ(a.ModelName.view(), "Acme RV230");
    EXPECT_EQ(a.ModelIndex, 1);
    EXPECT_EQ(a.Port.view(), "usb://Acme/RV230?serial=1");
    EXPECT_EQ(a.Location.view(), "at first");
    EXPECT_EQ(a.DriverName.view(), "driver of first");
    EXPECT_EQ(a.KindPort, kKindLocalUsb);
    EXPECT_EQ(a.HardDisk, 1);
    // Option byte 0x02 with hardware byte 0x10 gives flags 0x0B and a hard disk. The next result,
    // with 0x01 and 0x00, gives 0x03 and none.
    EXPECT_EQ(a.OptionFlags, 0x0B);
    EXPECT_EQ(a.Status, kStatusReady);
    // A local queue carries no IP address, so all four bytes stay zero.
    EXPECT_EQ(a.IpAddress[0] | a.IpAddress[1] | a.IpAddress[2] | a.IpAddress[3], 0);

    const DeviceInfo& b = found[1];
    EXPECT_EQ(b.PrinterName.view(), "woken");
    EXPECT_EQ(b.HardDisk, 0);
    EXPECT_EQ(b.OptionFlags, 0x03);  // bit 0 of the option byte changes nothing
    EXPECT_EQ(b.Status, kStatusPowerSave);

    const DeviceInfo& c = found[2];
    EXPECT_EQ(c.PrinterName.view(), "beta");
    EXPECT_EQ(c.ModelIndex, 2);
    EXPECT_EQ(c.KindPort, kKindLocalOther);
    // Device state 5 with printer state 1 gives error.
    EXPECT_EQ(c.Status, kStatusError);

    // Only queues without a readable section were woken, each once.
    EXPECT_EQ(monitor_->Wakes(), (std::vector<std::string>{"no-section", "woken"}));
}

TEST_F(LocalSearchTest, NothingWhenTheSpoolerCannotBeListed) {
    const MonitorReport rv230{"Acme", "RV230", "PCL"};
    AddQueue("first", "usb://Acme/RV230?serial=1", &rv230);
    ASSERT_EQ(Search().size(), 1u);
    spooler_.FailListing(true);
    // A failed listing gives no results at all, not the queues seen before.
    EXPECT_TRUE(Search().empty());
}

TEST(SpoolerListing, KindFollowsUsbInThePortIgnoringCase) {
    FakeSpooler spooler;
    const std::string longUri = "usb://Acme/" + std::string(80, 'x');
    // "usb" anywhere in the port, in any case, makes the kind USB, as in "USB001" and "hp:/Usb/x".
    // Ports without it are other.
    for (const auto& port :
         {std::string("usb://Acme/RV230"), std::string("USB001"), std::string("hp:/Usb/x"),
          std::string("socket://10.0.0.1"), std::string("parallel:/dev/lp0"), longUri}) {
        spooler.AddQueue({"q" + port, port, "", "", "", ""});
    }
    auto connection = spooler.Connect();
    const auto listed = ListSpoolerPrinters(*connection);
    ASSERT_EQ(listed.size(), 6u);
    const uint16_t kinds[] = {kKindLocalUsb,   kKindLocalUsb,   kKindLocalUsb,
                              kKindLocalOther, kKindLocalOther, kKindLocalUsb};
    for (std::size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(listed[i].KindPort, kinds[i]) << listed[i].Port.view();
    }
    // The 80-char port is cut to kMaxPortChars, yet it still counts as USB.
    EXPECT_EQ(listed[5].Port.view(), longUri.substr(0, kMaxPortChars));
}

TEST(SpoolerListing, PortHasJobLooksAtQueuesOnExactlyThatPort) {
    FakeSpooler spooler;
    spooler.AddQueue({"busy", "usb://Acme/1", "", "", "", ""});
    spooler.AddQueue({"idle", "usb://Acme/2", "", "", "", ""});
    spooler.AddForeignJob("busy");
    auto connection = spooler.Connect();
    // Only the exact, case-sensitive port of the queue that holds a job counts. A prefix or a
    // different case finds nothing.
    EXPECT_EQ(PortHasJob(*connection, "usb://Acme/1"), 1);
    EXPECT_EQ(PortHasJob(*connection, "usb://Acme/2"), 0);
    EXPECT_EQ(PortHasJob(*connection, "usb://Acme/"), 0);
    EXPECT_EQ(PortHasJob(*connection, "USB://Acme/1"), 0);
}

}  // namespace
}  // namespace pdv

namespace pdv {
namespace {

// This bounds every wait on the search thread, so a thread that hangs fails the test instead of
// stalling it.
constexpr auto kWatchdog = std::chrono::seconds(20);

TEST_F(LocalSearchTest, RunsOnItsOwnThreadUntilToldToQuit) {
    const MonitorReport rv230{"Acme", "RV230", "PCL"};
    AddQueue("first", "usb://Acme/RV230?serial=1", &rv230);
    AddQueue("second", "usb://Acme/RV230?serial=2", &rv230);
    // The search is given no connection and takes one from the factory. The factory is cleared
    // only after DoneEvent, once the thread has made its connection.
    SetSpoolerFactory([this] { return spooler_.Connect(); });
    CLocalSearch search(models_);
    ASSERT_TRUE(search.Start());
    ASSERT_EQ(search.DoneEvent.Wait(kWatchdog), WaitResult::Signalled);
    SetSpoolerFactory(nullptr);
    EXPECT_EQ(search.ResultCount, 2);
    ASSERT_EQ(search.Results.size(), 2u);
    EXPECT_EQ(search.Results[1].PrinterName.view(), "second");
    // The thread stays in its loop after the search, until it is told to quit.
    EXPECT_FALSE(search.ExitCode().has_value());
    ASSERT_TRUE(search.PostQuit(0));
    // WaitFor returns once the thread has ended after PostQuit.
    ASSERT_EQ(WaitFor(search, kWatchdog), WaitResult::Signalled);
}

TEST_F(LocalSearchTest, SignalsDoneWithNothingWhenTheSpoolerFails) {
    spooler_.FailListing(true);
    SetSpoolerFactory([this] { return spooler_.Connect(); });
    CLocalSearch search(models_);
    ASSERT_TRUE(search.Start());
    // A failed listing still signals DoneEvent, with zero results, so a caller waiting on it is
    // not left hanging.
    ASSERT_EQ(search.DoneEvent.Wait(kWatchdog), WaitResult::Signalled);
    SetSpoolerFactory(nullptr);
    EXPECT_EQ(search.ResultCount, 0);
    EXPECT_TRUE(search.Results.empty());
}

}  // namespace
}  // namespace pdv

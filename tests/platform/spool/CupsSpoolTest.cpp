#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

#include "delivery/CSpoolJob.h"
#include "discovery/CLocalSearch.h"
#include "discovery/LocalPrinterStatus.h"
#include "platform/spool/CupsLibrary.h"
#include "platform/spool/CupsPrintQueue.h"
#include "platform/spool/MonitorSection.h"
#include "support/Cupsd.h"
#include "support/MonitorFolder.h"
#include "test-monitor/TestMonitor.h"

namespace pdv {
namespace {

// Bounds every WaitFor, so a job that never arrives fails the test instead of hanging it.
constexpr auto kArrivalLimit = std::chrono::seconds(30);

// A printer's raw port on a loopback address: keeps what each connection delivered, in order.
class TcpReceiver {
  public:
    // Binds port 0, so the kernel picks a free port, which getsockname then reads back. If any
    // step fails it returns with port_ 0 and no thread, which SetUp's check on Port catches.
    TcpReceiver() {
        listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.2", &addr.sin_addr);
        socklen_t len = sizeof addr;
        if (bind(listen_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
            listen(listen_, 4) != 0 ||
            getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            return;
        }
        port_ = ntohs(addr.sin_port);
        // The destructor writes to this eventfd so that a poll blocked in Wait wakes up.
        stop_ = eventfd(0, EFD_CLOEXEC);
        thread_ = std::thread([this] { Serve(); });
    }
    ~TcpReceiver() {
        // Signals stop and joins before the descriptors are closed, so Serve is never left polling
        // a closed descriptor.
        if (thread_.joinable()) {
            const uint64_t one = 1;
            (void)!write(stop_, &one, sizeof one);
            thread_.join();
        }
        close(listen_);
        if (stop_ >= 0) close(stop_);
    }

    int Port() const { return port_; }
    std::string Uri() const { return "socket://127.0.0.2:" + std::to_string(port_); }

    // Waits for the n-th connection to have ended; false when it did not within the limit.
    bool WaitFor(std::size_t n) {
        std::unique_lock lock(lock_);
        return arrived_.wait_for(lock, kArrivalLimit, [&] { return jobs_.size() >= n; });
    }
    std::vector<std::string> Jobs() {
        std::lock_guard lock(lock_);
        return jobs_;
    }

  private:
    // Blocks with no timeout until fd is readable or stop is signalled. It returns false once stop
    // has any event or poll fails. The eventfd is never read, so after one signal every later Wait
    // is false too, which ends both loops in Serve.
    bool Wait(int fd) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {stop_, POLLIN, 0}};
        return poll(fds, 2, -1) > 0 && !fds[1].revents;
    }
    // Handles one connection at a time: it reads until end of stream, then records the bytes as
    // one job and wakes WaitFor. A connection cut short by stop still records what it delivered.
    void Serve() {
        while (Wait(listen_)) {
            const int fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            std::string data;
            char buffer[65536];
            ssize_t n;
            while (Wait(fd) && (n = read(fd, buffer, sizeof buffer)) > 0) data.append(buffer, n);
            close(fd);
            std::lock_guard lock(lock_);
            jobs_.push_back(std::move(data));
            arrived_.notify_all();
        }
    }

    int listen_ = -1;
    int stop_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::mutex lock_;
    std::condition_variable arrived_;
    std::vector<std::string> jobs_;
};

std::string RandomBytes(std::size_t size, unsigned seed) {
    // A fixed seed gives the same bytes each run, and different seeds give documents that differ,
    // so a swap of the two would show. Each char keeps the low byte of the generator's 32-bit
    // value.
    std::mt19937 gen(seed);
    std::string s(size, '\0');
    for (auto& c : s) c = static_cast<char>(gen());
    return s;
}

// A job as the engine writes it: a PJL header, the file in pieces of 8192 bytes, a trailer.
void SendDocument(CSpoolJob& job, const std::string& file) {
    const std::string header = "\x1b%-12345X@PJL JOB NAME = \"doc\"\r\n";
    const std::string trailer = "\x1b%-12345X@PJL EOJ\r\n\x1b%-12345X";
    ASSERT_EQ(job.Write(header.data(), header.size()), 1);
    // For 100000 bytes this writes twelve pieces of 8192 and a last one of 1696. A failed ASSERT
    // here only leaves this helper, and the calling test goes on.
    for (std::size_t at = 0; at < file.size(); at += 8192) {
        const std::size_t n = std::min<std::size_t>(8192, file.size() - at);
        ASSERT_EQ(job.Write(file.data() + at, n), 1);
    }
    ASSERT_EQ(job.Write(trailer.data(), trailer.size()), 1);
}

std::string Framed(const std::string& file) {
    // Must match the header and trailer SendDocument writes, so the receiver's bytes can be
    // compared whole.
    return "\x1b%-12345X@PJL JOB NAME = \"doc\"\r\n" + file +
           "\x1b%-12345X@PJL EOJ\r\n\x1b%-12345X";
}

// The spooler side against a private print server with a raw queue whose device is the
// receiver above.
class CupsSpoolTest : public testing::Test {
  protected:
    void SetUp() override {
        test::UseOwnMonitorFolder();
        // Starts each test with no spooler factory set.
        SetSpoolerFactory(nullptr);
        ASSERT_TRUE(server_.Running()) << "private cupsd did not start";
        ASSERT_GT(receiver_.Port(), 0);
        ASSERT_TRUE(server_.AddRawQueue("pdvraw", receiver_.Uri(), "Room 5",
                                        {std::string("pdv-monitor-default=") + monitorName_,
                                         "pdv-monitor-user-default=" + test::CurrentUserName()}))
            << server_.ErrorLog();
    }

    // A job that ListJobs does not return is taken as Completed, so a job gone from the list reads
    // as Completed.
    JobState StateOf(int id) {
        CupsPrintQueue spooler;
        std::vector<QueueJob> jobs;
        EXPECT_TRUE(spooler.ListJobs("pdvraw", jobs));
        for (const auto& job : jobs) {
            if (job.Id == id) return job.State;
        }
        return JobState::Completed;
    }

    const std::string monitorName_ = test::UniqueMonitorName("cups");
    test::Cupsd server_;
    TcpReceiver receiver_;
};

TEST_F(CupsSpoolTest, DocumentsArriveUnchangedInOrderEachHeldUntilTheNext) {
    const std::string first = RandomBytes(100000, 1);
    const std::string second = RandomBytes(30000, 2);
    CSpoolJob job(nullptr);
    ASSERT_EQ(job.Open("pdvraw", receiver_.Uri()), 1);

    ASSERT_EQ(job.StartDocument("/home/u/first.pdf"), 1);
    const int firstId = job.JobId();
    ASSERT_GT(firstId, 0);
    SendDocument(job, first);
    // The first document stays held, so nothing has reached the receiver yet.
    EXPECT_EQ(StateOf(firstId), JobState::Held);
    EXPECT_TRUE(receiver_.Jobs().empty());

    ASSERT_EQ(job.StartDocument("/home/u/second.pdf"), 1);
    const int secondId = job.JobId();
    // Starting the second document releases the first, which arrives while the second is still
    // held.
    ASSERT_TRUE(receiver_.WaitFor(1)) << server_.ErrorLog();
    SendDocument(job, second);
    EXPECT_EQ(StateOf(secondId), JobState::Held);

    // Finish releases the last held document.
    ASSERT_TRUE(job.Finish());
    ASSERT_TRUE(receiver_.WaitFor(2)) << server_.ErrorLog();
    const auto jobs = receiver_.Jobs();
    ASSERT_EQ(jobs.size(), 2u);
    // EXPECT_TRUE on == prints only the message on failure, not the 100000 random bytes EXPECT_EQ
    // would show.
    EXPECT_TRUE(jobs[0] == Framed(first)) << "first document changed";
    EXPECT_TRUE(jobs[1] == Framed(second)) << "second document changed";
}

TEST_F(CupsSpoolTest, CancelledDocumentNeverArrives) {
    const std::string kept = RandomBytes(20000, 3);
    CSpoolJob job(nullptr);
    CupsPrintQueue spooler;
    ASSERT_EQ(job.Open("pdvraw", receiver_.Uri()), 1);
    ASSERT_EQ(job.StartDocument("cancelled"), 1);
    const int cancelledId = job.JobId();
    SendDocument(job, RandomBytes(20000, 4));
    // PortHasJob sees the held job for the receiver's URI before the cancel and none after it.
    EXPECT_EQ(PortHasJob(spooler, receiver_.Uri()), 1);
    ASSERT_EQ(job.Cancel(), 1);
    EXPECT_EQ(StateOf(cancelledId), JobState::Completed);  // gone from the unfinished jobs
    EXPECT_EQ(PortHasJob(spooler, receiver_.Uri()), 0);

    // The queue prints in order, so once the next document has arrived the cancelled one
    // would have arrived before it.
    ASSERT_EQ(job.StartDocument("after"), 1);
    SendDocument(job, kept);
    // Finishing releases only "after", and exactly one job at the receiver shows the cancelled one
    // was never sent.
    job.Finish();
    ASSERT_TRUE(receiver_.WaitFor(1)) << server_.ErrorLog();
    const auto jobs = receiver_.Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0] == Framed(kept));
}

TEST_F(CupsSpoolTest, ListsQueuesAndReadsTheirMonitor) {
    CupsPrintQueue spooler;
    const auto listed = ListSpoolerPrinters(spooler);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].PrinterName.view(), "pdvraw");
    EXPECT_EQ(listed[0].Port.view(), receiver_.Uri());
    EXPECT_EQ(listed[0].Location.view(), "Room 5");
    EXPECT_FALSE(listed[0].DriverName.empty());
    EXPECT_EQ(listed[0].KindPort, kKindLocalOther);

    TestMonitor monitor(monitorName_);
    ASSERT_TRUE(monitor.Serving());
    // Stages a monitor section for the queue and URI. LocalPrinterStatus finds it under
    // MonitorSectionName of the monitor name and URI, holds nothing valid before Refresh, and
    // reads the model from it after.
    monitor.StageForWake("pdvraw", receiver_.Uri(),
                         BuildSection({"Acme", "RV230", "PJL,POSTSCRIPT", 0, 0x10, 0, 2, 3}));
    LocalPrinterStatus status("pdvraw");
    EXPECT_EQ(status.MappingName, MonitorSectionName(monitorName_, receiver_.Uri()));
    EXPECT_EQ(status.Valid, 0);
    ASSERT_EQ(status.Refresh(), 1);
    EXPECT_EQ(status.Model.view(), "RV230");

    ModelProfile model;
    model.MachineName = "Acme RV230";
    model.Ports.emplace_back("socket://127.0.");
    const auto found = SearchLocalPrinters(spooler, std::vector<ModelProfile>{model});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].ModelName.view(), "Acme RV230");
    EXPECT_EQ(found[0].HardDisk, 1);
    EXPECT_EQ(found[0].Status, kStatusReady);
}

// Without the print service's client library (not installed, or a file lacking its functions)
// the program sees what it sees when no print server answers, though one does here: no queue,
// no job, no local printer, and a spooler job that does not open.
TEST_F(CupsSpoolTest, WithoutTheClientLibraryNoServerAnswers) {
    ModelProfile model;
    model.MachineName = "Acme RV230";
    model.Ports.emplace_back("socket://127.0.");
    // One name is a library that does not exist, the other a real library without the client
    // functions. Both leave client unloaded.
    for (const char* soname : {"libcups-pdv-missing.so.2", "libc.so.6"}) {
        SCOPED_TRACE(soname);
        const CupsLibrary client(soname);
        EXPECT_FALSE(client.loaded);
        CupsPrintQueue spooler(&client);
        std::vector<QueueInfo> queues(1);
        EXPECT_FALSE(spooler.ListQueues(queues));
        EXPECT_TRUE(queues.empty());
        std::vector<QueueJob> jobs;
        EXPECT_FALSE(spooler.ListJobs("pdvraw", jobs));
        EXPECT_EQ(spooler.StartHeldJob("pdvraw", "doc"), 0);
        EXPECT_FALSE(spooler.WriteDocument("x", 1));
        EXPECT_FALSE(spooler.ReleaseJob("pdvraw", 1));
        EXPECT_FALSE(spooler.CancelJob("pdvraw", 1));
        EXPECT_TRUE(ListSpoolerPrinters(spooler).empty());
        EXPECT_TRUE(SearchLocalPrinters(spooler, std::vector<ModelProfile>{model}).empty());

        // The factory lambda holds client by reference, so it is cleared before client goes out of
        // scope at the end of the iteration.
        SetSpoolerFactory([&client] { return std::make_unique<CupsPrintQueue>(&client); });
        CSpoolJob job(nullptr);
        EXPECT_NE(job.Open("pdvraw", receiver_.Uri()), 1);
        SetSpoolerFactory(nullptr);
    }
    // The program's own library reaches the same server.
    CupsPrintQueue spooler;
    EXPECT_EQ(ListSpoolerPrinters(spooler).size(), 1u);
    EXPECT_TRUE(receiver_.Jobs().empty());
}

}  // namespace
}  // namespace pdv

namespace pdv {
namespace {

TEST_F(CupsSpoolTest, AnyFileNameMakesAJob) {
    // Covers a plain name, a 300-character one, UTF-8 é, a lone 0xE9 byte that is not valid UTF-8
    // on its own, and a long name ending in three two-byte UTF-8 characters.
    const std::string names[] = {
        "/home/u/report.pdf",
        "/home/u/" + std::string(300, 'a') + ".pdf",
        "/home/u/caf\xc3\xa9.pdf",
        "/home/u/latin1-caf\xe9.pdf",
        "/home/u/cut-" + std::string(240, 'b') + "\xc3\xa9\xc3\xa9\xc3\xa9.pdf",
    };
    for (const auto& name : names) {
        CSpoolJob job(nullptr);
        ASSERT_EQ(job.Open("pdvraw", receiver_.Uri()), 1);
        ASSERT_EQ(job.StartDocument(name), 1);
        EXPECT_GT(job.JobId(), 0) << name;
        // Each job is cancelled after its id is checked, so none of them is released to the
        // receiver.
        job.Cancel();
    }
}

}  // namespace
}  // namespace pdv

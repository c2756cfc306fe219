// Printers that do not take what they are sent, and runs that are cancelled or ended by a
// signal: every run ends by itself, each file gets exactly one row that tells what the printer
// really got, and the exit status says whether everything was printed.

#include <gtest/gtest.h>
#include <signal.h>

#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "e2e/InstalledProgram.h"
#include "support/Watchdog.h"
#include "support/PrinterSim.h"

namespace pdv::test {
namespace {

// A printer-language file of `size` bytes (it starts with a printer reset) whose bytes tell
// their places apart.
std::string LanguageFile(std::size_t size, unsigned seed) {
    std::mt19937 gen(seed);
    std::string bytes =
        "\x1B"
        "E";
    bytes.reserve(size);
    while (bytes.size() < size) bytes.push_back(static_cast<char>('A' + gen() % 26));
    return bytes;
}

std::string OnePrinter(const std::string& address) {
    return "[PDV]\nPrinterNum=number:1\nCopies=number:1\nShowDialog=text:FALSE\n"
           "[PDV\\Printer00]\nModel Name=text:Acme MX100\nKindPort=number:0\n"
           "IP address=text:" +
           address + "\nOutPut=text:TRUE\nPrnCopies=number:1\n";
}

// One printer of the MX100 model (no hard disk) at its own address, and the program set to
// retry every second, so that a printer that takes nothing shows its busy prompt in seconds.
class TruthfulRun : public ::testing::Test {
  protected:
    void StartPrinter(const std::string& address,
                      std::vector<std::pair<std::string, std::string>> keys = {}) {
        address_ = address;
        keys.emplace_back("description", "MX100");
        sim_ = std::make_unique<PrinterSim>(std::vector<SimPrinterSetup>{{"mx", address, keys}});
        ASSERT_TRUE(sim_->Ready()) << sim_->Error();
        program_.Settings(OnePrinter(address));
        program_.SetupValue("RetryTime", "1");
    }
    std::vector<std::string> Files(const std::vector<std::size_t>& sizes) {
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            contents_.push_back(LanguageFile(sizes[i], static_cast<unsigned>(i + 1)));
            paths.push_back(
                program_.dir.Write("file" + std::to_string(i + 1) + ".prn", contents_.back()));
        }
        return paths;
    }
    std::vector<std::string> Rows(const std::vector<const char*>& statuses) const {
        std::vector<std::string> rows;
        for (std::size_t i = 0; i < statuses.size(); ++i)
            rows.push_back(address_ + " file" + std::to_string(i + 1) + ".prn " + statuses[i]);
        return rows;
    }
    // The jobs the printer received, once every connection has ended.
    std::vector<SimJob> Jobs(std::size_t count) const {
        EXPECT_TRUE(sim_->WaitForJobs(count, "mx", std::chrono::seconds(20)));
        EXPECT_TRUE(sim_->WaitForOpenConnections("mx", 0));
        return sim_->Jobs("mx");
    }

    Watchdog watchdog_{std::chrono::seconds(90)};
    Installed program_;
    std::string address_;
    std::unique_ptr<PrinterSim> sim_;
    std::vector<std::string> contents_;
};

struct HeldCase {
    const char* title;
    const char* address;
    std::vector<std::pair<std::string, std::string>> keys;
    std::vector<std::size_t> sizes;
    std::size_t received;  // bytes of the first job the printer kept
};
void PrintTo(const HeldCase& c, std::ostream* out) {
    *out << c.title;
}

class PrinterThatDoesNotTakeTheJob : public TruthfulRun,
                                     public ::testing::WithParamInterface<HeldCase> {};

// The console cannot answer the busy prompt: the run stops as its Cancel would, every file is
// reported cancelled, the job the printer held is reset, and the exit status says so.
TEST_P(PrinterThatDoesNotTakeTheJob, ReportsEveryFileCancelledAndEndsByItself) {
    const HeldCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartPrinter(c.address, c.keys));
    const auto [status, output] = program_.Run(Files(c.sizes));
    EXPECT_EQ(status, 1) << output;
    std::vector<const char*> statuses(c.sizes.size(), "Cancelled");
    EXPECT_EQ(ResultRows(output), Rows(statuses)) << output;

    const auto jobs = Jobs(1);
    ASSERT_EQ(jobs.size(), 1u) << "a file after the held one was sent";
    EXPECT_EQ(jobs[0].end, "reset") << "a held job was closed as if complete";
    EXPECT_EQ(jobs[0].data.size(), c.received);
}

INSTANTIATE_TEST_SUITE_P(Printers, PrinterThatDoesNotTakeTheJob,
                         ::testing::Values(HeldCase{"NeverReads",
                                                    "127.0.93.1",
                                                    {{"print", "no-read"}},
                                                    {2'000'000, 2'000'000, 2'000'000},
                                                    0},
                                           HeldCase{"StallsAfterAMillionBytes",
                                                    "127.0.93.2",
                                                    {{"stall-after", "1000000"}},
                                                    {2'000'000, 5'000'000},
                                                    1'000'000}),
                         [](const auto& info) { return std::string(info.param.title); });

// A reset over the last bytes: the file is not printed, and the prompt that nobody can answer
// stops the run.
TEST_F(TruthfulRun, ResetInTheLastBytesIsNoSentFile) {
    ASSERT_NO_FATAL_FAILURE(StartPrinter("127.0.93.3", {{"reset-after", "1999950"}}));
    const auto [status, output] = program_.Run(Files({2'000'000, 30'000}));
    EXPECT_EQ(status, 1) << output;
    EXPECT_EQ(ResultRows(output), Rows({"Cancelled", "Cancelled"})) << output;
    const auto jobs = Jobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].end, "printer-reset");
}

struct SignalCase {
    const char* title;
    const char* address;
    int signal;
};
void PrintTo(const SignalCase& c, std::ostream* out) {
    *out << c.title;
}

class EndedBySignal : public TruthfulRun, public ::testing::WithParamInterface<SignalCase> {};

// Ended in the middle of a file (Ctrl-C cancels a console run): the printer's connection is
// reset, so that it drops the half job, and the program still reports every file and ends.
TEST_P(EndedBySignal, ResetsThePrintConnectionAndReportsEveryFile) {
    const SignalCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartPrinter(c.address, {{"read-rate", "300000"}}));
    const pid_t pid = program_.Start(Files({5'000'000, 20'000}));
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(sim_->WaitForOpenConnections("mx", 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(kill(pid, c.signal), 0);
    const RunEnd end = program_.Wait(pid);
    EXPECT_EQ(end.signal, 0) << "ended by the signal without reporting";
    EXPECT_EQ(end.status, 1) << end.output;
    EXPECT_EQ(ResultRows(end.output), Rows({"Cancelled", "Cancelled"})) << end.output;

    ASSERT_TRUE(sim_->Set("mx", "read-rate", "0"));
    const auto jobs = Jobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].end, "reset") << "the half job ended cleanly and may be printed";
    EXPECT_LT(jobs[0].data.size(), 5'000'000u);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndedBySignal,
                         ::testing::Values(SignalCase{"Interrupt", "127.0.93.4", SIGINT},
                                           SignalCase{"Terminate", "127.0.93.5", SIGTERM},
                                           SignalCase{"HangUp", "127.0.93.6", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.title); });

// Collated copies to a printer without a hard disk: the printer-language job carries its data
// three times, and the TIFF after it carries its data once with the quantity in its header.
TEST_F(TruthfulRun, CollatedCopiesOfALanguageFileAndTheTiffAfterIt) {
    ASSERT_NO_FATAL_FAILURE(StartPrinter("127.0.93.7"));
    program_.Settings(
        "[PDV]\nPrinterNum=number:1\nCopies=number:3\nCollate=text:TRUE\nShowDialog=text:FALSE\n"
        "[PDV\\Printer00]\nModel Name=text:Acme MX100\nKindPort=number:0\n"
        "IP address=text:" +
        address_ + "\nOutPut=text:TRUE\nPrnCopies=number:3\n");
    const std::string samples = std::string(PDV_SOURCE_DIR) + "/samples/";
    const auto [status, output] =
        program_.Run({samples + "sample.pcl", samples + "sample-g4-le.tif"});
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(ResultRows(output), (std::vector<std::string>{address_ + " sample-g4-le.tif Sent",
                                                            address_ + " sample.pcl Sent"}))
        << output;

    const auto jobs = Jobs(2);
    ASSERT_EQ(jobs.size(), 2u);
    const auto pcl = Bytes(samples + "sample.pcl");
    const auto tif = Bytes(samples + "sample-g4-le.tif");
    std::vector<uint8_t> threeTimes;
    for (int i = 0; i < 3; ++i) threeTimes.insert(threeTimes.end(), pcl.begin(), pcl.end());
    EXPECT_TRUE(jobs[0].Payload() == threeTimes)
        << "language job of " << jobs[0].Payload().size() << " bytes for " << pcl.size() << " x 3";
    EXPECT_TRUE(jobs[1].Payload() == tif) << "TIFF job of " << jobs[1].Payload().size() << " bytes";
    const auto& lines = jobs[1].pjl;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "@PJL SET EMUQTY=3"), lines.end());
}

}  // namespace
}  // namespace pdv::test

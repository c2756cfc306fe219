// A site whose printers answer only their own SNMP community: the program finds it where the
// companion network tool keeps it and asks every question with it, so the files are printed.

#include <gtest/gtest.h>

#include <string>

#include "e2e/InstalledProgram.h"
#include "support/PrinterSim.h"
#include "support/Watchdog.h"

namespace pdv::test {
namespace {

TEST(EndToEnd, PrintersOfAPrivateCommunityAreAskedWithIt) {
    Watchdog watchdog(std::chrono::seconds(60));
    PrinterSim sim({{"lx",
                     "127.0.93.20",
                     {{"description", "LX500"}, {"disks", "3"}, {"community", "room-4"}}}});
    ASSERT_TRUE(sim.Ready()) << sim.Error();
    Installed program;
    // The shipped setup file names the company "Prindova".
    program.dir.Write("data/Prindova/Prindova-XFM/LinkShare/LinkShare.ini",
                      "[SearchOption]\nComName=room-4\n");
    program.Settings(
        "[PDV]\nPrinterNum=number:1\nCopies=number:1\nShowDialog=text:FALSE\n"
        "[PDV\\Printer00]\nModel Name=text:Acme LX500\nKindPort=number:0\n"
        "IP address=text:127.0.93.20\nOutPut=text:TRUE\nPrnCopies=number:1\n");
    // A printer that does not answer is given up after five short retries.
    program.SetupValue("RetryTime", "1");
    const std::string pdf = std::string(PDV_SOURCE_DIR) + "/samples/sample.pdf";

    const auto [status, output] = program.Run({pdf});

    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(ResultRows(output), std::vector<std::string>{"127.0.93.20 sample.pdf Sent"})
        << output;
    ASSERT_TRUE(sim.WaitForJobs(1, "lx", std::chrono::seconds(20)));
    const auto jobs = sim.Jobs("lx");
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].Payload(), Bytes(pdf));
}

}  // namespace
}  // namespace pdv::test

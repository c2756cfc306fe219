// Runs that nobody watches end by themselves: printers that never answer their status
// questions, answer garbage, or have an address that names no printer. Each file gets exactly
// one true row per printer, and the exit status says whether everything was printed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/InstalledProgram.h"
#include "looper/Watchdog.h"
#include "support/PrinterSim.h"

namespace pdv::test {
namespace {

std::string NetworkPrinter(int index, const std::string& address) {
    return "[PDV\\Printer0" + std::to_string(index) +
           "]\nModel Name=text:Acme MX100\nKindPort=number:0\nIP address=text:" + address +
           "\nOutPut=text:TRUE\nPrnCopies=number:1\n";
}

bool Holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(ConsoleRunEnds, UnansweredPrintersAreCancelledAndInvalidAddressesLeftOut) {
    Watchdog watchdog(std::chrono::seconds(240));
    PrinterSim sim({{"good", "127.0.0.61", {{"description", "MX100"}}},
                    {"silent", "127.0.0.62", {{"description", "MX100"}, {"snmp", "silent"}}},
                    {"garbage", "127.0.0.63", {{"description", "MX100"}, {"snmp", "garbage"}}}});
    ASSERT_TRUE(sim.Ready()) << sim.Error();
    Installed program;
    program.SetupValue("RetryTime", "1");
    program.Settings("[PDV]\nPrinterNum=number:5\nCopies=number:1\nShowDialog=text:FALSE\n" +
                     NetworkPrinter(0, "127.0.0.61") + NetworkPrinter(1, "127.0.0.62") +
                     NetworkPrinter(2, "127.0.0.63") + NetworkPrinter(3, "printer.example") +
                     NetworkPrinter(4, "383.0.0.1"));
    const std::string samples = std::string(PDV_SOURCE_DIR) + "/samples/";
    const auto [status, output] = program.Run({samples + "sample.pcl", samples + "sample.jpg"});
    const std::string errors = program.Errors();

    EXPECT_EQ(status, 1) << output << errors;
    const std::vector<std::string> expectedRows = {
        "127.0.0.61 sample.jpg Sent",      "127.0.0.61 sample.pcl Sent",
        "127.0.0.62 sample.jpg Cancelled", "127.0.0.62 sample.pcl Cancelled",
        "127.0.0.63 sample.jpg Cancelled", "127.0.0.63 sample.pcl Cancelled",
    };
    EXPECT_EQ(ResultRows(output), expectedRows) << output;
    // Each left-out printer is named; nothing was guessed for it.
    for (const char* address : {"printer.example", "383.0.0.1"})
        EXPECT_TRUE(Holds(errors, std::string("has the address \"") + address + "\"")) << errors;
    // The prompts show the installation's texts, not those of the folder the run started in.
    EXPECT_TRUE(Holds(errors, "Prindova [prompt]: Acme MX100 (127.0.0.62)\n")) << errors;
    EXPECT_TRUE(Holds(errors, "Prindova [prompt]: Cannot reach the printer.\n")) << errors;
    EXPECT_FALSE(Holds(errors + output, "Bait")) << errors;
    EXPECT_TRUE(Holds(errors,
                      "summary: 2 sent, 0 failed, 4 cancelled, 2 printer(s) left out "
                      "for their address of 6; exit status 1"))
        << errors;

    for (const char* printer : {"silent", "garbage"})
        EXPECT_TRUE(sim.Jobs(printer).empty()) << printer;
    ASSERT_TRUE(sim.WaitForJobs(2, "good", std::chrono::seconds(10)));
    std::vector<std::vector<uint8_t>> payloads;
    for (const SimJob& job : sim.Jobs("good")) payloads.push_back(job.Payload());
    std::sort(payloads.begin(), payloads.end());
    std::vector<std::vector<uint8_t>> expected = {Bytes(samples + "sample.pcl"),
                                                  Bytes(samples + "sample.jpg")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(payloads, expected);
}

TEST(ConsoleRunEnds, ARunWithAPrinterLeftOutSaysSoInItsExitStatus) {
    Watchdog watchdog(std::chrono::seconds(60));
    PrinterSim sim({{"good", "127.0.0.64", {{"description", "MX100"}}}});
    ASSERT_TRUE(sim.Ready()) << sim.Error();
    Installed program;
    program.Settings("[PDV]\nPrinterNum=number:2\nCopies=number:1\nShowDialog=text:FALSE\n" +
                     NetworkPrinter(0, "127.0.0.64") + NetworkPrinter(1, "0.0.0.0"));
    const std::string samples = std::string(PDV_SOURCE_DIR) + "/samples/";
    const auto [status, output] = program.Run({samples + "sample.pcl"});
    EXPECT_EQ(ResultRows(output), std::vector<std::string>{"127.0.0.64 sample.pcl Sent"}) << output;
    EXPECT_EQ(status, 1) << program.Errors();
    EXPECT_TRUE(Holds(program.Errors(), "has the address \"0.0.0.0\"")) << program.Errors();
    EXPECT_TRUE(Holds(output, "printer 1: Acme MX100 at 127.0.0.64, network, 1 copy, output\n"))
        << output;
}

}  // namespace
}  // namespace pdv::test

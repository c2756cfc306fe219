// A new user with no printer configured: the selection window opens first, its search finds the
// printers of a network made for the test, the user chooses two, and the file is printed on both
// and the choice is kept for the next start.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "e2e/InstalledProgram.h"
#include "support/NetNamespaces.h"
#include "support/PrinterSim.h"
#include "support/Watchdog.h"

namespace pdv::test {
namespace {

TEST(SelectionEndToEnd, TheChosenPrintersAreSearchedPrintedOnAndSaved) {
    if (const std::string why = NetNamespaces::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    Watchdog watchdog(std::chrono::seconds(90));
    NetNamespaces ns;
    ASSERT_TRUE(ns.ok());
    ASSERT_TRUE(ns.AddPeerAddresses(20, 22));
    PrinterSim::Options options;
    options.networkNamespace = ns.peers();
    options.broadcastInterface = "vp";
    // Two printers of a supported model and one of a model the installation does not know.
    PrinterSim sim({{"front", "10.213.0.20",
                     {{"description", "Acme LX500"}, {"location", "Front desk"}, {"disks", "3"}}},
                    {"back", "10.213.0.21",
                     {{"description", "Acme LX500"}, {"location", "Back office"}, {"disks", "3"}}},
                    {"other", "10.213.0.22", {{"description", "Zeta 9"}}}},
                   options);
    ASSERT_TRUE(sim.Ready()) << sim.Error();

    Installed program;
    program.networkNamespace = ns.client();
    // Every output printer prints every copy; the broadcast waits one second.
    program.Settings("[PDV]\nCopies=number:1\nCopyMode=text:TRUE\nShowDialog=text:FALSE\n"
                     "Time Out=number:1\n");
    program.SetupValue("RetryTime", "1");
    // The search starts as the window opens; both printers found are chosen.
    program.Script(
        "wait IDD_SEARCHING 20000\n"
        "gone 30000\n"
        "wait IDD_SELECT_PRINTER\n"
        "dump\n"
        "select 1068 0,1\n"
        "press Add\n"
        "dump\n"
        "press OK\n"
        "gone\n"
        "wait IDD_DLG_RESULT 30000\n"
        "enabled Close 30000\n"
        "dump\n"
        "press Close\n"
        "gone\n");
    const std::string pdf = std::string(PDV_SOURCE_DIR) + "/samples/sample.pdf";

    const RunEnd end = program.Wait(program.Start({pdf}, "headless"));

    EXPECT_EQ(end.status, 0) << end.output << program.Errors();
    EXPECT_NE(end.output.find("\"2 printers found\""), std::string::npos) << end.output;
    EXPECT_NE(end.output.find("\"2 printers selected.\""), std::string::npos) << end.output;
    EXPECT_EQ(end.output.find("Zeta 9"), std::string::npos) << "an unknown model is not offered";
    for (const char* printer : {"front", "back"}) {
        ASSERT_TRUE(sim.WaitForJobs(1, printer, std::chrono::seconds(20))) << printer;
        const auto jobs = sim.Jobs(printer);
        ASSERT_EQ(jobs.size(), 1u) << printer;
        EXPECT_EQ(jobs[0].Payload(), Bytes(pdf)) << printer;
    }
    EXPECT_TRUE(sim.Jobs("other").empty());

    // The settings file now names both printers, as output printers with one copy each.
    const std::string saved = [&] {
        std::ifstream in(program.dir / "config/Prindova/PDV.conf");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    EXPECT_NE(saved.find("PrinterNum=number:2"), std::string::npos) << saved;
    std::set<std::string> addresses;
    for (const char* address : {"10.213.0.20", "10.213.0.21"}) {
        if (saved.find(std::string("IP address=text:") + address) != std::string::npos)
            addresses.insert(address);
    }
    EXPECT_EQ(addresses.size(), 2u) << saved;
}

}  // namespace
}  // namespace pdv::test

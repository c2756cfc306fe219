// The simulator as a process: its configuration, its control channel, and many printers at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "TestTools.h"
#include "support/PrinterSim.h"

namespace pdv::sim {
namespace {

using pdv::test::PrinterSim;
using pdv::test::SimPrinterSetup;
using testing::RunTool;

// Every simulator in these tests uses the same port numbers, and printers are kept apart only by
// their loopback addresses, so two simulators clash only when an address repeats.
PrinterSim::Options Ports() {
    PrinterSim::Options options;
    options.snmpPort = 1161;
    options.printPort = 19100;
    return options;
}

class SimProcess : public ::testing::Test {
  protected:
    testing::Watchdog watchdog_{std::chrono::seconds(90)};
};

// Each case must fail to start. The reason only has to appear somewhere in Error(), so a longer
// message with context still passes. The last case uses an address outside 127.x, which the test
// expects the host cannot bind.
TEST_F(SimProcess, BadConfigurationEndsTheStartWithItsReason) {
    struct Case {
        const char* title;
        std::vector<SimPrinterSetup> printers;
        const char* reason;
    };
    const std::vector<Case> cases{
        {"unknown key", {{"p1", "127.0.77.10", {{"colour", "blue"}}}}, "unknown key colour"},
        {"bad value", {{"p1", "127.0.77.10", {{"print", "sometimes"}}}}, "bad value for print"},
        {"bad address", {{"p1", "127.0.77.300", {}}}, "bad value for address"},
        {"same address twice",
         {{"p1", "127.0.77.10", {}}, {"p2", "127.0.77.10", {}}},
         "already taken"},
        {"same name twice",
         {{"p1", "127.0.77.10", {}}, {"p1", "127.0.77.11", {}}},
         "defined twice"},
        {"no printer", {}, "no printer defined"},
        {"address that is not ours", {{"p1", "192.0.2.1", {}}}, "cannot bind"},
    };
    for (const auto& c : cases) {
        PrinterSim sim(c.printers, Ports());
        EXPECT_FALSE(sim.Ready()) << c.title;
        EXPECT_NE(sim.Error().find(c.reason), std::string::npos) << c.title << ": " << sim.Error();
    }
}

TEST_F(SimProcess, SecondSimulatorOnTheSameAddressIsRefused) {
    PrinterSim first({{"p1", "127.0.77.12", {}}}, Ports());
    ASSERT_TRUE(first.Ready()) << first.Error();
    PrinterSim second({{"p1", "127.0.77.12", {}}}, Ports());
    EXPECT_FALSE(second.Ready());
    EXPECT_NE(second.Error().find("cannot bind"), std::string::npos) << second.Error();
}

// Replies are compared whole, so any change in wording or field order fails here. STATS accepts a
// printer by name or by address, and "*" in SET targets every printer.
TEST_F(SimProcess, ControlCommandsGiveStableReplies) {
    PrinterSim sim({{"p1", "127.0.77.13", {}}, {"p2", "127.0.77.14", {}}}, Ports());
    ASSERT_TRUE(sim.Ready()) << sim.Error();
    const std::vector<std::pair<std::string, std::string>> cases{
        {"PING", "OK"},
        {"PRINTERS", "OK 2 p1 p2"},
        {"STATS p2", "OK requests=0 answers=0 accepted=0 open=0 received=0 jobs=0"},
        {"STATS 127.0.77.13", "OK requests=0 answers=0 accepted=0 open=0 received=0 jobs=0"},
        {"JOBS", "OK 0"},
        {"JOBS p1", "OK 0"},
        {"JOB 1", "ERR no job 1"},
        {"SET * location Same place", "OK"},
        {"SET p1 print maybe", "ERR bad value for print"},
        {"SET p1 address 127.0.77.99", "ERR address cannot change while running"},
        {"SET p1 colour blue", "ERR unknown key colour"},
        {"SET nobody print accept", "ERR unknown printer nobody"},
        {"SET p1", "ERR usage: SET PRINTER|* KEY VALUE"},
        {"STATS", "ERR usage: STATS PRINTER"},
        {"JOBS nobody", "ERR unknown printer nobody"},
        {"FLY away", "ERR unknown command FLY"},
        {"", "ERR empty command"},
    };
    // Commands run in list order, so the SET on "*" comes before the refused SETs that the SNMP
    // check below relies on not having changed anything.
    for (const auto& [command, reply] : cases) EXPECT_EQ(sim.Command(command), reply) << command;
    // The SET for every printer took effect on both; the refused ones changed nothing.
    for (const char* address : {"127.0.77.13:1161", "127.0.77.14:1161"}) {
        // Queries each printer over SNMP v1 with community public, a 2-second timeout and one
        // retry, for the object that carries the location set above.
        const auto got = RunTool(
            {"snmpget", "-v1", "-c", "public", "-t", "2", "-r", "1", address, "1.3.6.1.2.1.1.6.0"});
        EXPECT_NE(got.output.find("\"Same place\""), std::string::npos) << got.output;
    }
}

TEST_F(SimProcess, HundredsOfPrintersAnswerFromOneProcess) {
    // A single entry with count=250 expands into 250 printers named fleet-1 to fleet-250 on
    // consecutive addresses.
    PrinterSim sim({{"fleet", "127.0.80.200", {{"count", "250"}}}}, Ports());
    ASSERT_TRUE(sim.Ready()) << sim.Error();
    // Only the count is checked here; the names that follow are checked by address below.
    EXPECT_EQ(sim.Command("PRINTERS").substr(0, 7), "OK 250 ");
    struct Case {
        const char* address;
        const char* name;
    };
    // The addresses run on across the end of a /24.
    for (const Case& c : {Case{"127.0.80.200", "fleet-1"}, Case{"127.0.81.0", "fleet-57"},
                          Case{"127.0.81.193", "fleet-250"}}) {
        const auto got = RunTool({"snmpget", "-v1", "-c", "public", "-t", "2", "-r", "1",
                                  std::string(c.address) + ":1161", "1.3.6.1.2.1.1.5.0"});
        EXPECT_NE(got.output.find(std::string("STRING: \"") + c.name + "\""), std::string::npos)
            << c.address << ": " << got.output;
    }
}

// Starts the binary with only command-line options. A --set before any --printer reaches both
// printers, a --set after a --printer reaches only that printer, and a --printer without name= is
// named by its address.
TEST_F(SimProcess, CommandLineAloneDescribesPrinters) {
    // Writing and then removing a temporary file yields a unique unused path for the output
    // folder; the control socket takes the same path with -control appended.
    const std::string folder = testing::WriteTemporaryFile("pdv-sim-cli", "");
    std::remove(folder.c_str());
    const std::string control = folder + "-control";
    // Runs until told to stop over its control socket; meanwhile its printers are asked.
    testing::ToolResult run;
    // RunTool blocks until the simulator exits, so it runs on its own thread with a 30-second
    // limit while this thread queries the printers and then sends STOP.
    std::thread simulator([&] {
        run = RunTool(
            {PrinterSim::BinaryPath(), "--output", folder, "--control", control, "--snmp-port",
             "1161", "--set", "location=Everywhere", "--printer", "cli=127.0.77.15", "--set",
             "description=RV220 from the command line", "--printer", "127.0.77.16"},
            "", std::chrono::seconds(30));
    });
    // Nothing waits for READY first; a 1-second timeout with four retries gives the simulator time
    // to bind before the query gives up.
    const auto first =
        RunTool({"snmpget", "-v1", "-c", "public", "-t", "1", "-r", "4", "127.0.77.15:1161",
                 "1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.1.6.0", "1.3.6.1.2.1.25.3.2.1.3.1"});
    const auto second =
        RunTool({"snmpget", "-v1", "-c", "public", "-t", "1", "-r", "4", "127.0.77.16:1161",
                 "1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.1.6.0", "1.3.6.1.2.1.25.3.2.1.3.1"});
    const std::string stop = testing::WriteTemporaryFile("pdv-sim-stop", "STOP\n");
    // socat takes the STOP command on standard input, which RunTool only reads from a file.
    const auto stopped = RunTool({"socat", "-", "UNIX-CONNECT:" + control}, stop);
    // Joined before run is read, since the thread writes it; the STOP above is what lets the
    // thread return.
    simulator.join();
    std::filesystem::remove_all(folder);
    std::remove(stop.c_str());
    EXPECT_EQ(stopped.output, "OK\n");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.output.find("READY"), std::string::npos) << run.output;
    for (const char* part :
         {"STRING: \"cli\"", "STRING: \"Everywhere\"", "STRING: \"RV220 from the command line\""})
        EXPECT_NE(first.output.find(part), std::string::npos) << part << "\n" << first.output;
    // The second printer got no description, so its third object is expected to show "RV230"
    // instead.
    for (const char* part :
         {"STRING: \"127.0.77.16\"", "STRING: \"Everywhere\"", "STRING: \"RV230\""})
        EXPECT_NE(second.output.find(part), std::string::npos) << part << "\n" << second.output;
}

// --help must exit with 0 and print to standard output; each mistake must exit nonzero with its
// reason on standard error.
TEST_F(SimProcess, UsageOnRequestAndOnMistakes) {
    const auto help = RunTool({PrinterSim::BinaryPath(), "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("usage: printer-sim"), std::string::npos);
    struct Case {
        std::vector<std::string> args;
        const char* reason;
    };
    const std::vector<Case> cases{
        {{"--printer"}, "needs a value"},
        {{"--fly", "high"}, "unknown option --fly"},
        {{"--set", "nothing"}, "--set needs KEY=VALUE"},
        {{"--config", "/nonexistent/sim.ini"}, "cannot read"},
        {{"--printer", "p=127.0.77.17", "--set", "count=zero"}, "bad value for count"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv{PrinterSim::BinaryPath()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto result = RunTool(argv);
        // c.args[0] labels which case failed.
        EXPECT_NE(result.status, 0) << c.args[0];
        EXPECT_NE(result.errors.find(c.reason), std::string::npos) << result.errors;
    }
}

}  // namespace
}  // namespace pdv::sim

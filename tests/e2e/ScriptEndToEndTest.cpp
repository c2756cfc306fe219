// The program on the headless backend, its windows operated by a script (PDV_SCRIPT): the script
// reads the result window and closes it, and a script that waits in vain ends the program.

#include <gtest/gtest.h>

#include <string>

#include "e2e/InstalledProgram.h"
#include "support/PrinterSim.h"
#include "support/Watchdog.h"

namespace pdv::test {
namespace {

const std::string kSettings =
    "[PDV]\nPrinterNum=number:1\nCopies=number:1\nShowDialog=text:FALSE\n"
    "[PDV\\Printer00]\nModel Name=text:Acme LX500\nKindPort=number:0\n"
    "IP address=text:127.0.0.86\nOutPut=text:TRUE\nPrnCopies=number:1\n";

TEST(ScriptEndToEnd, TheScriptReadsTheResultWindowAndClosesIt) {
    Watchdog watchdog(std::chrono::seconds(50));
    PrinterSim sim({{"lx", "127.0.0.86", {{"description", "LX500"}, {"disks", "3"}}}});
    ASSERT_TRUE(sim.Ready()) << sim.Error();
    Installed program;
    program.Settings(kSettings);
    // Close comes on when the run has ended: every row is in by then.
    program.Script(
        "wait IDD_DLG_RESULT 30000\n"
        "enabled Close 30000\n"
        "dump\n"
        "press Close\n"
        "gone\n");
    const std::string pdf = std::string(PDV_SOURCE_DIR) + "/samples/sample.pdf";
    const RunEnd end = program.Wait(program.Start({pdf}, "headless"));

    EXPECT_EQ(end.status, 0) << program.Errors();
    EXPECT_EQ(program.Errors(), "");
    EXPECT_NE(end.output.find("window \"Prindova - Result\""), std::string::npos) << end.output;
    // The row: model, location, port, file and status.
    EXPECT_NE(end.output.find("\"Acme LX500\" \"\" \"127.0.0.86\" \"sample.pdf\" \"Sent\"\n"),
              std::string::npos)
        << end.output;
    ASSERT_TRUE(sim.WaitForJobs(1, "lx", std::chrono::seconds(10)));
    const auto jobs = sim.Jobs("lx");
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].language, "PDF");
    EXPECT_EQ(jobs[0].Payload(), Bytes(pdf));
}

// Nobody operates the windows without a script, nor once the script is over: a window that
// waits for a person ends by itself, as on the console with nobody at the keyboard.
TEST(ScriptEndToEnd, WithoutAScriptOrAfterItNobodyIsWaitedFor) {
    const std::string scripts[] = {"", "wait IDD_DLG_RESULT 30000\n"};
    for (const std::string& script : scripts) {
        Watchdog watchdog(std::chrono::seconds(50));
        PrinterSim sim({{"lx", "127.0.0.86", {{"description", "LX500"}, {"disks", "3"}}}});
        ASSERT_TRUE(sim.Ready()) << sim.Error();
        Installed program;
        program.Settings(kSettings);
        if (!script.empty()) program.Script(script);
        const std::string pdf = std::string(PDV_SOURCE_DIR) + "/samples/sample.pdf";
        const RunEnd end = program.Wait(program.Start({pdf}, "headless"));
        EXPECT_EQ(end.status, 0) << script << end.output << program.Errors();
        ASSERT_TRUE(sim.WaitForJobs(1, "lx", std::chrono::seconds(10))) << script;
        EXPECT_EQ(sim.Jobs("lx")[0].Payload(), Bytes(pdf)) << script;
    }
}

TEST(ScriptEndToEnd, AScriptThatFailsEndsTheProgramNamingItsLine) {
    struct Case {
        std::string script;
        std::string error;  // after "PDV: script <file> "
    };
    const Case cases[] = {
        // The result window waits for a person: only the script's time-out ends this run.
        {"wait IDD_DLG_RESULT 30000\nwait IDD_NEVER 1500\n",
         "line 2: no window IDD_NEVER within 1500 ms\n"},
        {"# nothing runs\nwait IDD_DLG_RESULT soon\n",
         "line 2: a time-out in milliseconds expected, not \"soon\"\n"},
    };
    for (const Case& c : cases) {
        Watchdog watchdog(std::chrono::seconds(40));
        PrinterSim sim({{"lx", "127.0.0.86", {{"description", "LX500"}}}});
        ASSERT_TRUE(sim.Ready()) << sim.Error();
        Installed program;
        program.Settings(kSettings);
        program.Script(c.script);
        const RunEnd end = program.Wait(
            program.Start({std::string(PDV_SOURCE_DIR) + "/samples/sample.pdf"}, "headless"));
        EXPECT_EQ(end.status, 3) << c.script;
        EXPECT_EQ(program.Errors(), "PDV: script " + (program.dir / "script.txt") + " " + c.error);
    }
}

}  // namespace
}  // namespace pdv::test

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/InstalledProgram.h"
#include "support/Watchdog.h"
#include "support/MonitorFolder.h"
#include "support/Cupsd.h"
#include "support/PrinterSim.h"
#include "support/TempDir.h"
#include "test-monitor/TestMonitor.h"

namespace pdv::test {
namespace {

TEST(EndToEnd, NetworkAndLocalPrintersGetExactlyTheJobsTheRowsReport) {
    Watchdog watchdog(std::chrono::seconds(50));
    PrinterSim sim({{"lx", "127.0.0.42", {{"description", "LX500"}, {"disks", "3"}}},
                    {"mx", "127.0.0.43", {{"description", "MX100"}}},
                    {"local", "127.0.0.44", {}}});
    ASSERT_TRUE(sim.Ready()) << sim.Error();
    // The local printer: a raw queue of a private print server, printing on the third virtual
    // printer, and its status monitor reporting an RV230 that reads PDF.
    const std::string uri = "socket://127.0.0.44:9100";
    const std::string monitorName = UniqueMonitorName("e2e");
    UseOwnMonitorFolder();
    Cupsd server;
    ASSERT_TRUE(server.Running()) << "private cupsd did not start";
    ASSERT_TRUE(server.AddRawQueue(
        "rv230", uri, "Room 3",
        {"pdv-monitor-default=" + monitorName, "pdv-monitor-user-default=" + CurrentUserName()}))
        << server.ErrorLog();
    TestMonitor monitor(monitorName);
    ASSERT_TRUE(monitor.Serving());
    monitor.StageForWake("rv230", uri,
                         BuildSection({"Acme", "RV230", "PJL,PCL,POSTSCRIPT", 0, 0, 0, 2, 3}));
    Installed program;
    program.Settings(
        "[PDV]\nPrinterNum=number:3\nCopies=number:1\nShowDialog=text:FALSE\n"
        "[PDV\\Printer00]\nModel Name=text:Acme LX500\nKindPort=number:0\n"
        "IP address=text:127.0.0.42\nOutPut=text:TRUE\nPrnCopies=number:1\n"
        "[PDV\\Printer01]\nModel Name=text:Acme MX100\nKindPort=number:0\n"
        "IP address=text:127.0.0.43\nOutPut=text:TRUE\nPrnCopies=number:1\n"
        "[PDV\\Printer02]\nModel Name=text:Acme RV230\nKindPort=number:2\nPort=text:" +
        uri +
        "\nDriver Name=text:rv230\nPrint Name=text:raw\nOutPut=text:TRUE\n"
        "PrnCopies=number:1\n");
    const std::string samples = std::string(PDV_SOURCE_DIR) + "/samples/";
    // A file named as a PDF that is none: no model takes it.
    const std::string notPdf = program.dir.Write("letter.pdf", "Dear printer, this is text.\n");
    const auto [status, output] =
        program.Run({samples + "sample.pdf", samples + "sample-mixed.tif", notPdf});

    // The MX100 has no PDF interpreter, and the false PDF fails everywhere: not all was sent.
    EXPECT_EQ(status, 1) << output;
    const std::vector<std::string> expectedRows = {
        "127.0.0.42 letter.pdf File type not supported",
        "127.0.0.42 sample-mixed.tif Sent",
        "127.0.0.42 sample.pdf Sent",
        "127.0.0.43 letter.pdf File type not supported",
        "127.0.0.43 sample-mixed.tif Sent",
        "127.0.0.43 sample.pdf File type not supported",
        uri + " (rv230) letter.pdf File type not supported",
        uri + " (rv230) sample-mixed.tif Sent",
        uri + " (rv230) sample.pdf Sent",
    };
    EXPECT_EQ(ResultRows(output), expectedRows) << output;

    const auto pdf = Bytes(samples + "sample.pdf");
    const auto refused = Bytes(notPdf);
    ASSERT_TRUE(sim.WaitForJobs(2, "local", std::chrono::seconds(30))) << server.ErrorLog();
    for (const char* printer : {"lx", "mx", "local"}) {
        SCOPED_TRACE(printer);
        int pdfJobs = 0, tiffPages = 0;
        for (const SimJob& job : sim.Jobs(printer)) {
            if (job.data.empty()) continue;  // a connection given up after a refused file
            EXPECT_TRUE(job.uelAtStart);
            EXPECT_TRUE(job.closingUel);
            EXPECT_NE(job.Payload(), refused);
            if (job.language == "PDF") {
                ++pdfJobs;
                EXPECT_EQ(job.Payload(), pdf);
            } else if (job.language == "TIFF" || job.language == "JPEG") {
                ++tiffPages;
            } else {
                ADD_FAILURE() << "unexpected job in " << job.language;
            }
        }
        // The mixed TIFF goes page by page, each in its page's language: two jobs.
        EXPECT_EQ(tiffPages, 2);
        EXPECT_EQ(pdfJobs, std::string(printer) == "mx" ? 0 : 1);
    }
}

}  // namespace
}  // namespace pdv::test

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

#include "looper/Watchdog.h"
#include "spool/MonitorFolder.h"
#include "support/Cupsd.h"
#include "support/PrinterSim.h"
#include "support/TempDir.h"
#include "test-monitor/TestMonitor.h"

extern char** environ;

namespace pdv::test {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The program on a temporary installation: itself and the sample installation's files.
class Installed {
  public:
    Installed() {
        fs::copy_file(std::string(PDV_BINARY_DIR) + "/src/PDV", dir / "PDV");
        for (const auto& entry : fs::directory_iterator(std::string(PDV_SOURCE_DIR) + "/dist"))
            fs::copy_file(entry.path(), dir / entry.path().filename().string());
        fs::create_directories(dir / "config/Prindova");
        fs::create_directories(dir / "run");
        fs::permissions(dir / "run", fs::perms::owner_all);
    }
    void Settings(const std::string& text) const { dir.Write("config/Prindova/PDV.conf", text); }

    // Runs the program with the console interface; its exit status and standard output.
    std::pair<int, std::string> Run(const std::vector<std::string>& files) const {
        std::vector<std::string> args{dir / "PDV"};
        args.insert(args.end(), files.begin(), files.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<std::string> env{"PDV_UI=console", "XDG_CONFIG_HOME=" + (dir / "config"),
                                     "XDG_RUNTIME_DIR=" + (dir / "run"), "PDV_KEYRING=off",
                                     "PATH=/usr/bin:/bin"};
        // The private print server and the status monitor of the local printer.
        for (const char* name : {"CUPS_SERVER", "PDV_MONITOR_DIR"})
            if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string out = dir / "stdout.txt";
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return {-1, ""};
        int status = 0;
        waitpid(pid, &status, 0);
        std::ostringstream text;
        text << std::ifstream(out).rdbuf();
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
    }

    TempDir dir;
};

// The result rows of the console output: printer address, file name and status of each.
std::vector<std::string> ResultRows(const std::string& output) {
    std::vector<std::string> rows;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("row\t", 0) != 0) continue;
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string x; std::getline(fields, x, '\t');) f.push_back(x);
        if (f.size() == 8) rows.push_back(f[5] + " " + f[6] + " " + f[7]);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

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
        uri + "\nDriver Name=text:rv230\nPrint Name=text:raw\nOutPut=text:TRUE\n"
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

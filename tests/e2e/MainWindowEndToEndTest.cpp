// The main window of the installed program as a user meets it: files added, ordered and removed,
// printers chosen through the selection window, copies, options, password and department code
// set, and the printers get exactly the jobs those choices make; the next start shows the same
// choices. Apply and Cancel keep or drop what was changed, and the console lists the window and
// takes its Cancel.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "app/ModelProfiles.h"
#include "app/PersistentSettings.h"
#include "app/SetupRecord.h"
#include "delivery/JobHeader.h"
#include "e2e/InstalledProgram.h"
#include "platform/store/SettingsStore.h"
#include "support/KeyringBus.h"
#include "support/NetNamespaces.h"
#include "support/PrinterSim.h"
#include "support/Watchdog.h"

namespace pdv::test {
namespace {

std::string OnePrinter(const std::string& address, bool showDialog = true) {
    return std::string("[PDV]\nPrinterNum=number:1\nCopies=number:2\nCopyMode=text:TRUE\n") +
           "ShowDialog=text:" + (showDialog ? "TRUE" : "FALSE") +
           "\n[PDV\\Printer00]\nModel Name=text:Acme LX500\nKindPort=number:0\n"
           "IP address=text:" +
           address + "\nOutPut=text:TRUE\nPrnCopies=number:2\n";
}

// The line of a window dump that describes control `id`; empty when there is none.
std::string ControlLine(const std::string& dump, int id) {
    std::istringstream lines(dump);
    const std::string prefix = std::to_string(id) + " ";
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(prefix, 0) == 0) return line;
    return {};
}

// The settings as the next start reads them, without asking any keyring.
PrintSettings SavedSettings(const Installed& program, const SetupRecord& setup) {
    setenv("PDV_KEYRING", "off", 1);
    SettingsStore store(program.dir / "config/Prindova/PDV.conf");
    PersistentSettings profile(store, setup, 49);
    PrintSettings s;
    int32_t live = 0;
    EXPECT_EQ(profile.LoadSettings(s, live), 1);
    return s;
}

TEST(MainWindowEndToEnd, ApplyKeepsTheChoicesAndCancelDropsThem) {
    struct Case {
        const char* title;
        bool apply;
        const char* copiesSaved;
    };
    const Case cases[] = {{"Apply, then Cancel", true, "Copies=number:3"},
                          {"Cancel alone", false, "Copies=number:2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Watchdog watchdog(std::chrono::seconds(50));
        PrinterSim sim({{"lx", "127.0.94.2", {{"description", "LX500"}, {"disks", "3"}}}});
        ASSERT_TRUE(sim.Ready()) << sim.Error();
        Installed program;
        program.Settings(OnePrinter("127.0.94.2"));
        program.Script(std::string("wait IDD_PRINDOVA_DIALOG\nspin 1042 +1\n") +
                       (c.apply ? "press Apply\n" : "") + "press Cancel\ngone\n");
        const std::string pdf = std::string(PDV_SOURCE_DIR) + "/samples/sample.pdf";
        const RunEnd end = program.Wait(program.Start({pdf}, "headless"));

        // Nothing was printed, by the user's choice.
        EXPECT_EQ(end.status, 1) << program.Errors();
        EXPECT_EQ(program.Errors(), "");
        EXPECT_TRUE(sim.Jobs("lx").empty());
        EXPECT_NE(program.SavedSettings().find(c.copiesSaved), std::string::npos)
            << program.SavedSettings();
    }
}

TEST(MainWindowEndToEnd, TheConsoleListsTheWindowAndTakesItsCancel) {
    Watchdog watchdog(std::chrono::seconds(50));
    PrinterSim sim({{"lx", "127.0.94.3", {{"description", "LX500"}, {"disks", "3"}}}});
    ASSERT_TRUE(sim.Ready()) << sim.Error();
    Installed program;
    program.Settings(OnePrinter("127.0.94.3"));
    const std::string pdf = std::string(PDV_SOURCE_DIR) + "/samples/sample.pdf";
    const auto [status, output] = program.Run({pdf});

    EXPECT_EQ(status, 1) << output;
    // Its file and its printer, one row each, as the window shows them.
    EXPECT_NE(output.find("row\tPrindova\t0\t1\t" + pdf + "\n"), std::string::npos) << output;
    EXPECT_NE(output.find("row\tPrindova\t0\tAcme LX500\t\t127.0.94.3"), std::string::npos)
        << output;
    EXPECT_EQ(program.Errors(),
              "summary: nothing was sent: the main window was cancelled; exit status 1\n");
    EXPECT_TRUE(sim.Jobs("lx").empty());
}

// What one printer must receive for the files in order: each job as the job header code makes
// it for the settings, the printer's copies and capabilities, with the identity and time lines
// the program wrote (they depend on the machine and the moment).
std::vector<std::vector<uint8_t>> ExpectedJobs(PrintSettings settings, const ModelProfile& model,
                                               uint16_t copies,
                                               const std::vector<std::string>& files,
                                               const std::vector<SimJob>& received) {
    std::vector<std::vector<uint8_t>> jobs;
    JobHeader header(settings);
    const PrinterCaps caps = CapHardDisk | CapPdfInterpreter | CapPdfPassword;
    for (std::size_t i = 0; i < files.size() && i < received.size(); ++i) {
        std::tm when{};
        for (const std::string& line : received[i].pjl) {
            auto value = [&](const char* key) -> std::optional<std::string> {
                const std::string k = std::string("@PJL JOB ") + key + "=\"";
                if (line.rfind(k, 0) != 0 || line.back() != '"') return std::nullopt;
                return line.substr(k.size(), line.size() - k.size() - 1);
            };
            if (auto owner = value("OWNER")) settings.UserName = *owner;
            if (auto host = value("HOST")) settings.ComputerName = *host;
            if (auto address = value("PCIP")) {
                settings.HostAddressText = *address;
                settings.HostAddressValid = 1;
            }
            if (auto time = value("TIME")) strptime(time->c_str(), "%Y:%m:%d %H:%M:%S", &when);
        }
        const std::vector<uint8_t> data = Bytes(files[i]);
        const JobPrinter printer{&model, caps, copies};
        EXPECT_EQ(header.MatchFileType(printer, files[i], data.size(), data), kResultSent);
        const std::string head = header.ComposeJobHeader(printer, files[i], 0, data.size(), when);
        std::vector<uint8_t> job(head.begin(), head.end());
        for (int pass = 0; pass < header.Passes(); ++pass)
            job.insert(job.end(), data.begin(), data.end());
        const std::string trailer = JobHeader::Trailer(header.TypeCode(), data.back());
        job.insert(job.end(), trailer.begin(), trailer.end());
        jobs.push_back(std::move(job));
    }
    return jobs;
}

TEST(MainWindowEndToEnd, ANewUsersChoicesArePrintedExactlyAndShownAgainAtTheNextStart) {
    if (const std::string why = NetNamespaces::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    Watchdog watchdog(std::chrono::seconds(180));
    NetNamespaces ns;
    ASSERT_TRUE(ns.ok());
    ASSERT_TRUE(ns.AddPeerAddresses(20, 21));
    PrinterSim::Options options;
    options.networkNamespace = ns.peers();
    options.broadcastInterface = "vp";
    PrinterSim sim({{"front",
                     "10.213.0.20",
                     {{"description", "Acme LX500"}, {"location", "Front desk"}, {"disks", "3"}}},
                    {"back",
                     "10.213.0.21",
                     {{"description", "Acme LX500"}, {"location", "Back office"}, {"disks", "3"}}}},
                   options);
    ASSERT_TRUE(sim.Ready()) << sim.Error();
    KeyringBus keyring(ns.client());
    ASSERT_TRUE(keyring.Running()) << "no session bus with a keyring could be started";

    Installed program;
    program.networkNamespace = ns.client();
    program.keyring = true;
    program.environment = keyring.environment;
    program.SetupValue("RetryTime", "1");
    // The front printer is configured already; the back one is found by the selection's search.
    program.Settings(
        "[PDV]\nPrinterNum=number:1\nCopies=number:1\nCopyMode=text:TRUE\nShowDialog=text:TRUE\n"
        "Time Out=number:1\n[PDV\\Printer00]\nModel Name=text:Acme LX500\n"
        "Location=text:Front desk\nKindPort=number:0\nIP address=text:10.213.0.20\n"
        "OutPut=text:TRUE\nPrnCopies=number:1\n");
    std::vector<std::string> files;
    for (const char* name : {"one", "two", "three", "four"})
        files.push_back(
            program.dir.Write(std::string("files/") + name + ".pdf",
                              std::string("%PDF-1.4\n% the file ") + name + "\n%%EOF\n"));
    program.Script(
        "wait IDD_PRINDOVA_DIALOG\n"
        // Three by the open-file dialog, one dropped: one two three four.
        "press Add\n"
        "files " +
        files[0] + " " + files[1] + " " + files[2] +
        "\n"
        "drop " +
        files[3] +
        "\n"
        // four up (one two four three), one down (two one four three), one deleted.
        "select 1060 3\nclick 1062\n"
        "select 1060 0\nclick 1063\n"
        "select 1060 1\nclick 1025\n"
        // The back printer joins the front one.
        "press Select...\n"
        "wait IDD_SEARCHING 20000\n"
        "gone 30000\n"
        "wait IDD_SELECT_PRINTER\n"
        "select 1068 0\n"
        "press Add\n"
        "press OK\n"
        "gone\n"
        "wait IDD_PRINDOVA_DIALOG\n"
        // 7 copies over both printers (4 and 3), collated.
        "spin 1042 +1\nspin 1042 +1\nspin 1042 +1\nspin 1042 +1\nspin 1042 +1\nspin 1042 +1\n"
        "click 1071\n"
        "click 1034\n"
        // A4, both sides flipped on the long edge.
        "press Option...\n"
        "wait IDD_PRINDOVA_OPTION\n"
        "choose 1020 0\n"
        "click 1009\n"
        "press OK\n"
        "gone\n"
        "wait IDD_PRINDOVA_DIALOG\n"
        "type 1044 s3cretpass\n"
        "click 1045\n"
        "type 1050 A12\n"
        "dump\n"
        "press Print\n"
        "gone\n"
        "wait IDD_DLG_RESULT 30000\n"
        "enabled Close 60000\n"
        "press Close\n"
        "gone\n");
    const RunEnd end = program.Wait(program.Start({}, "headless"));
    EXPECT_EQ(end.status, 0) << end.output << program.Errors();

    // What was chosen is kept, the password in the keyring and not in the settings file.
    const SetupRecord setup = ReadSetupRecord(program.dir.path());
    PrintSettings chosen = SavedSettings(program, setup);
    EXPECT_EQ(chosen.PrinterNum, 2);
    EXPECT_EQ(chosen.Copies, 7);
    EXPECT_EQ(chosen.CopyMode, 0);
    EXPECT_EQ(chosen.Collate, 1);
    EXPECT_EQ(chosen.Duplex, kDuplexLongEdge);
    EXPECT_EQ(chosen.PaperSize.view(), "A4");
    EXPECT_EQ(chosen.DeptCode.view(), "A12");
    // Read without a keyring, the settings hold no password.
    EXPECT_EQ(chosen.Password.view(), "");
    {
        SettingsStore store(program.dir / "config/Prindova/PDV.conf");
        const auto stored = store.GetBinary("PDV", "EncPassword");
        EXPECT_TRUE(!stored || stored->empty());
    }
    EXPECT_EQ(chosen.Printers[0].Port.view(), "10.213.0.20");
    EXPECT_EQ(chosen.Printers[1].Port.view(), "10.213.0.21");
    EXPECT_EQ(chosen.Printers[0].PrnCopies, 4);
    EXPECT_EQ(chosen.Printers[1].PrnCopies, 3);

    // Each printer got the three files left, in their order, exactly as the job header code
    // makes them for these choices.
    std::vector<ModelProfile> models;
    int32_t deptCodeEnabled = 0;
    FileCheckTexts texts;
    ASSERT_TRUE(LoadModelProfiles(setup, models, deptCodeEnabled, texts));
    const ModelProfile* lx500 = nullptr;
    for (const ModelProfile& m : models)
        if (m.MachineName == "Acme LX500") lx500 = &m;
    ASSERT_NE(lx500, nullptr);
    PrintSettings expected = chosen;
    expected.Models = &models;
    expected.DeptCodeEnabled = deptCodeEnabled;
    expected.Password = "s3cretpass";
    const std::vector<std::string> printed = {files[1], files[3], files[2]};
    const struct {
        const char* name;
        uint16_t copies;
    } printers[] = {{"front", 4}, {"back", 3}};
    for (const auto& printer : printers) {
        SCOPED_TRACE(printer.name);
        ASSERT_TRUE(sim.WaitForJobs(3, printer.name, std::chrono::seconds(20)));
        const std::vector<SimJob> jobs = sim.Jobs(printer.name);
        ASSERT_EQ(jobs.size(), 3u);
        const auto want = ExpectedJobs(expected, *lx500, printer.copies, printed, jobs);
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            EXPECT_EQ(std::string(jobs[i].data.begin(), jobs[i].data.end()),
                      std::string(want[i].begin(), want[i].end()))
                << "job " << i;
        }
    }

    // A password planted in the settings file is not what the next start uses while the
    // keyring answers.
    {
        SettingsStore store(program.dir / "config/Prindova/PDV.conf");
        PersistentSettings profile(store, setup, 49);
        PrintSettings bait = chosen;
        bait.Password = "bait";
        ASSERT_TRUE(profile.SaveAllSettings(bait));
    }
    ASSERT_NE(program.SavedSettings().find("EncPassword"), std::string::npos);

    // The next start shows every choice again and prints with the keyring's password.
    program.Script(
        "wait IDD_PRINDOVA_DIALOG\n"
        "dump\n"
        "press Print\n"
        "gone\n"
        "wait IDD_DLG_RESULT 30000\n"
        "enabled Close 60000\n"
        "press Close\n"
        "gone\n");
    const RunEnd again = program.Wait(program.Start({files[0]}, "headless"));
    EXPECT_EQ(again.status, 0) << again.output << program.Errors();
    const std::string dump = again.output;
    EXPECT_NE(ControlLine(dump, 1019).find("text=\"7\""), std::string::npos) << dump;
    EXPECT_NE(ControlLine(dump, 1071).find("checked=1"), std::string::npos) << dump;
    EXPECT_NE(ControlLine(dump, 1072).find("checked=0"), std::string::npos) << dump;
    EXPECT_NE(ControlLine(dump, 1034).find("checked=1"), std::string::npos) << dump;
    EXPECT_NE(ControlLine(dump, 1045).find("checked=1"), std::string::npos) << dump;
    EXPECT_NE(ControlLine(dump, 1044).find("text=\"**********\""), std::string::npos) << dump;
    EXPECT_NE(ControlLine(dump, 1050).find("text=\"A12\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"Front desk\" \"10.213.0.20\" \"4\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"Back office\" \"10.213.0.21\" \"3\""), std::string::npos) << dump;
    for (const auto& printer : printers) {
        SCOPED_TRACE(printer.name);
        ASSERT_TRUE(sim.WaitForJobs(4, printer.name, std::chrono::seconds(20)));
        const std::vector<SimJob> jobs = sim.Jobs(printer.name);
        ASSERT_EQ(jobs.size(), 4u);
        const auto& lines = jobs[3].pjl;
        EXPECT_NE(std::find(lines.begin(), lines.end(), "@PJL SET PDFPASSWORD=s3cretpass"),
                  lines.end());
    }
}

}  // namespace
}  // namespace pdv::test

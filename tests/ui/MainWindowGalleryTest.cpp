// The main window in the dialog gallery, on sample contents, operated by a script on the headless
// backend: what it shows, its system menu, Help, and what it leaves when it closes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/Watchdog.h"

namespace pdv::test {
namespace {

const std::string kGalleryFolder = PDV_BINARY_DIR "/tools/dialog-gallery";

ProgramResult RunScripted(const std::string& script, std::vector<std::string> files = {}) {
    TempDir dir;
    const std::string file = dir.Write("main.script", script);
    std::vector<std::string> command = {"/usr/bin/env",       "PDV_UI=headless",
                                        "PDV_SCRIPT=" + file, kGalleryFolder + "/dialog-gallery",
                                        "--window",           "IDD_PRINDOVA_DIALOG"};
    command.insert(command.end(), files.begin(), files.end());
    return RunProgram(command);
}

// Each part is found in the output, in this order.
void ExpectInOrder(const std::string& out, const std::vector<std::string>& parts) {
    std::size_t from = 0;
    for (const std::string& part : parts) {
        SCOPED_TRACE(part);
        const std::size_t at = out.find(part, from);
        ASSERT_NE(at, std::string::npos) << out;
        from = at + part.size();
    }
}

TEST(MainWindowGallery, ShowsItsSamplesOpensItsMenuWindowsAndReportsTheChoices) {
    Watchdog watchdog{std::chrono::seconds(60)};
    const ProgramResult run = RunScripted(
        "wait IDD_PRINDOVA_DIALOG\n"
        "dump\n"
        "press Help\n"
        "menu 4005\n"
        "wait IDD_SUPPORT_MODEL\n"
        "dump\n"
        "press OK\n"
        "gone\n"
        "wait IDD_PRINDOVA_DIALOG\n"
        "menu 16\n"
        "wait IDD_ABOUTBOX\n"
        "press OK\n"
        "gone\n"
        "wait IDD_PRINDOVA_DIALOG\n"
        "check 1057 2 on\n"
        "press Print\n"
        "gone\n");
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
    ExpectInOrder(
        run.Output,
        {// The three sample files beside the tool, three printers, the last one unchecked.
         "\"1\" \"" + kGalleryFolder + "/samples/sample.pdf\"",
         "\"2\" \"" + kGalleryFolder + "/samples/sample-g4-le.tif\"",
         "\"3\" \"" + kGalleryFolder + "/samples/sample.jpg\"",
         "row 0 data=0 state=4 colour=000000 \"Acme LX500\" \"Front desk\" \"192.168.1.20\" \"2\"",
         "row 1 data=0 state=4 colour=000000 \"Acme MX100\" \"Mail room\" \"192.168.1.31\" \"2\"",
         "row 2 data=0 state=0 colour=000000 \"Acme RV230\" \"Reception\" \"192.168.1.40\" \"0\"",
         // Help opens nothing.
         "help\t" + kGalleryFolder + "/sample-installation/PDV.html\n",
         // The supported-model list, then the version window.
         "window \"Suppor Model\"",
         // Print: the third printer checked takes its copies too.
         "result\tOK\n", "file\t" + kGalleryFolder + "/samples/sample.pdf\n",
         "printer\tAcme LX500\t192.168.1.20\toutput 1\tcopies 2\n",
         "printer\tAcme MX100\t192.168.1.31\toutput 1\tcopies 2\n",
         "printer\tAcme RV230\t192.168.1.40\toutput 1\tcopies 2\n", "copies\t2\n",
         "copy-mode\tdelivery\n", "password\tempty\n"});
    // The supported-model list holds the sample installation's models (in its own order).
    const std::size_t list = run.Output.find("window \"Suppor Model\"");
    const std::string models = run.Output.substr(list, run.Output.find("result\t") - list);
    for (const char* model :
         {"\"Acme LX500\" \"2.10\"", "\"Acme MX100\" \"1.02\"", "\"Acme RV230\" \"1.00\""})
        EXPECT_NE(models.find(model), std::string::npos) << model << "\n" << models;
}

TEST(MainWindowGallery, ListsTheFilesGivenAndCancelLeavesThemAsTheyWere) {
    Watchdog watchdog{std::chrono::seconds(60)};
    const std::string samples = PDV_SOURCE_DIR "/samples/";
    const ProgramResult run = RunScripted(
        "wait IDD_PRINDOVA_DIALOG\n"
        "check 1057 0 off\n"
        "press Cancel\n"
        "gone\n",
        {samples + "sample.pcl", samples + "sample.jpg"});
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
    ExpectInOrder(run.Output, {"result\tCancel\n", "file\t" + samples + "sample.pcl\n",
                               "file\t" + samples + "sample.jpg\n", "printer\tAcme LX500"});
    EXPECT_EQ(run.Output.find("sample.pdf"), std::string::npos) << run.Output;
}

}  // namespace
}  // namespace pdv::test

// The way on through the main window: when it opens, what its Print and Cancel keep and print,
// and the command of another program that ends it and prints at once with what was saved.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/net/CommandSocket.h"
#include "program/PrintNow.h"
#include "program/WayOnFixture.h"
#include "ui/CMainDlg.h"
#include "ui/CSelectPrinterDlg.h"

namespace pdv::test {
namespace {

constexpr const char* kMainWindow = "IDD_PRINDOVA_DIALOG";

// One network printer of a model that takes PDF files (it has the hard disk they need), printing
// every copy itself.
std::string Profile(bool showDialog, bool output = true) {
    return std::string("[PDV]\nPrinterNum=number:1\nCopies=number:2\nCopyMode=text:TRUE\n") +
           "ShowDialog=text:" + (showDialog ? "TRUE" : "FALSE") + "\n" +
           "[PDV\\Printer00]\nModel Name=text:Model A\nKindPort=number:0\n"
           "IP address=text:127.0.0.2\nOutPut=text:" +
           (output ? "TRUE" : "FALSE") + "\nPrnCopies=number:2\n";
}

class WayOnMainWindow : public WayOnFixture {
  protected:
    WayOnMainWindow() {
        // The result window closes by itself soon after its run.
        std::string& setup = install.files["PDV.ini"];
        setup.replace(setup.find("AutoCloseTime=5"), 15, "AutoCloseTime=1");
    }
    std::string File(const std::string& name) {
        return install.folder.Write("files/" + name, "%PDF-1.4 " + name);
    }
    // What another program of the user sends: the command of `PDV --print-now`.
    int PrintNow() { return SendPrintNow(ReadSetupRecord(install.folder / "install")); }
    // The copy count of the window, one step up (the window's working copy only).
    void OneCopyMore(Hwnd window) {
        ASSERT_TRUE(driver->Spin(window, IDC_SPIN_COPIES, +1));
        EXPECT_EQ(driver->Text(window, IDC_EBOX_NUM_COPIES), "3");
    }
};

TEST_F(WayOnMainWindow, TheWindowOpensWhenWantedWithoutFilesOrAfterTheWarning) {
    struct Case {
        const char* title;
        bool showDialog;
        bool output;
        bool file;
        bool warning;  // IDS_SELECT_ERROR first
    };
    const Case cases[] = {
        {"window wanted", true, true, true, false},
        {"no file given, window switched off", false, true, false, false},
        {"no printer marked for output", false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        install.WriteProfile(Profile(c.showDialog, c.output));
        ui->TakeBoxes();
        std::vector<std::string> arguments;
        if (c.file) arguments.push_back(File("a.pdf"));
        Start(arguments);
        const auto window = driver->WaitForWindow(kMainWindow);
        ASSERT_TRUE(window);
        const auto boxes = Boxes();
        if (c.warning) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, "No printer is marked for output.");
            EXPECT_EQ(boxes[0].caption, "Prindova Test");
            EXPECT_EQ(boxes[0].icon, MessageBoxIcon::Warning);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        ASSERT_TRUE(driver->Click(*window, IDC_BTN_CANCEL));
        Join();
        EXPECT_EQ(app->ExitCode(), 1);
        EXPECT_TRUE(Targets().empty());
        driver.reset();
    }
}

TEST_F(WayOnMainWindow, PrintKeepsTheWindowsChoicesAndPrintsWithThem) {
    install.WriteProfile(Profile(true));
    const std::string a = File("a.pdf");
    Start({a});
    const auto window = driver->WaitForWindow(kMainWindow);
    ASSERT_TRUE(window);
    OneCopyMore(*window);
    ASSERT_TRUE(driver->Click(*window, IDC_BTN_PRINT));
    Join();

    EXPECT_EQ(app->ExitCode(), 0);
    const auto targets = Targets();
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets.at(0).PrnCopies, 3);
    const auto jobs = Jobs(0);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].path, a);
    // Saved for the next start, and the application's settings are the window's.
    EXPECT_EQ(Reloaded().Copies, 3);
    EXPECT_EQ(Reloaded().Printers[0].PrnCopies, 3);
    EXPECT_EQ(app->Settings.Copies, 3);
}

TEST_F(WayOnMainWindow, CancelPrintsNothingAndKeepsOnlyChangedSearchSettings) {
    struct Case {
        const char* title;
        bool editSearch;  // the search settings changed through Select... first
    };
    const Case cases[] = {{"Cancel alone", false}, {"after editing the search settings", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        install.WriteProfile(Profile(true));
        edit.reset();
        if (c.editSearch) {
            edit = EditedSearchSettings();
        }
        Start({File("a.pdf")});
        const auto window = driver->WaitForWindow(kMainWindow);
        ASSERT_TRUE(window);
        OneCopyMore(*window);
        if (c.editSearch) {
            ASSERT_TRUE(driver->Click(*window, IDC_BTN_SEARCH));
            const auto selection = driver->WaitForWindow("IDD_SELECT_PRINTER");
            ASSERT_TRUE(selection);
            ASSERT_TRUE(driver->Click(*selection, IDC_SELECT_SETTING));
            ASSERT_TRUE(driver->Click(*selection, IDCANCEL));
            ASSERT_TRUE(driver->WaitForClose(*selection));
        }
        ASSERT_TRUE(driver->Click(*window, IDC_BTN_CANCEL));
        Join();

        EXPECT_EQ(app->ExitCode(), 1);
        EXPECT_TRUE(Targets().empty());
        const PrintSettings saved = Reloaded();
        EXPECT_EQ(saved.Copies, 2);
        EXPECT_EQ(saved.Printers[0].PrnCopies, 2);
        EXPECT_EQ(saved.TimeOut, c.editSearch ? 25 : 3);
        EXPECT_EQ(saved.UseIpOption, c.editSearch ? 1 : 0);
        EXPECT_EQ(saved.Addresses.size(), c.editSearch ? 1u : 0u);
        driver.reset();
    }
}

// The command ends the window as the registered message does, on either kind of program thread
// and also while a window of its own is open over it; the run that follows prints the saved
// copies of the files listed then, not what the window shows.
TEST_F(WayOnMainWindow, TheCommandPrintsTheSavedSettingsWithTheFilesListedNow) {
    struct Case {
        const char* title;
        ProgramThread thread;
        bool selectionOpen;
    };
    const Case cases[] = {
        {"program thread without a loop", ProgramThread::Plain, false},
        {"program thread of the framework", ProgramThread::Framework, false},
        {"the selection window open over it", ProgramThread::Plain, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        install.WriteProfile(Profile(true));
        const std::string a = File("a.pdf");
        const std::string b = File("b.pdf");
        Start({a}, c.thread);
        const auto window = driver->WaitForWindow(kMainWindow);
        ASSERT_TRUE(window);
        OneCopyMore(*window);
        ASSERT_TRUE(driver->DropFiles(*window, {b}));
        if (c.selectionOpen) {
            ASSERT_TRUE(driver->Click(*window, IDC_BTN_SEARCH));
            ASSERT_TRUE(driver->WaitForWindow("IDD_SELECT_PRINTER"));
        }
        EXPECT_EQ(PrintNow(), 0);
        EXPECT_TRUE(driver->WaitForClose(*window));
        Join();

        EXPECT_EQ(app->ExitCode(), 0);
        const auto targets = Targets();
        ASSERT_EQ(targets.size(), 1u);
        EXPECT_EQ(targets.at(0).PrnCopies, 2);
        const auto jobs = Jobs(0);
        ASSERT_EQ(jobs.size(), 2u);
        EXPECT_EQ(jobs[0].path, a);
        EXPECT_EQ(jobs[1].path, b);
        // What the window showed was neither taken back nor saved.
        EXPECT_EQ(app->Settings.Copies, 2);
        EXPECT_EQ(Reloaded().Copies, 2);
        // The listener went with the window.
        EXPECT_EQ(PrintNow(), 1);
        driver.reset();
        framework.reset();
    }
}

TEST_F(WayOnMainWindow, TheCommandWithAnEmptyFileListSendsNothing) {
    install.WriteProfile(Profile(true));
    Start();
    const auto window = driver->WaitForWindow(kMainWindow);
    ASSERT_TRUE(window);
    EXPECT_EQ(PrintNow(), 0);
    EXPECT_TRUE(driver->WaitForClose(*window));
    Join();
    EXPECT_EQ(app->ExitCode(), 1);
    EXPECT_TRUE(Targets().empty());
    for (const auto& w : ui->Windows()) EXPECT_NE(w.templateName, "IDD_DLG_RESULT");
}

}  // namespace
}  // namespace pdv::test

/*
 * Runs the program's start-up on a test installation with a headless backend and checks what it
 * leaves behind: the exit code, the files taken, the settings loaded and every message box shown.
 * Each test changes the installation's files or the profile, calls Run with arguments, and reads
 * the application and the boxes recorded. A forked process holds the instance lock to make a
 * second instance.
 */
#include "program/CPrintApp.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/sys/InstanceLock.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "program/StartUpFixture.h"
#include "support/Installation.h"

namespace pdv {
namespace {

using test::Installation;

// Every broken installation ends with this text in English, since the language file may be the
// part that is broken.
constexpr const char* kSetupFailed =
    "Failed to load the setup file.\nThe application will now close.\nPerform installation again. ";

using StartUp = test::StartUpFixture;

TEST_F(StartUp, EveryBrokenInstallationEndsWithTheBuiltInBox) {
    // Each damage names a case, the file to change and its new content: nullptr removes the file,
    // "" leaves it empty.
    const Installation::Damage cases[] = {
        {"setup file missing", "PDV.ini", nullptr},
        {"setup file empty", "PDV.ini", ""},
        {"no lock name", "PDV.ini", "[Main]\nCompany=TestCo\nLanguage=English.ini\n"},
        {"empty lock name", "PDV.ini", "[Main]\nMutexName=\"\"\nCompany=TestCo\n"},
        {"no company", "PDV.ini",
         "[Main]\nMutexName=L\nLanguage=English.ini\n[SUPPORT MODEL]\nModel "
         "Num=1\nModel1=ModelA.ini\n"},
        {"no model", "PDV.ini", "[Main]\nMutexName=L\nCompany=C\nLanguage=English.ini\n"},
        {"model file missing", "ModelA.ini", nullptr},
        {"language file missing", "English.ini", nullptr},
        {"no application title", "English.ini",
         "[Message]\nIDS_NOT_SUPPORT=a\nIDS_FILE_NAME_LONG=b\nIDS_FILE_OVER=c\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Each case starts again from a fresh installation's files, so only this case's one damage
        // applies.
        install.files = Installation().files;
        install.Apply(c);
        // The installed copy is removed, so a file this case leaves out cannot still be on disk
        // from the previous case.
        std::filesystem::remove_all(install.folder / "install");
        CPrintApp& result = Run({"/tmp/a.pdf"});
        EXPECT_EQ(result.ExitCode(), 1);
        const auto boxes = ui->TakeBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, kSetupFailed);
        // The built-in caption, not the language file's "Prindova Test".
        EXPECT_EQ(boxes[0].caption, "Prindova");
        EXPECT_EQ(boxes[0].icon, MessageBoxIcon::Error);
    }
}

TEST_F(StartUp, LimitsTheRetryAndAutoCloseTimes) {
    struct Case {
        const char* retry;
        const char* autoClose;
        uint32_t retryTime;
        uint32_t autoCloseTime;
    };
    // Retry: 0, empty, 1001 and -3 all give 30, while 1 and 1000 are kept. Auto close: 0, empty
    // and -5 give 0, 100001 gives 60, and 7 and 100000 are kept.
    const Case cases[] = {{"0", "0", 30, 0},          {"", "", 30, 0},
                          {"1001", "100001", 30, 60}, {"1000", "100000", 1000, 100000},
                          {"1", "-5", 1, 0},          {"-3", "7", 30, 7}};
    const std::string base = install.files["PDV.ini"];
    for (const Case& c : cases) {
        std::string setup = base;
        // The base setup must contain "RetryTime=20" (12 characters) and "AutoCloseTime=5" (15).
        // find returning npos would make replace throw.
        setup.replace(setup.find("RetryTime=20"), 12, std::string("RetryTime=") + c.retry);
        setup.replace(setup.find("AutoCloseTime=5"), 15,
                      std::string("AutoCloseTime=") + c.autoClose);
        install.files["PDV.ini"] = setup;
        const CPrintApp& result = Run();
        EXPECT_EQ(result.Settings.RetryTime, c.retryTime) << c.retry;
        EXPECT_EQ(result.Settings.AutoCloseTime, c.autoCloseTime) << c.autoClose;
        EXPECT_EQ(result.ExitCode(), 0);
    }
    EXPECT_TRUE(Boxes().empty());
}

// Runs a second process that holds the installation's lock while fn runs here.
template <typename Fn>
void WhileAnotherInstanceRuns(Fn fn) {
    // ready carries the child's lock result to the parent. done keeps the child, and so its lock,
    // alive until fn has returned.
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstanceLock lock;
        // 'y' only if the child really took the lock, so fn runs against a held lock.
        const char ok = lock.Acquire("PdvTestLock") == InstanceLock::Result::Acquired ? 'y' : 'n';
        (void)!write(ready[1], &ok, 1);
        char c;
        (void)!read(done[0], &c, 1);
        // _exit leaves the forked copy without running exit handlers or flushing buffers it shares
        // with the test process.
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    fn();
    (void)!write(done[1], "x", 1);
    // Reaps the child only after done was written, so the lock stays held for the whole of fn.
    waitpid(child, nullptr, 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

TEST_F(StartUp, ASecondInstanceSaysSoAndTakesNoFiles) {
    install.Install();
    WhileAnotherInstanceRuns([&] {
        CPrintApp& result = Run({"/tmp/a.pdf"});
        EXPECT_EQ(result.ExitCode(), 1);
        // A second instance keeps none of its arguments.
        EXPECT_EQ(result.Files.Count, 0);
        const auto boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Already running.");
        EXPECT_EQ(boxes[0].caption, "Prindova Test");
        EXPECT_EQ(boxes[0].icon, MessageBoxIcon::Error);
    });
    // Without its language file the notice falls back to the built-in box.
    install.files.erase("English.ini");
    std::filesystem::remove(install.folder / "install/English.ini");
    install.Install();
    WhileAnotherInstanceRuns([&] {
        Run({"/tmp/a.pdf"});
        // Boxes() does not take the boxes, so the first part's notice is still first and this
        // run's box is the second.
        ASSERT_EQ(Boxes().size(), 2u);
        EXPECT_EQ(Boxes()[1].text, kSetupFailed);
    });
}

TEST_F(StartUp, TakesSupportedFilesAndListsTheOthers) {
    CPrintApp& result = Run({"/home/ann/a.pdf", "/home/ann/b.doc", "c.TIF", "/x/noext"});
    EXPECT_EQ(result.ExitCode(), 0);
    ASSERT_EQ(result.Files.Count, 2);
    EXPECT_EQ(result.Files.Files[0], "/home/ann/a.pdf");
    EXPECT_EQ(result.Files.Files[1], "c.TIF");
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    // Unsupported names are shown as ".../" and their last component. "c.TIF" is taken, so the
    // type check ignores letter case, while a name without an extension is refused.
    EXPECT_EQ(boxes[0].text, "This file type is not supported:\r\n.../b.doc\r\n.../noext\r\n");
    EXPECT_EQ(boxes[0].caption, "Prindova Test");
    EXPECT_EQ(boxes[0].icon, MessageBoxIcon::Error);
}

TEST_F(StartUp, TenFilesAreTakenAndTheEleventhEmptiesTheList) {
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i) names.push_back("/f" + std::to_string(i) + ".pdf");
    EXPECT_EQ(Run(names).Files.Count, 10);
    EXPECT_TRUE(ui->TakeBoxes().empty());

    names.push_back("/unsupported.doc");  // listed before the eleventh comes, but never shown
    names.push_back("/f10.pdf");
    CPrintApp& result = Run(names);
    // The eleventh supported file empties the whole list and ends start-up with only this box. The
    // unsupported name listed before it is never shown.
    EXPECT_EQ(result.Files.Count, 0);
    EXPECT_EQ(result.ExitCode(), 1);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Ten files at most.");
}

TEST_F(StartUp, NamesOfUpTo259CharactersAreTaken) {
    const std::string taken = "/" + std::string(254, 'a') + ".pdf";    // 259 characters
    const std::string refused = "/" + std::string(255, 'b') + ".pdf";  // 260
    const std::string huge = "/" + std::string(1100, 'c') + ".doc";
    ASSERT_EQ(taken.size(), 259u);
    CPrintApp& result = Run({taken, refused, huge});
    ASSERT_EQ(result.Files.Count, 1);
    EXPECT_EQ(result.Files.Files[0], taken);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    // Both names over 259 characters go into one box, each after the previous with "\r\n". The
    // huge .doc is reported as too long, not as unsupported.
    EXPECT_EQ(boxes[0].text, "The file name is too long:\r\n\r\n" + refused + "\r\n" + huge);
}

TEST_F(StartUp, ALinkIsReplacedByItsFinalTarget) {
    const std::string target = install.folder.Write("docs/report.pdf", "%PDF-1.4\n");
    std::filesystem::create_symlink(target, install.folder / "report.lnk");
    std::filesystem::create_symlink(install.folder / "report.lnk", install.folder / "again.pdf");
    std::filesystem::create_symlink(install.folder / "gone.pdf", install.folder / "dangling.lnk");
    CPrintApp& result = Run({install.folder / "report.lnk", install.folder / "again.pdf",
                             install.folder / "dangling.lnk"});
    ASSERT_EQ(result.Files.Count, 2);
    EXPECT_EQ(result.Files.Files[0], target);
    EXPECT_EQ(result.Files.Files[1], target);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "This file type is not supported:\r\n.../dangling.lnk\r\n");
}

TEST_F(StartUp, KeepsOnlyPrintersOfKnownModels) {
    install.WriteProfile(
        "[PDV]\nPrinterNum=number:3\n"
        "[PDV\\Printer00]\nModel Name=text:Retired Model\nKindPort=number:0\n"
        "[PDV\\Printer01]\nModel Name=text:Model B\nKindPort=number:0\nIP address=text:127.0.0.3\n"
        "[PDV\\Printer02]\nModel Name=text:model a\nKindPort=number:0\n");
    CPrintApp& result = Run();
    // Of three printers only Printer01 is kept. It moves to slot 0, and slot 1 is left empty.
    ASSERT_EQ(result.Settings.PrinterNum, 1);
    EXPECT_EQ(result.Settings.Printers[0].ModelName, "Model B");
    EXPECT_TRUE(result.Settings.Printers[1].ModelName.empty());
    // The file types are those of the remaining printer's model.
    ASSERT_EQ(result.Settings.ActiveFileTypes.size(), 3u);
    // These are Model B's file types; the third is "JPEG Image".
    EXPECT_EQ(result.Settings.ActiveFileTypes[2].Name, "JPEG Image");
}

TEST_F(StartUp, APrinterWhoseAddressIsNoPrinterAddressIsLeftOutAndNamed) {
    // Refused: a host name, an octet over 255, three or five parts, empty, all zeros, all ones, a
    // multicast address, spaces at either end, an empty part, and a part of four digits.
    const char* refused[] = {
        "printer.example", "383.0.0.1", "1.2.3",    "1.2.3.4.5", "",       "0.0.0.0",
        "255.255.255.255", "224.0.0.1", " 1.2.3.4", "1.2.3.4 ",  "1..3.4", "0001.2.3.4"};
    for (const char* address : refused) {
        SCOPED_TRACE(address);
        install.WriteProfile(std::string("[PDV]\nPrinterNum=number:2\n"
                                         "[PDV\\Printer00]\nModel Name=text:Model A\n"
                                         "KindPort=number:0\nIP address=text:") +
                             address +
                             "\n[PDV\\Printer01]\nModel Name=text:Model B\nKindPort=number:0\n"
                             "IP address=text:127.0.0.3\n");
        CPrintApp& result = Run();
        ASSERT_EQ(result.Settings.PrinterNum, 1);
        EXPECT_EQ(result.Settings.Printers[0].ModelName, "Model B");
        const auto boxes = ui->TakeBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        // The notice names the model with its profile section and quotes the address exactly as
        // written.
        EXPECT_NE(boxes[0].text.find("Model A (Printer00)"), std::string::npos) << boxes[0].text;
        EXPECT_NE(boxes[0].text.find(std::string("\"") + address + "\""), std::string::npos);
        EXPECT_EQ(boxes[0].caption, "Prindova Test");
    }
}

TEST_F(StartUp, ReadsTheIdentityOfUserAndComputer) {
    const CPrintApp& result = Run();
    const PrintSettings& s = result.Settings;
    EXPECT_FALSE(s.UserName.empty());
    EXPECT_FALSE(s.ComputerName.empty());
    if (s.HostAddressValid) {
        ASSERT_EQ(s.HostAddressText.size(), 15u);
        for (int i : {3, 7, 11}) EXPECT_EQ(s.HostAddressText.c_str()[i], '.');
    } else {
        EXPECT_TRUE(s.HostAddressText.empty());
    }
    // The fixture's country code 49 chooses the paper size.
    EXPECT_EQ(s.PaperSize, "A4");         // country 49
    EXPECT_EQ(result.Models.size(), 0u);  // freed when start-up ends
}

}  // namespace
}  // namespace pdv

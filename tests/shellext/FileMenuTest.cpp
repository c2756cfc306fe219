/*
 * Checks the three steps of the file menu entry: reading its setup from an installation's files,
 * deciding whether to offer it for a selection, and starting the program with that selection. Each
 * case writes a MenuInstallation to a temporary folder and hands the folder to LoadFileMenuSetup,
 * and the FileMenuSetup it returns then feeds OffersEntry, StartArguments and StartProgramWith.
 * Table cases each build a fresh installation, so one case's edits never reach the next, and
 * SCOPED_TRACE names the case that failed.
 */
#include "shellext/FileMenu.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "shellext/FileMenuSetup.h"
#include "shellext/MenuFixture.h"
#include "support/Watchdog.h"

namespace pdv {
namespace {

using test::MenuInstallation;

// The default installation lists two models: ModelA's dmy, pdf, tif and TIFF and ModelB's jpg and
// prn all end up upper-cased in one set, and with Company Mode=OFF the menu text is the bare
// IDS_APP_TITLE.
TEST(FileMenuSetupTest, ReadsEveryModelsExtensionsInUpperCaseAndTheTexts) {
    MenuInstallation install;
    const FileMenuSetup setup = LoadFileMenuSetup(install.Write());
    EXPECT_EQ(setup.Enabled, 1);
    EXPECT_EQ(setup.SupportedExtensions,
              (std::set<std::string>{"DMY", "PDF", "TIF", "TIFF", "JPG", "PRN"}));
    EXPECT_EQ(setup.MenuText, "Prindova Test");
    EXPECT_EQ(setup.HelpText, "Prints the selected files directly.");
    EXPECT_EQ(setup.RegName, "TestMenu");
    EXPECT_EQ(setup.ProgramPath, install.Folder() + "/PDV");
}

// Only the word ON, compared without regard to case, puts Company and a blank before the title;
// ONE and an empty value leave it off.
TEST(FileMenuSetupTest, CompanyModeOnInAnyCasePutsTheCompanyFirst) {
    const struct {
        const char* mode;
        const char* menuText;
    } cases[] = {{"ON", "TestCo Prindova Test"}, {"on", "TestCo Prindova Test"},
                 {"On", "TestCo Prindova Test"}, {"OFF", "Prindova Test"},
                 {"ONE", "Prindova Test"},       {"", "Prindova Test"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        MenuInstallation install;
        // PDV.ini is replaced whole, so only ModelA is listed and no GUID is given.
        install.files["PDV.ini"] =
            "[Main]\nCompany=TestCo\nLanguage=English.ini\n"
            "REG_NAME=TestMenu\nCompany Mode=" +
            std::string(c.mode) + "\n[SUPPORT MODEL]\nModel Num=1\nModel1=ModelA.ini\n";
        EXPECT_EQ(LoadFileMenuSetup(install.Write()).MenuText, c.menuText);
    }
}

// What one model file adds to the supported extensions.
TEST(FileMenuSetupTest, ModelFilesAddTheExtensionsOfEveryTypeOnlyFromTwoTypesOn) {
    // Type 1 lists twenty extensions, e1 to e20, while Support file=2 names a second, empty type;
    // only E1 to E16 come through.
    std::string twenty = "[Main]\nMachine=M\n[M]\nSupport file=2\n1File ExtNum=20\n";
    for (int e = 1; e <= 20; ++e)
        twenty += "1File Ext" + std::to_string(e) + "=e" + std::to_string(e) + "\n";
    const struct {
        const char* title;
        std::string model;  // nothing: the listed file is missing
        std::set<std::string> added;
    } cases[] = {
        {"one type adds nothing",
         "[Main]\nMachine=M\n[M]\nSupport file=1\n1File ExtNum=1\n"
         "1File Ext1=pdf\n",
         {}},
        {"two types add both",
         "[Main]\nMachine=M\n[M]\nSupport file=2\n1File ExtNum=1\n"
         "1File Ext1=pdf\n2File ExtNum=1\n2File Ext1=Jpeg\n",
         {"PDF", "JPEG"}},
        {"twenty extensions keep sixteen",
         twenty,
         {"E1", "E2", "E3", "E4", "E5", "E6", "E7", "E8", "E9", "E10", "E11", "E12", "E13", "E14",
          "E15", "E16"}},
        {"no model name adds nothing",
         "[Main]\n[M]\nSupport file=2\n1File ExtNum=1\n"
         "1File Ext1=pdf\n",
         {}},
        {"types read from the model's own section",
         "[Main]\nMachine=M\n[Other]\nSupport file=2\n1File ExtNum=1\n1File Ext1=pdf\n",
         {}},
        {"a missing model file adds nothing", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        MenuInstallation install;
        // An empty model string means ModelA.ini is removed, not written as an empty file.
        if (c.model.empty())
            install.files.erase("ModelA.ini");
        else
            install.files["ModelA.ini"] = c.model;
        const FileMenuSetup setup = LoadFileMenuSetup(install.Write());
        // ModelB is left untouched, so its JPG and PRN are present in every case and the entry
        // stays enabled whatever ModelA adds.
        std::set<std::string> expected{"JPG", "PRN"};  // ModelB's
        expected.insert(c.added.begin(), c.added.end());
        EXPECT_EQ(setup.SupportedExtensions, expected);
        EXPECT_EQ(setup.Enabled, 1);
    }
}

// Each broken piece leaves the entry disabled.
TEST(FileMenuSetupTest, AnIncompleteInstallationLeavesItDisabled) {
    const struct {
        const char* title;
        const char* file;
        const char* content;  // nullptr: the file is removed
    } cases[] = {
        {"no setup file", "PDV.ini", nullptr},
        {"no Company", "PDV.ini",
         "[Main]\nLanguage=English.ini\nREG_NAME=TestMenu\n[SUPPORT MODEL]\nModel Num=1\n"
         "Model1=ModelA.ini\n"},
        {"no REG_NAME", "PDV.ini",
         "[Main]\nCompany=TestCo\nLanguage=English.ini\n[SUPPORT MODEL]\nModel Num=1\n"
         "Model1=ModelA.ini\n"},
        {"no model", "PDV.ini",
         "[Main]\nCompany=TestCo\nLanguage=English.ini\nREG_NAME=TestMenu\n[SUPPORT MODEL]\n"
         "Model Num=0\n"},
        {"no language file named", "PDV.ini",
         "[Main]\nCompany=TestCo\nREG_NAME=TestMenu\n[SUPPORT MODEL]\nModel Num=1\n"
         "Model1=ModelA.ini\n"},
        {"no language file", "English.ini", nullptr},
        {"no IDS_APP_TITLE", "English.ini", "[Message]\nIDS_CONTEXTMENU=Prints.\n"},
        {"no IDS_CONTEXTMENU", "English.ini", "[Message]\nIDS_APP_TITLE=Prindova\n"},
        {"no program", "PDV", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        MenuInstallation install;
        if (std::string(c.file) == "PDV")
            install.withProgram = false;
        else if (c.content)
            install.files[c.file] = c.content;
        else
            install.files.erase(c.file);
        EXPECT_EQ(LoadFileMenuSetup(install.Write()).Enabled, 0);
    }
}

// An entry is offered when the setup is enabled, at most ten paths are selected and at least one
// path ends in a supported extension. That extension is the part after the last dot of the last
// path component, compared without regard to case, so report.pdf.bak gives BAK and x.pdf/report
// gives none.
TEST(FileMenuTest, OffersTheEntryForOneSupportedFileAmongAtMostTen) {
    MenuInstallation install;
    const FileMenuSetup setup = LoadFileMenuSetup(install.Write());
    const std::vector<std::string> ten(10, "/d/x.doc");
    std::vector<std::string> tenOneSupported = ten;
    // The only supported file sits last, so the check has to look past the first path; one more
    // path then exceeds the limit of ten.
    tenOneSupported[9] = "/d/report.pdf";
    std::vector<std::string> elevenOneSupported = tenOneSupported;
    elevenOneSupported.push_back("/d/y.doc");
    const struct {
        const char* title;
        std::vector<std::string> files;
        int offered;
    } cases[] = {
        {"upper-case name of a lower-case extension", {"/d/report.PDF"}, 1},
        {"mixed case in the model", {"/d/scan.tiff"}, 1},
        {"unsupported only", {"/d/report.doc"}, 0},
        {"one supported among others", {"/d/a.doc", "/d/b.jpg"}, 1},
        {"ten with one supported", tenOneSupported, 1},
        {"eleven with one supported", elevenOneSupported, 0},
        {"the last extension counts", {"/d/report.pdf.bak"}, 0},
        {"no extension", {"/d/report"}, 0},
        {"a dot at the end", {"/d/report."}, 0},
        {"a dot in a folder only", {"/d/x.pdf/report"}, 0},
        {"nothing selected", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(OffersEntry(setup, c.files), c.offered);
    }
    // A copy with Enabled=0 is refused even for a supported file.
    FileMenuSetup disabled = setup;
    disabled.Enabled = 0;
    EXPECT_EQ(OffersEntry(disabled, {"/d/report.pdf"}), 0);
}

TEST(FileMenuTest, StartsTheProgramWithTheFirstThirtyFilesEachAnArgument) {
    test::Watchdog watchdog;
    MenuInstallation install;
    const FileMenuSetup setup = LoadFileMenuSetup(install.Write());
    std::vector<std::string> files{"/d/a b.pdf", "/d/\"quoted\" 'name'.doc", "/d/$HOME;x.tif"};
    for (int i = 0; i < 30; ++i) files.push_back("/d/more" + std::to_string(i) + ".pdf");
    const std::vector<std::string> expected(files.begin(), files.begin() + 30);
    EXPECT_EQ(StartArguments(files), expected);

    const int pid = StartProgramWith(setup, files);
    ASSERT_GT(pid, 0);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(test::RecordedArguments(install.Record()), expected);
}

TEST(FileMenuTest, AProgramThatCannotStartIsNoCrash) {
    FileMenuSetup setup;
    setup.ProgramPath = "/nonexistent/PDV";
    // A path that cannot be started, whether missing or empty, yields -1 instead of throwing or
    // ending the test.
    EXPECT_EQ(StartProgramWith(setup, {"/d/a.pdf"}), -1);
    setup.ProgramPath.clear();
    EXPECT_EQ(StartProgramWith(setup, {"/d/a.pdf"}), -1);
}

}  // namespace
}  // namespace pdv

/*
 * Calls RegisterFileMenu and UnregisterFileMenu directly, with a FileMenuSetup loaded from a
 * default MenuInstallation and a MenuPlaces whose folders lie in a temporary directory, and checks
 * the files and folders they leave there. Both return 1 on success and 0 on failure, filling the
 * message when they fail. Present lists everything below the temporary directory, links included.
 * System places add a Nautilus extension folder for a link to the installation's library, while
 * User places leave it empty, so no link is made.
 */
#include "shellext/MenuRegistration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shellext/FileMenuSetup.h"
#include "shellext/MenuFixture.h"

namespace pdv {
namespace {

using test::FilesBelow;
using test::MenuInstallation;
namespace fs = std::filesystem;

// The three data files both kinds of registration write, named after REG_NAME.
const std::set<std::string> kUserFiles{"data/kio/servicemenus/TestMenu.desktop",
                                       "data/nemo/actions/TestMenu.nemo_action",
                                       "data/prindova/TestMenu.uca.xml"};

class MenuRegistrationTest : public ::testing::Test {
  protected:
    void SetUp() override { setup = LoadFileMenuSetup(install.Write()); }
    MenuPlaces System() const {
        return {places / "data", places / "lib/nautilus/extensions", places.path()};
    }
    MenuPlaces User() const { return {places / "data", "", "/"}; }
    std::set<std::string> Present() const { return FilesBelow(places.path()); }
    // The library the installation holds (its content does not matter here).
    void AddLibrary() {
        // The path repeats the folder name Folder() uses, so the file lands in the installation
        // itself.
        install.root.Write("inst $x %y/" + std::string(kMenuLibraryName), "library");
    }

    MenuInstallation install;
    FileMenuSetup setup;
    test::TempDir places;
    std::string message;
};

TEST_F(MenuRegistrationTest, RegisterUnregisterTwiceEachLeavesExactlyTheExpectedFiles) {
    AddLibrary();
    // System places add the library link to the three data files.
    std::set<std::string> system = kUserFiles;
    system.insert("lib/nautilus/extensions/TestMenu.so");
    const struct {
        const char* title;
        bool registering;
        int result;
        std::set<std::string> present;
    } steps[] = {
        {"register", true, 1, system},
        {"register again", true, 1, system},
        {"unregister", false, 1, {}},
        {"unregister what is not registered", false, 0, {}},
        {"register after unregistering", true, 1, system},
    };
    // Registering succeeds again over its own files, and unregistering returns 0 only when there
    // is nothing to remove.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.title);
        const int result = step.registering ? RegisterFileMenu(setup, System(), message)
                                            : UnregisterFileMenu(setup, System(), message);
        EXPECT_EQ(result, step.result) << message;
        EXPECT_EQ(Present(), step.present);
    }
    // The folders it made go with their last file; the data folder itself stays.
    ASSERT_EQ(UnregisterFileMenu(setup, System(), message), 1);
    EXPECT_TRUE(fs::is_empty(places / "data"));
    EXPECT_FALSE(fs::exists(places / "lib"));
}

TEST_F(MenuRegistrationTest, WritesTheGeneratedTextsAndLinksTheLibraryOfTheInstallation) {
    AddLibrary();
    ASSERT_EQ(RegisterFileMenu(setup, System(), message), 1) << message;
    // MenuFilesFor lists each file the registration makes: a link must point at the installation's
    // library, and any other file must hold exactly its Text with permission bits equal to its
    // Mode.
    for (const MenuFile& file : MenuFilesFor(setup, System())) {
        SCOPED_TRACE(file.Path);
        if (file.IsLink) {
            EXPECT_EQ(fs::read_symlink(file.Path).string(),
                      install.Folder() + "/" + std::string(kMenuLibraryName));
            continue;
        }
        std::ifstream in(file.Path);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), file.Text);
        EXPECT_EQ(fs::status(file.Path).permissions() & fs::perms::all,
                  static_cast<fs::perms>(file.Mode));
    }
}

TEST_F(MenuRegistrationTest, OneUsersRegistrationHasNoLibraryLink) {
    AddLibrary();
    // With User places the library is present yet not linked.
    EXPECT_EQ(RegisterFileMenu(setup, User(), message), 1) << message;
    EXPECT_EQ(Present(), kUserFiles);
    EXPECT_EQ(UnregisterFileMenu(setup, User(), message), 1) << message;
    EXPECT_EQ(Present(), std::set<std::string>{});
}

TEST_F(MenuRegistrationTest, WithoutTheLibraryInTheInstallationNothingIsLinked) {
    // Without a library in the installation the registration still succeeds, just without the
    // link.
    EXPECT_EQ(RegisterFileMenu(setup, System(), message), 1) << message;
    EXPECT_EQ(Present(), kUserFiles);
}

TEST_F(MenuRegistrationTest, ALinkLeftWhenTheLibraryWentIsRemoved) {
    AddLibrary();
    ASSERT_EQ(RegisterFileMenu(setup, System(), message), 1) << message;
    // Removing the library leaves a dangling link, which unregistering still removes.
    fs::remove(install.Folder() + "/" + std::string(kMenuLibraryName));
    EXPECT_EQ(UnregisterFileMenu(setup, System(), message), 1) << message;
    EXPECT_EQ(Present(), std::set<std::string>{});
}

TEST_F(MenuRegistrationTest, UnregisteringLeavesOtherFilesAndTheirFoldersAlone) {
    AddLibrary();
    places.Write("data/kio/servicemenus/other.desktop", "x");
    places.Write("data/prindova/notes.txt", "x");
    places.Write("lib/nautilus/other.so", "x");
    ASSERT_EQ(RegisterFileMenu(setup, System(), message), 1) << message;
    ASSERT_EQ(UnregisterFileMenu(setup, System(), message), 1) << message;
    EXPECT_EQ(Present(),
              (std::set<std::string>{"data/kio/servicemenus/other.desktop",
                                     "data/prindova/notes.txt", "lib/nautilus/other.so"}));
    // data/nemo and lib/nautilus/extensions were made only for the menu and go, while folders that
    // also hold other files stay.
    EXPECT_FALSE(fs::exists(places / "data/nemo"));
    EXPECT_FALSE(fs::exists(places / "lib/nautilus/extensions"));
}

TEST_F(MenuRegistrationTest, RefusesWithoutAValidGuidOrAWorkingInstallationAndWritesNothing) {
    const struct {
        const char* title;
        const char* guid;
        bool brokenLanguage;
    } cases[] = {
        {"no GUID", "", false},
        {"no braces", "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0", false},
        {"not hexadecimal", "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1FG}", false},
        {"a digit short", "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F}", false},
        {"language without its texts", "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}", true},
    };
    // Each case uses its own installation but the shared places, so a failed registration must
    // leave them empty: GUIDs without braces, with a non-hexadecimal digit or a digit short are
    // refused, and so is a valid GUID whose language file lacks the texts.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        MenuInstallation broken;
        broken.files["PDV.ini"] =
            "[Main]\nCompany=TestCo\nLanguage=English.ini\n"
            "REG_NAME=TestMenu\nGUID=" +
            std::string(c.guid) + "\n[SUPPORT MODEL]\nModel Num=1\nModel1=ModelA.ini\n";
        if (c.brokenLanguage) broken.files["English.ini"] = "[Message]\n";
        const FileMenuSetup brokenSetup = LoadFileMenuSetup(broken.Write());
        EXPECT_EQ(RegisterFileMenu(brokenSetup, System(), message), 0);
        EXPECT_FALSE(message.empty());
        EXPECT_EQ(Present(), std::set<std::string>{});
    }
}

TEST_F(MenuRegistrationTest, AFileThatCannotBeWrittenFailsTheRegistration) {
    // A file where the folder of the service menus belongs.
    places.Write("data/kio", "not a folder");
    // With a file where data/kio should be a folder, writing the service menu fails and the
    // message names that path.
    EXPECT_EQ(RegisterFileMenu(setup, User(), message), 0);
    EXPECT_NE(message.find("data/kio"), std::string::npos) << message;
}

TEST_F(MenuRegistrationTest, RegNameNamesTheFilesSafely) {
    MenuInstallation odd;
    odd.files["PDV.ini"] =
        "[Main]\nCompany=TestCo\nLanguage=English.ini\nREG_NAME=../Evil/x\n"
        "GUID={0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}\n"
        "[SUPPORT MODEL]\nModel Num=1\nModel1=ModelA.ini\n";
    const FileMenuSetup oddSetup = LoadFileMenuSetup(odd.Write());
    // A REG_NAME holding '..' and '/' still registers, but no file name keeps '..' or 'Evil/', and
    // exactly the usual three files appear.
    ASSERT_EQ(RegisterFileMenu(oddSetup, User(), message), 1) << message;
    for (const std::string& file : Present()) {
        SCOPED_TRACE(file);
        EXPECT_EQ(file.find(".."), std::string::npos);
        EXPECT_EQ(file.find("Evil/"), std::string::npos);
    }
    EXPECT_EQ(Present().size(), 3u);
}

}  // namespace
}  // namespace pdv

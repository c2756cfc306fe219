// The registration commands as the package's scripts and an administrator run them: the real
// program of a test installation, its files placed under a root or a user's data folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "shellext/MenuFixture.h"
#include "support/Watchdog.h"

namespace pdv {
namespace {

using test::FilesBelow;
using test::MenuInstallation;
namespace fs = std::filesystem;

// Runs the real program and its menu library, copied into a test installation, as a child process
// whose XDG folders all lie under the installation's temporary root.
class MenuCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        install.withProgram = false;
        program = install.Write() + "/PDV";
        fs::copy_file(PDV_PROGRAM, program);
        fs::copy_file(PDV_MENU_LIBRARY, install.Folder() + "/PdvCMenu.so");
        fs::create_directories(install.root / "run");
        // The runtime folder is made owner-only, as the XDG base directory rules require of
        // XDG_RUNTIME_DIR.
        fs::permissions(install.root / "run", fs::perms::owner_all);
    }
    test::ProgramResult Run(const std::vector<std::string>& arguments) {
        std::vector<std::string> args{program};
        args.insert(args.end(), arguments.begin(), arguments.end());
        // Empty DISPLAY and WAYLAND_DISPLAY together with PDV_UI=console keep the child off any
        // graphical session, and each XDG variable points into the temporary root so per-user
        // files land where the test can list them.
        return test::RunProgram(args, {.environment = test::EnvironmentWith(
                                           {"XDG_RUNTIME_DIR=" + (install.root / "run"),
                                            "XDG_DATA_HOME=" + (install.root / "home-data"),
                                            "XDG_CONFIG_HOME=" + (install.root / "config"),
                                            "PDV_UI=console", "DISPLAY=", "WAYLAND_DISPLAY="})});
    }

    MenuInstallation install;
    std::string program;
    test::Watchdog watchdog{std::chrono::seconds(120)};
};

TEST_F(MenuCommandTest, RegistersAndUnregistersSystemWideUnderARoot) {
    const std::string root = install.root / "root";
    // FilesBelow gives paths relative to the root, so the leading '/' of the absolute data folder
    // is dropped before comparing.
    const std::string data = std::string(PDV_SYSTEM_DATA_DIR).substr(1);
    const std::set<std::string> registered{
        data + "/kio/servicemenus/TestMenu.desktop", data + "/nemo/actions/TestMenu.nemo_action",
        data + "/prindova/TestMenu.uca.xml",
        std::string(PDV_NAUTILUS_EXTENSION_DIR).substr(1) + "/TestMenu.so"};
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::set<std::string> present;
    } steps[] = {
        {{"--register-menu", "--root", root}, 0, registered},
        {{"--register-menu", "--root", root}, 0, registered},
        {{"--unregister-menu", "--root", root}, 0, {}},
        {{"--unregister-menu", "--root", root}, 1, {}},
    };
    // Registering twice exits 0 both times and leaves the same files; a second unregistering finds
    // nothing and exits 1.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.arguments[0] + " " + std::to_string(step.status));
        EXPECT_EQ(Run(step.arguments).ExitCode, step.status);
        EXPECT_EQ(FilesBelow(root), step.present);
    }
    // The commands start no run of their own: no lock, no socket in the runtime folder.
    EXPECT_EQ(FilesBelow(install.root / "run"), std::set<std::string>{});
    // A system-wide registration writes nothing into the user's data folder.
    EXPECT_EQ(FilesBelow(install.root / "home-data"), std::set<std::string>{});
}

TEST_F(MenuCommandTest, RegistersInTheDataFolderOfThePrefixItIsInstalledUnder) {
    // The installation as `cmake --install` lays it out under a prefix of the test's own.
    const std::string prefix = install.root / "prefix";
    // The installation folder is moved under the prefix, so the program must find the data folder
    // from where it is installed rather than from PDV_SYSTEM_DATA_DIR.
    const std::string folder = prefix + "/" + PDV_INSTALL_DIR;
    fs::create_directories(fs::path(folder).parent_path());
    fs::rename(install.Folder(), folder);
    program = folder + "/PDV";
    const std::string root = install.root / "root";
    const std::string data = (prefix + "/" + PDV_DATA_DIR).substr(1);
    EXPECT_EQ(Run({"--register-menu", "--root", root}).ExitCode, 0);
    EXPECT_EQ(FilesBelow(root),
              (std::set<std::string>{
                  data + "/kio/servicemenus/TestMenu.desktop",
                  data + "/nemo/actions/TestMenu.nemo_action", data + "/prindova/TestMenu.uca.xml",
                  std::string(PDV_NAUTILUS_EXTENSION_DIR).substr(1) + "/TestMenu.so"}));
    // The Nautilus link points at the library inside the moved installation.
    EXPECT_EQ(fs::read_symlink(root + PDV_NAUTILUS_EXTENSION_DIR + "/TestMenu.so").string(),
              folder + "/PdvCMenu.so");
    EXPECT_EQ(Run({"--unregister-menu", "--root", root}).ExitCode, 0);
    // Nothing is left, not even the folders the registration made: the prefix's data folder
    // stays empty, and of the library's folders nothing stays.
    EXPECT_EQ(FilesBelow(root), std::set<std::string>{});
    EXPECT_TRUE(fs::is_empty(root + "/" + data));
    const std::string nautilus = PDV_NAUTILUS_EXTENSION_DIR;
    // nautilus.find('/', 1) marks the end of the first component, so for an extension folder
    // /a/b/c this asks that root plus /a is gone.
    EXPECT_FALSE(fs::exists(root + nautilus.substr(0, nautilus.find('/', 1))));
}

TEST_F(MenuCommandTest, RegistersForOneUserInTheUsersDataFolder) {
    const std::set<std::string> registered{"kio/servicemenus/TestMenu.desktop",
                                           "nemo/actions/TestMenu.nemo_action",
                                           "prindova/TestMenu.uca.xml"};
    // A per-user registration writes the three data files into XDG_DATA_HOME, without a Nautilus
    // library, and names the desktop file in its output.
    const test::ProgramResult ran = Run({"--register-menu", "--user"});
    EXPECT_EQ(ran.ExitCode, 0);
    EXPECT_NE(ran.Output.find("TestMenu.desktop"), std::string::npos) << ran.Output;
    EXPECT_EQ(FilesBelow(install.root / "home-data"), registered);
    EXPECT_EQ(Run({"--unregister-menu", "--user"}).ExitCode, 0);
    EXPECT_EQ(FilesBelow(install.root / "home-data"), std::set<std::string>{});
    // Unregistering again finds nothing to remove and exits 1.
    EXPECT_EQ(Run({"--unregister-menu", "--user"}).ExitCode, 1);
}

TEST_F(MenuCommandTest, AMistakeOnTheCommandLineDoesNothing) {
    // Conflicting scopes, a relative or missing root, an unknown option, a stray file path and a
    // repeated --user each exit 2.
    const std::vector<std::string> mistakes[] = {
        {"--register-menu", "--user", "--root", install.root / "root"},
        {"--register-menu", "--root", "relative"},
        {"--register-menu", "--root"},
        {"--unregister-menu", "--everyone"},
        {"--register-menu", "/d/a.pdf"},
        {"--register-menu", "--user", "--user"},
    };
    for (const auto& arguments : mistakes) {
        // The last argument is enough to tell the cases apart when one fails.
        SCOPED_TRACE(arguments.back());
        EXPECT_EQ(Run(arguments).ExitCode, 2);
    }
    EXPECT_EQ(FilesBelow(install.root / "root"), std::set<std::string>{});
    EXPECT_EQ(FilesBelow(install.root / "home-data"), std::set<std::string>{});
    // Rejected command lines leave every folder empty, the runtime folder included.
    EXPECT_EQ(FilesBelow(install.root / "run"), std::set<std::string>{});
}

TEST_F(MenuCommandTest, AnInstallationWithoutGuidRegistersNothing) {
    install.files["PDV.ini"] =
        "[Main]\nCompany=TestCo\nLanguage=English.ini\nREG_NAME=TestMenu\n"
        "[SUPPORT MODEL]\nModel Num=1\nModel1=ModelA.ini\n";
    install.Write();
    // Without a GUID the registration fails with exit 1 before writing any file.
    EXPECT_EQ(Run({"--register-menu", "--user"}).ExitCode, 1);
    EXPECT_EQ(FilesBelow(install.root / "home-data"), std::set<std::string>{});
}

}  // namespace
}  // namespace pdv

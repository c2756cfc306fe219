// The settings name the language file by its bare name; every window reads it from the
// installation, whatever folder the program was started from.

#include "app/IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/TempDir.h"

namespace pdv {
namespace {

TEST(IniFile, ABareNameIsTheFileBesideTheProgramNotOneOfTheCurrentFolder) {
    test::TempDir install;
    test::TempDir elsewhere;
    install.Write("English.ini", "[DeptCode]\nAlphabet=TRUE\n");
    elsewhere.Write("English.ini", "[DeptCode]\nAlphabet=FALSE\n");
    SetInstallFolder(install.path());
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(elsewhere.path());

    struct Case {
        std::string path;
        const char* alphabet;
    };
    const Case cases[] = {
        {"English.ini", "TRUE"},
        {install / "English.ini", "TRUE"},
        {elsewhere / "English.ini", "FALSE"},
        // A path with a folder in it stays as it is, relative or not.
        {"./English.ini", "FALSE"},
    };
    for (const Case& c : cases) {
        IniFile ini(c.path, "DeptCode");
        std::string alphabet;
        ini.GetString(alphabet, 16, "Alphabet");
        EXPECT_EQ(alphabet, c.alphabet) << c.path;
    }
    std::filesystem::current_path(before);
    SetInstallFolder({});
}

}  // namespace
}  // namespace pdv

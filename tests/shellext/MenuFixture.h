#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace pdv::test {

// An installation of the menu entry in a folder of its own (a blank, '$' and '%' in its name,
// so every quoting is exercised): setup, language, two model files and a stand-in for the
// program that records its arguments. Files can be changed or removed before Write().
class MenuInstallation {
  public:
    MenuInstallation() {
        files["PDV.ini"] =
            "[Main]\nCompany=TestCo\nLanguage=English.ini\nREG_NAME=TestMenu\n"
            "Company Mode=OFF\nGUID={0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}\n"
            "[SUPPORT MODEL]\nModel Num=2\nModel1=ModelA.ini\nModel2=ModelB.ini\n";
        files["English.ini"] =
            "[Message]\nIDS_APP_TITLE=Prindova Test\n"
            "IDS_CONTEXTMENU=Prints the selected files directly.\n";
        files["ModelA.ini"] =
            "[Main]\nMachine=Model A\n"
            "[Model A]\nSupport file=3\n"
            "1File ExtNum=1\n1File Ext1=dmy\n"
            "2File ExtNum=1\n2File Ext1=pdf\n"
            "3File ExtNum=2\n3File Ext1=tif\n3File Ext2=TIFF\n";
        files["ModelB.ini"] =
            "[Main]\nMachine=Model B\n"
            "[Model B]\nSupport file=2\n"
            "1File ExtNum=1\n1File Ext1=jpg\n"
            "2File ExtNum=1\n2File Ext1=prn\n";
    }

    // Writes the files and the stand-in program; gives the installation's folder.
    std::string Write() {
        for (const auto& [name, content] : files) root.Write("inst $x %y/" + name, content);
        if (withProgram) {
            const std::string program = root.Write("inst $x %y/PDV", StandInScript(Record()));
            std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        }
        return Folder();
    }
    std::string Folder() const { return root / "inst $x %y"; }
    // Where the stand-in program writes the arguments it was started with.
    std::string Record() const { return root / "started.args"; }

    // A program that writes its arguments, each ended by a NUL byte, to `record`; the record
    // appears whole (written aside, then renamed).
    static std::string StandInScript(const std::string& record) {
        return "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + record + ".part'\nmv '" + record +
               ".part' '" + record + "'\n";
    }

    std::map<std::string, std::string> files;
    bool withProgram = true;
    TempDir root;
};

// The arguments a stand-in recorded; waits for them at most `limit`, nothing when none came.
inline std::optional<std::vector<std::string>> RecordedArguments(
    const std::string& record, std::chrono::seconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!std::filesystem::exists(record)) {
        if (std::chrono::steady_clock::now() > end) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ifstream in(record, std::ios::binary);
    std::vector<std::string> arguments;
    std::string argument;
    while (std::getline(in, argument, '\0')) arguments.push_back(argument);
    return arguments;
}

// Every file and link below a folder (folders themselves left out), relative to it.
inline std::set<std::string> FilesBelow(const std::string& folder) {
    std::set<std::string> found;
    if (!std::filesystem::exists(folder)) return found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (!entry.is_directory() || entry.is_symlink())
            found.insert(entry.path().lexically_relative(folder).string());
    return found;
}

}  // namespace pdv::test

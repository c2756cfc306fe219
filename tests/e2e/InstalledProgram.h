#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/TempDir.h"

namespace pdv::test {

inline std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// How a run of the program ended: its exit status (-1 when a signal ended it) and its standard
// output.
struct RunEnd {
    int status = -1;
    int signal = 0;
    std::string output;
};

// The program on a temporary installation: itself and the sample installation's files. It is
// always started from another folder, which holds a setup file and a language file of its own
// that the program must never read.
class Installed {
  public:
    Installed() {
        namespace fs = std::filesystem;
        fs::copy_file(std::string(PDV_BINARY_DIR) + "/src/PDV", dir / "PDV");
        for (const auto& entry : fs::directory_iterator(std::string(PDV_SOURCE_DIR) + "/dist"))
            fs::copy_file(entry.path(), dir / entry.path().filename().string());
        fs::create_directories(dir / "config/Prindova");
        fs::create_directories(dir / "run");
        fs::permissions(dir / "run", fs::perms::owner_all);
        dir.Write("elsewhere/English.ini",
                  "[Message]\nIDS_APP_TITLE=Bait\nIDS_COMMUNICATION_ERROR=Bait text\n"
                  "IDS_SEND=Bait sent\n[IDD_PRINT_EXE]\nIDC_LAB_PRINTER_NAME=Bait %s,1,1,1,1\n");
        dir.Write("elsewhere/PDV.ini",
                  "[Main]\nMutexName=Bait\nCompany=Bait\nLanguage=English.ini\n");
    }
    // Gives the next runs a script that operates their windows on the headless backend.
    void Script(const std::string& text) { script_ = dir.Write("script.txt", text); }
    void Settings(const std::string& text) const { dir.Write("config/Prindova/PDV.conf", text); }
    // Sets a value of section Main of the installation's setup file.
    void SetupValue(const std::string& key, const std::string& value) const {
        std::ifstream in(dir / "PDV.ini");
        std::string text, line;
        while (std::getline(in, line)) {
            text += line.rfind(key + "=", 0) == 0 ? key + "=" + value : line;
            text += "\n";
        }
        dir.Write("PDV.ini", text);
    }

    // Starts the program with the console interface (or the one `ui` names) from the other
    // folder, nobody at the keyboard and no display; the process id, or -1. Standard error is
    // kept for Errors(). A run beside another one names its own `stream` for its output.
    pid_t Start(const std::vector<std::string>& files, const std::string& ui = "console",
                const std::string& stream = "") const {
        std::vector<std::string> args{dir / "PDV"};
        // The program in a network namespace of the test, where its search may broadcast.
        if (!networkNamespace.empty())
            args.insert(args.begin(), {"/usr/sbin/ip", "netns", "exec", networkNamespace});
        args.insert(args.end(), files.begin(), files.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<std::string> env{"PDV_UI=" + ui, "XDG_CONFIG_HOME=" + (dir / "config"),
                                     "XDG_DATA_HOME=" + (dir / "data"),
                                     "XDG_RUNTIME_DIR=" + (dir / "run"), "PATH=/usr/bin:/bin"};
        if (!keyring) env.push_back("PDV_KEYRING=off");
        env.insert(env.end(), environment.begin(), environment.end());
        if (!script_.empty()) env.push_back("PDV_SCRIPT=" + script_);
        // The private print server and the status monitor of the local printer.
        for (const char* name : {"CUPS_SERVER", "PDV_MONITOR_DIR"})
            if (const char* value = std::getenv(name))
                env.push_back(std::string(name) + "=" + value);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string out = dir / ("stdout" + stream + ".txt");
        const std::string errors = dir / ("stderr" + stream + ".txt");
        const std::string elsewhere = dir / "elsewhere";
        posix_spawn_file_actions_addchdir_np(&actions, elsewhere.c_str());
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return spawned == 0 ? pid : -1;
    }

    RunEnd Wait(pid_t pid, const std::string& stream = "") const {
        RunEnd end;
        if (pid < 0) return end;
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFEXITED(status)) end.status = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
        end.output = Output(stream);
        return end;
    }

    // Runs the program to its end: its exit status and standard output.
    std::pair<int, std::string> Run(const std::vector<std::string>& files) const {
        const RunEnd end = Wait(Start(files));
        return {end.status, end.output};
    }
    // Standard error (or output) of the last run, or of the last run of that stream.
    std::string Errors(const std::string& stream = "") const { return Read("stderr" + stream); }
    std::string Output(const std::string& stream = "") const { return Read("stdout" + stream); }
    // The settings file as the program left it.
    std::string SavedSettings() const { return Read("config/Prindova/PDV.conf", ""); }

    TempDir dir;
    // Runs the program inside this network namespace when set.
    std::string networkNamespace;
    // Variables the runs get besides their own (NAME=value), and whether they may use the
    // keyring those variables lead to (else it is off).
    std::vector<std::string> environment;
    bool keyring = false;

  private:
    std::string Read(const std::string& name, const std::string& suffix = ".txt") const {
        std::ostringstream text;
        text << std::ifstream(dir / (name + suffix)).rdbuf();
        return text.str();
    }

    std::string script_;
};

// The result rows of the console output: printer address, file name and status of each.
inline std::vector<std::string> ResultRows(const std::string& output) {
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

}  // namespace pdv::test

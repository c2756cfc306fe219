#include "platform/sys/Process.h"

#include <spawn.h>
#include <sys/wait.h>

#include <csignal>

extern char** environ;

namespace pdv {

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Children are not waited for; the kernel reaps them.
    std::signal(SIGCHLD, SIG_IGN);
    pid_t pid = 0;
    return posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
}

bool OpenWithDesktopViewer(const std::string& file) { return StartProgram("xdg-open", {file}); }

}  // namespace pdv

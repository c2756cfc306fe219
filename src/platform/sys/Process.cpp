/*
 * Starts other programs by argument vector through posix_spawn: either one searched on PATH, with
 * children left to the kernel to reap, or one at an absolute path, returning its process id. Also
 * tests for an executable file and opens a file with xdg-open.
 */
#include "platform/sys/Process.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

extern char** environ;

namespace pdv {
namespace {

// The pointers borrow the strings' buffers, so program and arguments must outlive the spawn; the
// vector ends with the null that posix_spawn needs.
std::vector<char*> ArgumentVector(const std::string& program,
                                  const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<char*> argv = ArgumentVector(program, arguments);
    // Children are not waited for; the kernel reaps them.
    std::signal(SIGCHLD, SIG_IGN);
    pid_t pid = 0;
    return posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
}

int SpawnProgram(const std::string& program, const std::vector<std::string>& arguments) {
    if (program.empty() || program[0] != '/') return -1;
    std::vector<char*> argv = ArgumentVector(program, arguments);
    pid_t pid = 0;
    return posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0 ? pid
                                                                                           : -1;
}

bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool OpenWithDesktopViewer(const std::string& file) {
    return StartProgram("xdg-open", {file});
}

}  // namespace pdv

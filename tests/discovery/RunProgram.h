/*
 * Runs a program directly from an argument vector, without a shell, via posix_spawn with standard
 * output redirected into a pipe. The parent reads the pipe to end of file and then waits for the
 * child. The caller's environment is passed through unchanged.
 */
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace pdv::test {

struct ProgramResult {
    int ExitCode = -1;
    std::string Output;  // standard output
};

// Runs a program with an argument vector (no shell) and collects its standard output.
inline ProgramResult RunProgram(std::vector<std::string> args) {
    // ExitCode stays -1 when the pipe, the spawn or the wait fails, or when the child ends by a
    // signal.
    ProgramResult result;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> argv;
    // args is taken by value so that data() gives writable char pointers that live until the
    // spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its write end, or read would never see end of file.
    close(pipeFds[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) result.Output.append(buffer, n);
    close(pipeFds[0]);
    int status = 0;
    if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        result.ExitCode = WEXITSTATUS(status);
    }
    return result;
}

}  // namespace pdv::test

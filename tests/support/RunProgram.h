#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace pdv::test {

struct ProgramResult {
    int ExitCode = -1;   // -1 when it did not start or did not end by itself
    std::string Output;  // standard output, and standard error when asked for
};

// The test's own environment, as NAME=value lines, after the given ones (which so win).
inline std::vector<std::string> EnvironmentWith(std::vector<std::string> variables = {}) {
    for (char** e = environ; *e; ++e) variables.emplace_back(*e);
    return variables;
}

struct RunOptions {
    std::vector<std::string> environment = EnvironmentWith();  // the whole of it
    bool withErrors = false;                                   // standard error into the output too
};

// Runs a program with an argument vector (no shell) and collects its output.
inline ProgramResult RunProgram(std::vector<std::string> args, RunOptions options = {}) {
    ProgramResult result;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    if (options.withErrors) posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& v : options.environment) envp.push_back(v.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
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

#pragma once

#include <sys/wait.h>
#include <unistd.h>

namespace pdv::test {

// Runs fn in a forked child process and returns its exit code (-1 when it did not exit): what
// must look like another process (a lock holder, another user) is one.
template <typename Fn>
int InChild(Fn fn) {
    const pid_t child = fork();
    if (child == 0) _exit(fn());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace pdv::test

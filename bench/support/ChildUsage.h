#pragma once

// Runs a piece of work in a child process and reads what it cost from the kernel: the child's
// own peak memory (ru_maxrss), CPU and wall time, untouched by what the parent has mapped.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace pdv::bench {

struct ChildUsage {
    int exitCode = -1;
    double wallMs = 0, cpuMs = 0, peakMiB = 0;
};

// `work` runs in the child and returns its exit code; a child that fails to start or is killed
// ends the bench.
template <class Work>
ChildUsage MeasureInChild(Work work) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) std::exit(1);
    if (child == 0) _exit(work());
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status)) std::exit(1);
    ChildUsage result;
    result.exitCode = WEXITSTATUS(status);
    result.wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    result.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                   (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    result.peakMiB = usage.ru_maxrss / 1024.0;
    return result;
}

}  // namespace pdv::bench

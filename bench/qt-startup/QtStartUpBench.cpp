// Times two programs' whole processes, started in turn (A B A B ...) after one warm-up run each:
// wall time from the fork to the end of the process, and CPU time (user + system) of the
// process and everything it waited for. Prints the median, minimum and maximum of each, and the
// median of the pairwise ratios A / B, which keeps the ratio sound while the machine's speed
// drifts. Both programs must end by themselves with exit status 0 (the desktop start-up
// benchmark has them end once their window is drawn, PDV_EXIT_WHEN_DRAWN).
//   bench_qt_startup RUNS PROGRAM_A [ARG...] --vs PROGRAM_B [ARG...]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/ChildUsage.h"

namespace {

using pdv::bench::ChildUsage;
using pdv::bench::MeasureInChild;

ChildUsage Run(const std::vector<char*>& command) {
    const ChildUsage usage = MeasureInChild([&command] {
        execv(command[0], command.data());
        std::perror(command[0]);
        return 127;
    });
    if (usage.exitCode != 0) {
        std::fprintf(stderr, "bench_qt_startup: %s ended with exit status %d\n", command[0],
                     usage.exitCode);
        std::exit(1);
    }
    return usage;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Times in milliseconds with one decimal, ratios with two.
void Print(const char* what, const std::vector<double>& values, const char* unit) {
    const int decimals = *unit ? 1 : 2;
    std::printf("%-28s median %8.*f %s  (min %.*f, max %.*f)\n", what, decimals, Median(values),
                unit, decimals, *std::min_element(values.begin(), values.end()), decimals,
                *std::max_element(values.begin(), values.end()));
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 0;
    std::vector<char*> a, b;
    bool second = false;
    for (int i = 2; i < argc; ++i) {
        if (std::string(argv[i]) == "--vs" && !second)
            second = true;
        else
            (second ? b : a).push_back(argv[i]);
    }
    if (runs < 1 || a.empty() || b.empty()) {
        std::fprintf(stderr,
                     "usage: bench_qt_startup RUNS PROGRAM_A [ARG...] --vs PROGRAM_B [ARG...]\n");
        return 2;
    }
    a.push_back(nullptr);
    b.push_back(nullptr);
    Run(a);
    Run(b);
    std::vector<double> wallA, cpuA, wallB, cpuB, wallRatio, cpuRatio;
    for (int i = 0; i < runs; ++i) {
        const ChildUsage one = Run(a);
        const ChildUsage other = Run(b);
        wallA.push_back(one.wallMs);
        cpuA.push_back(one.cpuMs);
        wallB.push_back(other.wallMs);
        cpuB.push_back(other.cpuMs);
        wallRatio.push_back(one.wallMs / other.wallMs);
        cpuRatio.push_back(other.cpuMs > 0 ? one.cpuMs / other.cpuMs : 0);
    }
    std::printf("%d runs each, in turn\n", runs);
    Print("A wall", wallA, "ms");
    Print("A cpu", cpuA, "ms");
    Print("B wall", wallB, "ms");
    Print("B cpu", cpuB, "ms");
    Print("wall A/B (pairwise)", wallRatio, "");
    Print("cpu A/B (pairwise)", cpuRatio, "");
    return 0;
}

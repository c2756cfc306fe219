// printer-sim: virtual network printers for tests, demos and benchmarks.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "Simulator.h"

int main(int argc, char** argv) {
    using pdv::sim::SimConfig;
    SimConfig config;
    bool help = false;
    const std::string error = config.ReadArguments({argv + 1, argv + argc}, help);
    if (help) {
        std::fputs(pdv::sim::UsageText(), stdout);
        return 0;
    }
    if (!error.empty()) {
        std::fprintf(stderr, "printer-sim: %s\n%s", error.c_str(), pdv::sim::UsageText());
        return 2;
    }
    // A test program that ends abruptly (its watchdog) must not leave its printers behind.
    if (config.parent > 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != config.parent) return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(config.output, ec);

    // Hundreds of printers need two descriptors each, plus their connections.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    signal(SIGPIPE, SIG_IGN);

    pdv::sim::Simulator simulator(std::move(config));
    if (const std::string startError = simulator.Start(); !startError.empty()) {
        std::fprintf(stderr, "printer-sim: %s\n", startError.c_str());
        return 1;
    }
    std::puts("READY");
    std::fflush(stdout);
    simulator.Run();
    return 0;
}
